#pragma once

#include "domain/UsageModelSummary.h"
#include "ui/components/BreakdownPanel.h"

#include <QStringList>

#include <vector>

namespace tallyvane {

// One line per model of a snapshot: its health, its name and up to three usage figures.
class ModelBreakdown : public BreakdownPanel {
    Q_OBJECT

public:
    static constexpr int kMaxFigures = 3;

    struct Input {
        std::vector<UsageModelSummary> summaries;
    };

    explicit ModelBreakdown(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    // True when any model's windows carry an agent or key label.
    static bool hasAttribution(const std::vector<UsageModelSummary> &summaries);
    static QString headerText(const std::vector<UsageModelSummary> &summaries);
    static QString attributionNote(const std::vector<UsageModelSummary> &summaries);
    // A model without short-term and weekly windows has no health to show, only history.
    static bool showsHistoryMark(const UsageModelSummary &summary);
    // "History: 120 requests": the historical windows when there are any, else all; the first three.
    static QStringList figures(const UsageModelSummary &summary);

private:
    QWidget *makeLine(const UsageModelSummary &summary);

    Input m_input;
};

} // namespace tallyvane
