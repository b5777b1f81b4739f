#pragma once

#include "domain/Instant.h"
#include "domain/UsageWindow.h"
#include "ui/theme/RoundedBox.h"

#include <QString>

namespace tallyvane {

// One short-term or weekly window inside a monitor card: used amount, a bar and the remaining amount against the
// limit in the window's health colour, the reset line and the model.
class HorizonMetricRow : public RoundedBox {
    Q_OBJECT

public:
    struct Input {
        UsageWindow window;
        // The countdown to the window's reset, measured when the input was made.
        QString resetText;

        bool operator==(const Input &) const = default;

        static Input from(const UsageWindow &window, Instant now);
    };

    explicit HorizonMetricRow(const Input &input, QWidget *parent = nullptr);

    const Input &input() const { return m_input; }

private:
    Input m_input;
};

} // namespace tallyvane
