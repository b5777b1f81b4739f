#pragma once

#include "domain/UsageHealth.h"
#include "ui/theme/CapsuleBadge.h"

namespace tallyvane {

// A usage health (an account's pulse) as a tinted capsule.
class PulseBadge : public CapsuleBadge {
    Q_OBJECT

public:
    struct Input {
        UsageHealth health = UsageHealth::healthy;
    };

    explicit PulseBadge(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString icon(UsageHealth health);
    // The whole look of the badge for one value: symbol, title, colours, weight and padding.
    static Content content(UsageHealth health);
    // What a screen reader says for the badge; empty when the title alone is read.
    static QString accessibilityLabel(UsageHealth health);

private:
    Input m_input;
};

} // namespace tallyvane
