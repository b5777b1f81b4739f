#pragma once

#include "domain/SyncStatus.h"
#include "ui/theme/CapsuleBadge.h"

namespace tallyvane {

// An account's sync status as a tinted capsule.
class StatusBadge : public CapsuleBadge {
    Q_OBJECT

public:
    struct Input {
        SyncStatus status = SyncStatus::current;
    };

    explicit StatusBadge(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString icon(SyncStatus status);
    // The whole look of the badge for one value: symbol, title, colours, weight and padding.
    static Content content(SyncStatus status);
    // What a screen reader says for the badge; empty when the title alone is read.
    static QString accessibilityLabel(SyncStatus status);

private:
    Input m_input;
};

} // namespace tallyvane
