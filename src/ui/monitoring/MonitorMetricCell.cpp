/*
 * Draws one usage window as a tinted tile: a title, the used amount, then either a limit bar with
 * the remaining amount or a note that no limit was reported, and the reset countdown. Everything
 * shown is built once in the constructor from an Input. Input::from formats the countdown against
 * `now`, so two Inputs differ when only the countdown text changed. The stored Input is kept so a
 * caller can compare it with a new one before rebuilding.
 */
#include "ui/monitoring/MonitorMetricCell.h"

#include "domain/DisplayFormatters.h"
#include "domain/QuotaMath.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

constexpr int kSpacing = 6;
constexpr qreal kFillOpacity = 0.045;

} // namespace

MonitorMetricCell::Input MonitorMetricCell::Input::from(const UsageWindow &window, Instant now)
{
    // The countdown text is fixed here, so a tile shows the time left as of `now` until it gets a
    // new Input.
    return { window, DisplayFormatters::resetCountdown(window.resetAt, now) };
}

bool MonitorMetricCell::isOverLimit(const UsageWindow &window)
{
    return QuotaMath::isOverLimit(window.used, window.limit);
}

MonitorMetricCell::MonitorMetricCell(const Input &input, QWidget *parent)
    : RoundedBox(RoundedBox::tinted(Palette::text(), kFillOpacity, Metrics::kTileRadius), parent)
    , m_input(input)
{
    using namespace MonitoringParts;
    const UsageWindow &window = input.window;
    // Over the limit turns both the bar and the remaining line red.
    const bool over = isOverLimit(window);
    setObjectName(QStringLiteral("metricCell"));
    auto *stack = column(this, kSpacing);
    stack->setContentsMargins(
        Metrics::kTilePadding, Metrics::kTilePadding, Metrics::kTilePadding, Metrics::kTilePadding);
    // The stretches above and below keep the content centred when the tile is made taller than its
    // content.
    stack->addStretch(1);
    auto *title = elided(window.title, TextStyle::caption, Palette::secondaryText(), QFont::Medium);
    title->setObjectName(QStringLiteral("title"));
    stack->addWidget(title);
    auto *used = elided(DisplayFormatters::metric(window.used, window.unit), TextStyle::headline, Palette::text());
    used->setObjectName(QStringLiteral("used"));
    stack->addWidget(used);
    // Without a limit there is nothing to measure the remaining amount against, so a note takes
    // the bar's place.
    if (window.limit) {
        addLimitBar(
            stack, window, over ? Palette::red() : Palette::accent(), over ? Palette::red() : Palette::secondaryText());
    } else {
        auto *missing = Labels::plain(tr("Limit not reported"), TextStyle::caption2, Palette::secondaryText());
        missing->setObjectName(QStringLiteral("limitMissing"));
        stack->addWidget(missing);
    }
    auto *reset = symbolLabel(
        QStringLiteral("arrow.clockwise"), input.resetText, TextStyle::caption2, Palette::secondaryText());
    reset->setObjectName(QStringLiteral("reset"));
    stack->addWidget(reset);
    stack->addStretch(1);
    setMinimumHeight(kMinimumHeight);
    // Expanding width lets tiles in a row share its space.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tallyvane
