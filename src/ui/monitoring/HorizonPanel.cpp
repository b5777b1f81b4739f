/*
 * Shows one horizon of a monitor card as a faint panel: a title with its icon, then one
 * HorizonMetricRow per input row, or an unavailable notice when the input has no rows. It is built
 * once in the constructor and keeps its input only for reading.
 */
#include "ui/monitoring/HorizonPanel.h"

#include "ui/components/UnavailableMetric.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>

namespace tallyvane {

namespace {

constexpr int kSpacing = 9;
constexpr qreal kOutlineOpacity = 0.07;

// The fill and the 7% outline both derive from the text colour, so the panel stays faint in both
// light and dark palettes.
RoundedBox::Look panelLook()
{
    return { Palette::withOpacity(Palette::text(), Palette::kPanelFillOpacity), Metrics::kPanelRadius,
        Palette::withOpacity(Palette::text(), kOutlineOpacity) };
}

} // namespace

HorizonPanel::HorizonPanel(const Input &input, QWidget *parent)
    : RoundedBox(panelLook(), parent)
    , m_input(input)
{
    auto *stack = MonitoringParts::column(this, kSpacing);
    stack->setContentsMargins(
        Metrics::kPanelPadding, Metrics::kPanelPadding, Metrics::kPanelPadding, Metrics::kPanelPadding);
    auto *title = MonitoringParts::symbolLabel(
        input.icon, input.title, TextStyle::subheadline, Palette::text(), QFont::DemiBold);
    title->setObjectName(QStringLiteral("panelTitle"));
    stack->addWidget(title);
    // With no rows the loop below adds nothing, so the notice is all that shows under the title.
    if (input.rows.empty()) {
        auto *unavailable = new UnavailableMetric(
            { tr("Not available from provider"), tr("This horizon is not exposed for this subscription.") });
        unavailable->setObjectName(QStringLiteral("unavailable"));
        stack->addWidget(unavailable);
    }
    for (const HorizonMetricRow::Input &row : input.rows)
        stack->addWidget(new HorizonMetricRow(row));
    // When the panel gets more height than its rows need, the stretch keeps them at the top.
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tallyvane
