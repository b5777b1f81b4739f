/*
 * Builds one fixed line for a usage window: a pulse dot from the window's health, the elided title
 * taking the spare width, the used amount in the window's unit, and the allowance text. The row is
 * built once from its window and has no way to change afterwards.
 */
#include "ui/monitoring/AdditionalMetricRow.h"

#include "domain/DisplayFormatters.h"
#include "ui/components/PulseDot.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

constexpr int kSpacing = 8;
constexpr int kVerticalPadding = 3;

} // namespace

QString AdditionalMetricRow::allowanceText(const UsageWindow &window)
{
    // The remaining amount is formatted only when window.limit tests true.
    return window.limit ? DisplayFormatters::remaining(window) : tr("No limit");
}

AdditionalMetricRow::AdditionalMetricRow(const UsageWindow &window, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("additionalRow"));
    auto *layout = MonitoringParts::row(this, kSpacing);
    // Three pixels above and below separate rows stacked directly one under another.
    layout->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    layout->addWidget(new PulseDot({ window.health() }), 0, Qt::AlignVCenter);
    auto *title = MonitoringParts::elided(window.title, TextStyle::caption, Palette::text());
    title->setObjectName(QStringLiteral("title"));
    // Stretch 1 on the title keeps the used and allowance labels at their natural width on the
    // right; a long title is cut instead.
    layout->addWidget(title, 1);
    auto *used = Labels::plain(
        DisplayFormatters::metric(window.used, window.unit), TextStyle::caption, Palette::text(), QFont::Medium);
    used->setObjectName(QStringLiteral("used"));
    layout->addWidget(used);
    auto *allowance = Labels::plain(allowanceText(window), TextStyle::caption2, Palette::secondaryText());
    allowance->setObjectName(QStringLiteral("allowance"));
    layout->addWidget(allowance);
}

} // namespace tallyvane
