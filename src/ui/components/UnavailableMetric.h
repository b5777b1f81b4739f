#pragma once

#include "ui/theme/RoundedBox.h"

#include <QString>

class QLabel;

namespace tallyvane {

// A low grey tile standing in for a metric the provider does not report.
class UnavailableMetric : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 76;

    struct Input {
        QString title;
        QString message;
    };

    explicit UnavailableMetric(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

private:
    Input m_input;
    QLabel *m_title;
    QLabel *m_message;
};

} // namespace tallyvane
