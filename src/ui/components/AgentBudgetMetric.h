#pragma once

#include "domain/UsageUnit.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tallyvane {

// One figure of an agent budget line: a small title over "used / limit", or a dash when nothing is used yet.
class AgentBudgetMetric : public QWidget {
    Q_OBJECT

public:
    struct Input {
        QString title;
        std::optional<double> used;
        std::optional<double> limit;
        UsageUnit unit = UsageUnit::messages;
    };

    // The figure's text, and whether it is the quiet dash that stands for no used amount.
    struct Figure {
        QString text;
        bool isDash = false;
    };

    explicit AgentBudgetMetric(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static Figure figure(std::optional<double> used, std::optional<double> limit, UsageUnit unit);

private:
    Input m_input;
    QLabel *m_title;
    QLabel *m_figure;
};

} // namespace tallyvane
