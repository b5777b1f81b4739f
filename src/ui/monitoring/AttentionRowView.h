#pragma once

#include "ui/monitoring/OverviewRules.h"
#include "ui/theme/RoundedBox.h"

class QLabel;

namespace tallyvane {

class ElidedLabel;
class ProviderLogo;
class PulseBadge;

// One account of the "Needs attention" list: logo, name, why it is listed and its pulse. It has no action.
class AttentionRowView : public RoundedBox {
    Q_OBJECT

public:
    static constexpr qreal kLogoSize = 18;

    explicit AttentionRowView(const OverviewRules::AttentionRow &input, QWidget *parent = nullptr);

    void setInput(const OverviewRules::AttentionRow &input);
    const OverviewRules::AttentionRow &input() const { return m_input; }

    // What a screen reader says after the name: the status line and the pulse, once when the two say the same.
    static QString accessibleDescriptionFor(const OverviewRules::AttentionRow &input);

private:
    OverviewRules::AttentionRow m_input;
    ProviderLogo *m_logo;
    ElidedLabel *m_name;
    QLabel *m_status;
    PulseBadge *m_pulse;
};

} // namespace tallyvane
