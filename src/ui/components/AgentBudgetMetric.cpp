/*
 * Shows one budget figure as a right-aligned title over a value. figure() turns the used and limit
 * amounts into text, and setInput applies that text to the two labels and restyles the value on
 * each call.
 */
#include "ui/components/AgentBudgetMetric.h"

#include "domain/DisplayFormatters.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

AgentBudgetMetric::Figure AgentBudgetMetric::figure(
    std::optional<double> used, std::optional<double> limit, UsageUnit unit)
{
    // Without a used amount the limit is ignored: a budget with a limit but no usage still reads
    // as the dash.
    if (!used)
        return Figure { tr("\u2014"), true };
    // A used amount without a limit shows that amount alone, with no slash.
    if (!limit)
        return Figure { DisplayFormatters::metric(used, unit), false };
    return Figure {
        DisplayFormatters::metric(used, unit) + QStringLiteral(" / ") + DisplayFormatters::metric(limit, unit), false
    };
}

AgentBudgetMetric::AgentBudgetMetric(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_title(Labels::plain(QString(), TextStyle::caption2, Palette::secondaryText()))
    , m_figure(Labels::plain(QString(), TextStyle::caption2, Palette::text()))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_figure->setObjectName(QStringLiteral("figure"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Metrics::kHairlineSpacing);
    stack->addWidget(m_title, 0, Qt::AlignRight);
    stack->addWidget(m_figure, 0, Qt::AlignRight);
    setInput(input);
}

void AgentBudgetMetric::setInput(const Input &input)
{
    m_input = input;
    m_title->setText(input.title);
    const Figure shown = figure(input.used, input.limit, input.unit);
    m_figure->setText(shown.text);
    // A normal-weight dash in tertiary colour, or medium-weight text in the main colour; both are
    // set on every call, because a figure can go from dash to amount and back.
    Typography::apply(m_figure, TextStyle::caption2, shown.isDash ? QFont::Normal : QFont::Medium);
    Labels::setColor(m_figure, shown.isDash ? Palette::tertiaryText() : Palette::text());
}

} // namespace tallyvane
