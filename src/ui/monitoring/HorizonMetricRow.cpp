/*
 * Shows one usage window as a rounded box tinted in its health colour. The head line has a pulse
 * dot, the elided title and the used amount. Below it comes either a limit bar or a note that no
 * limit was reported, then the reset countdown with an optional date, then an optional model line.
 * Everything is built once in the constructor and there is no setInput, so a changed window needs
 * a new row. The countdown text is made by Input::from at one instant and does not tick by itself.
 */
#include "ui/monitoring/HorizonMetricRow.h"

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

constexpr int kRadius = 9;
constexpr int kPadding = 9;
constexpr int kSpacing = 6;
constexpr int kHeadSpacing = 7;
constexpr int kLineSpacing = 4;
constexpr qreal kFillOpacity = 0.08;
constexpr qreal kOutlineOpacity = 0.2;

// The fill is the health colour at 8% and the outline at 20%, with a 9-pixel corner.
RoundedBox::Look lookFor(UsageHealth health)
{
    const QColor color = Palette::healthColor(health);
    return { Palette::withOpacity(color, kFillOpacity), kRadius, Palette::withOpacity(color, kOutlineOpacity) };
}

} // namespace

HorizonMetricRow::Input HorizonMetricRow::Input::from(const UsageWindow &window, Instant now)
{
    // The countdown is computed against `now` once and kept as text in the input.
    return { window, DisplayFormatters::resetCountdown(window.resetAt, now) };
}

HorizonMetricRow::HorizonMetricRow(const Input &input, QWidget *parent)
    : RoundedBox(lookFor(input.window.health()), parent)
    , m_input(input)
{
    using namespace MonitoringParts;
    const UsageWindow &window = input.window;
    const QColor healthColor = Palette::healthColor(window.health());
    setObjectName(QStringLiteral("horizonRow"));

    auto *stack = column(this, kSpacing);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    auto *head = new QWidget;
    auto *headRow = row(head, kHeadSpacing);
    auto *dot = new PulseDot({ window.health() });
    dot->setObjectName(QStringLiteral("dot"));
    headRow->addWidget(dot, 0, Qt::AlignVCenter);
    auto *title = elided(window.title, TextStyle::caption, Palette::text(), QFont::Medium);
    title->setObjectName(QStringLiteral("title"));
    // The title alone stretches, so a long title elides instead of pushing the used amount out.
    headRow->addWidget(title, 1);
    auto *used = Labels::plain(
        DisplayFormatters::metric(window.used, window.unit), TextStyle::caption, Palette::text(), QFont::DemiBold);
    used->setObjectName(QStringLiteral("used"));
    headRow->addWidget(used, 0);
    stack->addWidget(head);

    // Without a reported limit there is nothing to draw a bar against, so a note takes its place.
    if (!window.limit) {
        auto *missing
            = Labels::plain(tr("Limit not reported by provider"), TextStyle::caption2, Palette::secondaryText());
        missing->setObjectName(QStringLiteral("limitMissing"));
        stack->addWidget(missing);
    } else {
        addLimitBar(stack, window, healthColor, healthColor);
    }

    auto *resetLine = new QWidget;
    auto *resetRow = row(resetLine, kLineSpacing);
    auto *reset = symbolLabel(
        QStringLiteral("arrow.clockwise"), input.resetText, TextStyle::caption2, Palette::secondaryText());
    reset->setObjectName(QStringLiteral("reset"));
    // The countdown takes the spare width, and the date keeps its natural width at the right.
    resetRow->addWidget(reset, 1);
    // The countdown line is always shown, but the absolute date appears only when a reset time is
    // known.
    if (window.resetAt) {
        auto *date
            = Labels::plain(DisplayFormatters::dateTime(window.resetAt), TextStyle::caption2, Palette::secondaryText());
        date->setObjectName(QStringLiteral("resetDate"));
        resetRow->addWidget(date, 0);
    }
    stack->addWidget(resetLine);

    // The model line appears only when the window names a model.
    if (window.modelName) {
        auto *model
            = symbolLabel(QStringLiteral("cpu"), *window.modelName, TextStyle::caption2, Palette::secondaryText());
        model->setObjectName(QStringLiteral("model"));
        stack->addWidget(model);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tallyvane
