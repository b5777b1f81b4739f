#pragma once

#include "domain/UsageSource.h"
#include "ui/theme/CapsuleBadge.h"

namespace tallyvane {

// Where a snapshot came from, as a grey capsule.
class SourceBadge : public CapsuleBadge {
    Q_OBJECT

public:
    struct Input {
        UsageSource source = UsageSource::mock;
    };

    explicit SourceBadge(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString icon(UsageSource source);
    // The whole look of the badge for one value: symbol, title, colours, weight and padding.
    static Content content(UsageSource source);
    // What a screen reader says for the badge; empty when the title alone is read.
    static QString accessibilityLabel(UsageSource source);

private:
    Input m_input;
};

} // namespace tallyvane
