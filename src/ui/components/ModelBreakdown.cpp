/*
 * Builds a breakdown panel with one row per model summary. The header and footnote depend on
 * whether any model carries agent labels. Each row holds a history mark or a health dot, the model
 * name taking the spare width, then at most kMaxFigures caption figures. Each setInput call
 * rebuilds every row from the new summaries, and the constructor goes through the same path.
 */
#include "ui/components/ModelBreakdown.h"

#include "domain/DisplayFormatters.h"
#include "ui/components/PulseDot.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tallyvane {

namespace {

// Vertical padding above and below each row; rows have no horizontal padding.
constexpr int kLinePaddingV = 2;
constexpr int kHistorySymbolSize = 12;

} // namespace

ModelBreakdown::ModelBreakdown(const Input &input, QWidget *parent)
    : BreakdownPanel(parent)
{
    setInput(input);
}

bool ModelBreakdown::hasAttribution(const std::vector<UsageModelSummary> &summaries)
{
    // any_of is false on an empty list, so a snapshot with no models gets the plain header and the
    // note that does not mention attribution.
    return std::any_of(summaries.begin(), summaries.end(),
        [](const UsageModelSummary &summary) { return !summary.agentLabels().empty(); });
}

QString ModelBreakdown::headerText(const std::vector<UsageModelSummary> &summaries)
{
    return hasAttribution(summaries) ? tr("Model & agent usage") : tr("Model-level usage");
}

QString ModelBreakdown::attributionNote(const std::vector<UsageModelSummary> &summaries)
{
    if (hasAttribution(summaries))
        return QStringLiteral("Agent/key attribution is provider-reported for this snapshot. Rate limits remain "
                              "account-level unless published per model.");
    return QStringLiteral("Model rows preserve the provider-reported horizon. Agent/key attribution appears when the "
                          "provider returns it.");
}

bool ModelBreakdown::showsHistoryMark(const UsageModelSummary &summary)
{
    // Only a model with neither kind of window gets the chart mark, for example one whose windows
    // are all historical.
    return summary.shortTermWindows().empty() && summary.weeklyWindows().empty();
}

QStringList ModelBreakdown::figures(const UsageModelSummary &summary)
{
    // The historical list is held by value so that the reference below stays valid for the whole
    // loop. When it is empty, all of the model's windows are used instead.
    const std::vector<UsageWindow> historical = summary.historicalWindows();
    const std::vector<UsageWindow> &shown = historical.empty() ? summary.windows : historical;
    QStringList result;
    for (const UsageWindow &window : shown) {
        // Figures keep the stored window order and stop at the cap, so five historical windows
        // give only the first three.
        if (result.size() == kMaxFigures)
            break;
        result.append(tr("%1: %2").arg(title(window.horizon), DisplayFormatters::metric(window.used, window.unit)));
    }
    return result;
}

void ModelBreakdown::setInput(const Input &input)
{
    m_input = input;
    setHeader(QStringLiteral("cpu"), headerText(input.summaries));
    setFootnote(attributionNote(input.summaries));
    // Old rows are removed before new ones are added. Without this, each call would append a
    // second copy of every model.
    clearLines();
    for (const UsageModelSummary &summary : input.summaries)
        addLine(makeLine(summary));
}

QWidget *ModelBreakdown::makeLine(const UsageModelSummary &summary)
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("line"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, kLinePaddingV, 0, kLinePaddingV);
    row->setSpacing(Metrics::kLineSpacing);
    if (showsHistoryMark(summary)) {
        auto *mark = new SymbolView(QStringLiteral("chart.xyaxis.line"), kHistorySymbolSize, Palette::secondaryText());
        mark->setObjectName(QStringLiteral("historyMark"));
        mark->setAccessibleName(tr("Historical model usage"));
        // The mark shows no text, so it gets a spoken name of its own.
        row->addWidget(mark, 0, Qt::AlignVCenter);
    } else {
        auto *dot = new PulseDot(PulseDot::Input { summary.health() });
        dot->setObjectName(QStringLiteral("pulse"));
        row->addWidget(dot, 0, Qt::AlignVCenter);
    }
    // A stretch factor of 1 gives the name all the spare width, which pushes the figures to the
    // row's right end.
    row->addWidget(makeName(summary.modelName), 1, Qt::AlignVCenter);
    for (const QString &figure : figures(summary)) {
        QLabel *label = Labels::plain(figure, TextStyle::caption2, Palette::secondaryText());
        label->setObjectName(QStringLiteral("figure"));
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    return line;
}

} // namespace tallyvane
