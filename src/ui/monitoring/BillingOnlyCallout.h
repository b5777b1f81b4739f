#pragma once

#include "domain/UsageHealth.h"
#include "ui/theme/RoundedBox.h"

class QLabel;

namespace tallyvane {

class PulseBadge;
class SymbolView;

// Marks an account whose only judged signal is its billing period: no short-term or weekly quota is reported.
class BillingOnlyCallout : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kPadding = 14;
    static constexpr int kRadius = 12;
    static constexpr int kSpacing = 10;
    static constexpr qreal kFillOpacity = 0.09;

    struct Input {
        UsageHealth health = UsageHealth::healthy;

        bool operator==(const Input &) const = default;
    };

    explicit BillingOnlyCallout(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString titleText();
    static QString messageText();

private:
    Input m_input;
    SymbolView *m_symbol;
    PulseBadge *m_badge;
};

} // namespace tallyvane
