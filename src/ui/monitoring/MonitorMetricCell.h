#pragma once

#include "domain/Instant.h"
#include "domain/UsageWindow.h"
#include "ui/theme/RoundedBox.h"

#include <QString>

namespace tallyvane {

// A tile for one usage window: title, used amount, a bar with the remaining amount against the limit (red when
// over it) and the reset countdown.
class MonitorMetricCell : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 104;

    struct Input {
        UsageWindow window;
        QString resetText;

        bool operator==(const Input &) const = default;

        static Input from(const UsageWindow &window, Instant now);
    };

    explicit MonitorMetricCell(const Input &input, QWidget *parent = nullptr);

    const Input &input() const { return m_input; }

    // Over only when both amounts are known and the used one is strictly greater.
    static bool isOverLimit(const UsageWindow &window);

private:
    Input m_input;
};

} // namespace tallyvane
