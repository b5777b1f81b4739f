/*
 * Draws one entry of the "Needs attention" list: a rounded material box with the provider logo,
 * the elided name above a wrapping status line, and a pulse badge at the trailing edge. The
 * constructor builds and places the parts once. setInput then refreshes all four from the input,
 * so a row can be reused for another account. accessibleDescriptionFor builds the text a screen
 * reader hears and needs no row widget.
 */
#include "ui/monitoring/AttentionRowView.h"

#include "ui/components/ProviderLogo.h"
#include "ui/components/PulseBadge.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"
#include "ui/theme/WrappedLabel.h"

#include <QBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

constexpr int kRadius = 12;
constexpr int kPadding = 12;
constexpr int kSpacing = 12;

} // namespace

AttentionRowView::AttentionRowView(const OverviewRules::AttentionRow &input, QWidget *parent)
    : RoundedBox(RoundedBox::material(kRadius), parent)
    , m_logo(new ProviderLogo({ input.provider, kLogoSize }))
    , m_name(MonitoringParts::elided(QString(), TextStyle::headline, Palette::text()))
    , m_status(new WrappedLabel)
    , m_pulse(new PulseBadge({ input.pulse }))
{
    setObjectName(QStringLiteral("attentionRow"));
    m_logo->setObjectName(QStringLiteral("logo"));
    Labels::setColor(m_logo, Palette::secondaryText());
    m_name->setObjectName(QStringLiteral("displayName"));
    m_status->setObjectName(QStringLiteral("statusLine"));
    Typography::apply(m_status, TextStyle::caption);
    Labels::setColor(m_status, Palette::secondaryText());
    m_pulse->setObjectName(QStringLiteral("pulseBadge"));

    auto *row = MonitoringParts::row(this, kSpacing);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::kTightSpacing);
    texts->addWidget(m_name);
    texts->addWidget(m_status);
    // Stretch 1 gives the name and status the spare width between the logo and the pulse badge,
    // which keep their natural width.
    row->addLayout(texts, 1);
    row->addWidget(m_pulse, 0, Qt::AlignVCenter);
    // Expanding fills the list's width; Preferred lets the height follow a status line that wraps.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setInput(input);
}

void AttentionRowView::setInput(const OverviewRules::AttentionRow &input)
{
    m_input = input;
    m_logo->setInput({ input.provider, kLogoSize });
    m_name->setText(input.displayName);
    m_status->setText(input.statusLine);
    m_pulse->setInput({ input.pulse });
}

QString AttentionRowView::accessibleDescriptionFor(const OverviewRules::AttentionRow &input)
{
    const QString pulse = PulseBadge::accessibilityLabel(input.pulse);
    // An empty status, or one equal to the pulse label, returns the pulse label alone so it is not
    // read twice. Otherwise the result is the status, a newline, then the pulse label.
    if (input.statusLine.isEmpty() || input.statusLine == pulse)
        return pulse;
    return input.statusLine + QLatin1Char('\n') + pulse;
}

} // namespace tallyvane
