/*
 * Tests the smaller dashboard panels: SectionHeading's two lines and how its subtitle wraps, and
 * ModelBreakdown's header, footnote and per-model lines with their mark or pulse dot and up to
 * three figures. They also cover AgentBudgetMetric's figure text or dash and AgentBudgetPanel's
 * lines and column alignment. ModelBreakdown and AgentBudgetPanel are both reached through the
 * shared BreakdownPanel members header, headerSymbol, footnote and lines. Their fonts, colours,
 * margins and spacings are checked against fixed pixel values. The panel and line texts are found
 * by object name through test helpers.
 */
#include <gtest/gtest.h>

#include "ui/UiTestData.h"
#include "ui/UiTestSupport.h"

#include "ui/components/AgentBudgetMetric.h"
#include "ui/components/AgentBudgetPanel.h"
#include "ui/components/ModelBreakdown.h"
#include "ui/components/PulseDot.h"
#include "ui/components/SectionHeading.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QLayout>

namespace tallyvane {
namespace {

using test::modelWindow;

// Gathers the texts of every descendant label named "figure", in findChildren order, so the
// comparison also checks the order of the figures.
QStringList figureTexts(const QWidget *line)
{
    QStringList texts;
    for (const QLabel *label : line->findChildren<QLabel *>(QStringLiteral("figure")))
        texts.append(label->text());
    return texts;
}

// The second case has a markup title and an empty subtitle. The title must stay literal, and the
// empty subtitle must still be shown, so the heading stays two lines tall (over 20 pixels at a
// width of 300).
TEST(SectionHeading, ShowsBothLinesVerbatimEvenWithAnEmptySubtitle)
{
    const struct {
        const char *title;
        const char *subtitle;
    } cases[] = { { "Allowances", "What each window allows" }, { "<i>Trends</i>", "" } };
    for (const auto &c : cases) {
        SectionHeading heading({ QString::fromLatin1(c.title), QString::fromLatin1(c.subtitle) });
        EXPECT_EQ(test::labelText(&heading, QStringLiteral("title")), QString::fromLatin1(c.title));
        EXPECT_EQ(test::labelText(&heading, QStringLiteral("subtitle")), QString::fromLatin1(c.subtitle));
        EXPECT_TRUE(test::shown(&heading, QStringLiteral("subtitle")));
        EXPECT_EQ(test::child<QLabel>(&heading, QStringLiteral("title"))->textFormat(), Qt::PlainText);
        EXPECT_EQ(test::child<QLabel>(&heading, QStringLiteral("title"))->font().pixelSize(), 15);
        EXPECT_EQ(test::child<QLabel>(&heading, QStringLiteral("title"))->font().weight(), QFont::DemiBold);
        EXPECT_EQ(Labels::color(test::child(&heading, QStringLiteral("subtitle"))), Palette::secondaryText());
        EXPECT_EQ(heading.layout()->spacing(), 3);
        EXPECT_GT(test::render(&heading, 300).height(), 2 * 10) << "two lines tall";
    }
}

// A long subtitle given a narrow width: a wrapped one takes as many lines as its words need, each line whole; a
// one-line one keeps to one line and asks for its whole width.
TEST(SectionHeading, WrappedSubtitleTakesTheLinesItNeedsAtItsWidth)
{
    const QString subtitle
        = QStringLiteral("Every subscription keeps its own native units, limits, freshness, and reset schedule.");
    constexpr int kWidth = 220;
    SectionHeading wrapped({ QStringLiteral("Monitoring"), subtitle }, SectionHeading::SubtitleLines::wrapped);
    SectionHeading oneLine({ QStringLiteral("Monitoring"), subtitle });
    auto *wrappedLine = test::child<QLabel>(&wrapped, QStringLiteral("subtitle"));
    auto *oneLineLabel = test::child<QLabel>(&oneLine, QStringLiteral("subtitle"));
    ASSERT_NE(wrappedLine, nullptr);
    ASSERT_NE(oneLineLabel, nullptr);
    const QFontMetrics metrics(wrappedLine->font());
    // The line count is the word-wrapped height at 220 pixels divided by the line spacing; the
    // assert makes sure the sentence really wraps, or the test would prove nothing.
    const int lines
        = metrics.boundingRect(QRect(0, 0, kWidth, 1000), Qt::TextWordWrap, subtitle).height() / metrics.lineSpacing();
    ASSERT_GT(lines, 1) << "the sentence needs more than one line at this width";
    // At that width, the wrapped label asks for exactly the height the wrapped text needs.
    EXPECT_EQ(wrappedLine->heightForWidth(kWidth),
        metrics.boundingRect(QRect(0, 0, kWidth, 1000), Qt::TextWordWrap, subtitle).height());
    EXPECT_LE(wrappedLine->minimumSizeHint().width(), kWidth) << "no word is wider than the width";
    EXPECT_GT(test::render(&wrapped, kWidth).height(), test::render(&oneLine, kWidth).height());
    // The one-line label's minimum width equals its preferred width, so it cannot be squeezed, and
    // that width covers the whole sentence.
    EXPECT_EQ(oneLineLabel->minimumSizeHint().width(), oneLineLabel->sizeHint().width());
    EXPECT_GE(oneLineLabel->sizeHint().width(), metrics.horizontalAdvance(subtitle));
}

// Only the second summary has an agent label ("agent-1"). Any labelled window in the list switches
// both the header and the note to agent wording, while an empty list and an unlabelled one keep
// the model-level texts. The footnote shows even with no lines, and there is one line per summary.
TEST(ModelBreakdown, HeaderAndNoteFollowAgentAttribution)
{
    const UsageModelSummary plain { QStringLiteral("gpt-4o"), { modelWindow(UsageHorizon::historical, 120) } };
    const UsageModelSummary attributed { QStringLiteral("claude"),
        { modelWindow(UsageHorizon::historical, 3, std::nullopt, UsageUnit::requests, QStringLiteral("agent-1")) } };
    const struct {
        const char *name;
        std::vector<UsageModelSummary> summaries;
        const char *header;
        const char *noteStart;
    } cases[] = {
        { "empty", {}, "Model-level usage", "Model rows preserve" },
        { "no labels", { plain }, "Model-level usage", "Model rows preserve" },
        { "one label", { plain, attributed }, "Model & agent usage", "Agent/key attribution is provider-reported" },
    };
    for (const auto &c : cases) {
        ModelBreakdown panel({ c.summaries });
        EXPECT_EQ(panel.header()->text(), QString::fromLatin1(c.header)) << c.name;
        EXPECT_TRUE(panel.footnote()->text().startsWith(QString::fromLatin1(c.noteStart))) << c.name;
        EXPECT_EQ(panel.headerSymbol()->symbolName(), QStringLiteral("cpu"));
        EXPECT_EQ(panel.lines().size(), static_cast<int>(c.summaries.size())) << c.name;
        EXPECT_TRUE(panel.footnote()->isVisibleTo(&panel)) << c.name;
    }
    // attributionNote is static, so the full wording of both notes can be checked without building
    // a panel.
    EXPECT_EQ(ModelBreakdown::attributionNote({}),
        QStringLiteral("Model rows preserve the provider-reported horizon. Agent/key attribution appears when "
                       "the provider returns it."));
    EXPECT_EQ(ModelBreakdown::attributionNote({ attributed }),
        QStringLiteral("Agent/key attribution is provider-reported for this snapshot. Rate limits remain "
                       "account-level unless published per model."));
}

// Five historical windows yield only the first three figures, in order. Lines here with only
// historical windows get the history mark, and the others get a pulse dot. The dot is urgent at 95
// of 100 and unavailable when the limit or the used amount is missing. A missing used amount reads
// "Not available".
TEST(ModelBreakdown, EachLineShowsItsMarkNameAndUpToThreeFigures)
{
    const struct {
        const char *name;
        UsageModelSummary summary;
        bool historyMark;
        UsageHealth dotHealth;
        QStringList figures;
    } cases[] = {
        { "historical only", { QStringLiteral("gpt-4o"), { modelWindow(UsageHorizon::historical, 120) } }, true,
            UsageHealth::unavailable, { QStringLiteral("History: 120 requests") } },
        { "short term without a limit", { QStringLiteral("o3"), { modelWindow(UsageHorizon::shortTerm, 4) } }, false,
            UsageHealth::unavailable, { QStringLiteral("Short term: 4 requests") } },
        { "five historical windows",
            { QStringLiteral("many"),
                { modelWindow(UsageHorizon::historical, 1), modelWindow(UsageHorizon::historical, 2),
                    modelWindow(UsageHorizon::historical, 3), modelWindow(UsageHorizon::historical, 4),
                    modelWindow(UsageHorizon::historical, 5) } },
            true, UsageHealth::unavailable,
            { QStringLiteral("History: 1 requests"), QStringLiteral("History: 2 requests"),
                QStringLiteral("History: 3 requests") } },
        { "billing and short term, no history",
            { QStringLiteral("mixed"),
                { modelWindow(UsageHorizon::billing, 84.32, std::nullopt, UsageUnit::dollars),
                    modelWindow(UsageHorizon::shortTerm, 95, 100) } },
            false, UsageHealth::urgent,
            { QStringLiteral("Billing: 84.32 USD"), QStringLiteral("Short term: 95 requests") } },
        { "no used amount", { QStringLiteral("quiet"), { modelWindow(UsageHorizon::weekly, std::nullopt, 10) } }, false,
            UsageHealth::unavailable, { QStringLiteral("Weekly: Not available") } },
    };
    for (const auto &c : cases) {
        ModelBreakdown panel({ { c.summary } });
        ASSERT_EQ(panel.lines().size(), 1) << c.name;
        const QWidget *line = panel.lines().front();
        EXPECT_EQ(test::labelText(line, QStringLiteral("name")), c.summary.modelName) << c.name;
        EXPECT_EQ(figureTexts(line), c.figures) << c.name;
        const auto *mark = line->findChild<SymbolView *>(QStringLiteral("historyMark"));
        const auto *dot = line->findChild<PulseDot *>(QStringLiteral("pulse"));
        EXPECT_EQ(mark != nullptr, c.historyMark) << c.name;
        // Each line has exactly one of the mark and the dot, never both.
        EXPECT_EQ(dot != nullptr, !c.historyMark) << c.name;
        if (mark) {
            EXPECT_EQ(mark->symbolName(), QStringLiteral("chart.xyaxis.line"));
            EXPECT_EQ(mark->accessibleName(), QStringLiteral("Historical model usage"));
        }
        if (dot) {
            EXPECT_EQ(dot->input().health, c.dotHealth) << c.name;
        }
    }
}

TEST(Panels, TextsHaveTheirStylesAndColours)
{
    SectionHeading heading({ QStringLiteral("Allowances"), QStringLiteral("Every window") });
    test::expectTextLooks(&heading,
        {
            { "title", 15, QFont::DemiBold, Palette::text() },
            { "subtitle", 10, QFont::Normal, Palette::secondaryText() },
        });

    ModelBreakdown models({ {
        { QStringLiteral("<b>gpt</b>"), { modelWindow(UsageHorizon::historical, 120) } },
        { QStringLiteral("o3"), { modelWindow(UsageHorizon::shortTerm, 4, 10) } },
    } });
    AgentBudgetPanel budgets({ { test::researchBudget() } });
    // Both panels are checked through BreakdownPanel pointers, so the header, footnote and
    // line-name styles are shared by the two kinds.
    for (const BreakdownPanel *panel : std::initializer_list<const BreakdownPanel *> { &models, &budgets }) {
        test::expectTextLooks(panel,
            {
                { "header", 10, QFont::DemiBold, Palette::secondaryText() },
                { "footnote", 10, QFont::Normal, Palette::tertiaryText() },
            });
        EXPECT_EQ(panel->headerSymbol()->color(), Palette::secondaryText());
        for (const QWidget *line : panel->lines())
            test::expectTextLooks(line, { { "name", 10, QFont::Medium, Palette::text() } });
    }
    // Model lines have 10-pixel spacing and 2-pixel top and bottom margins, while the budget line
    // below has no margins at all.
    for (const QWidget *line : models.lines()) {
        test::expectTextLooks(line, { { "figure", 10, QFont::Normal, Palette::secondaryText() } });
        EXPECT_EQ(line->layout()->spacing(), 10);
        EXPECT_EQ(line->layout()->contentsMargins(), QMargins(0, 2, 0, 2));
    }
    EXPECT_EQ(models.lines().front()->findChild<SymbolView *>(QStringLiteral("historyMark"))->color(),
        Palette::secondaryText());
    const QWidget *budgetLine = budgets.lines().front();
    EXPECT_EQ(budgetLine->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // Each budget line holds "short" and "week" metrics, each a title over a figure with 1 pixel
    // between them.
    for (const char *metric : { "short", "week" }) {
        const QWidget *figure = test::child(budgetLine, QString::fromLatin1(metric));
        test::expectTextLooks(figure, { { "title", 10, QFont::Normal, Palette::secondaryText() } });
        EXPECT_EQ(figure->layout()->spacing(), 1) << metric;
    }
}

// Even with no summaries, the panel builds its frame: radius 11, a nearly clear fill with alpha
// 0.035 (±0.005), 11-pixel margins and 8-pixel spacing.
TEST(ModelBreakdown, PanelFrameIsTheQuietRoundedPanel)
{
    ModelBreakdown panel({});
    EXPECT_EQ(panel.look().radius, 11);
    EXPECT_NEAR(panel.look().fill.alphaF(), 0.035, 0.005);
    EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(panel.layout()->spacing(), 8);
    EXPECT_EQ(Labels::color(panel.footnote()), Palette::tertiaryText());
    EXPECT_EQ(panel.header()->font().weight(), QFont::DemiBold);
}

// A missing used amount gives an em dash whatever the limit. A used amount alone shows by itself,
// even when it is 0, and both amounts give "used / limit" in the unit's format. The dash is
// tertiary and normal weight, and a figure is text colour and medium weight. The static figure and
// the widget's label must agree.
TEST(AgentBudgetMetric, FigureReadsUsedAgainstLimitOrADash)
{
    const struct {
        std::optional<double> used;
        std::optional<double> limit;
        UsageUnit unit;
        const char *text;
        bool dash;
    } cases[] = {
        { std::nullopt, 50, UsageUnit::requests, "\u2014", true },
        { std::nullopt, std::nullopt, UsageUnit::requests, "\u2014", true },
        { 0, std::nullopt, UsageUnit::messages, "0 messages", false },
        { 12, 50, UsageUnit::requests, "12 requests / 50 requests", false },
        { 1.5, 20, UsageUnit::dollars, "1.50 USD / 20.00 USD", false },
    };
    for (const auto &c : cases) {
        const auto figure = AgentBudgetMetric::figure(c.used, c.limit, c.unit);
        EXPECT_EQ(figure.text, QString::fromUtf8(c.text));
        EXPECT_EQ(figure.isDash, c.dash) << c.text;
        AgentBudgetMetric metric({ QStringLiteral("Short"), c.used, c.limit, c.unit });
        EXPECT_EQ(test::labelText(&metric, QStringLiteral("figure")), QString::fromUtf8(c.text));
        EXPECT_EQ(Labels::color(test::child(&metric, QStringLiteral("figure"))),
            c.dash ? Palette::tertiaryText() : Palette::text());
        EXPECT_EQ(
            test::child(&metric, QStringLiteral("figure"))->font().weight(), c.dash ? QFont::Normal : QFont::Medium);
    }
}

// The second budget copies the first but sets short use to 49 of 50, which makes it urgent, and
// clears weekly use, which leaves a dash. Its long name is checked only by its start.
TEST(AgentBudgetPanel, OneLinePerBudgetWithHealthNameAndBothFigures)
{
    const AgentBudget healthy = test::researchBudget();
    AgentBudget urgent = healthy;
    urgent.name = QStringLiteral("A very long agent name that keeps going and going beyond any reasonable width");
    urgent.shortUsed = 49;
    urgent.weeklyUsed.reset();
    AgentBudgetPanel panel({ { healthy, urgent } });
    EXPECT_EQ(panel.header()->text(), QStringLiteral("Manual agent budgets"));
    EXPECT_EQ(panel.headerSymbol()->symbolName(), QStringLiteral("person.3.fill"));
    EXPECT_EQ(
        panel.footnote()->text(), QStringLiteral("Operator-entered budgets; they are not provider-reported limits."));
    const QList<QWidget *> lines = panel.lines();
    ASSERT_EQ(lines.size(), 2);
    const struct {
        const char *name;
        UsageHealth health;
        const char *shortText;
        const char *weekText;
    } expected[] = {
        { "Research agent", UsageHealth::healthy, "12 requests / 50 requests", "100 requests / 400 requests" },
        { "A very long agent name", UsageHealth::urgent, "49 requests / 50 requests", "\u2014" },
    };
    for (int i = 0; i < 2; ++i) {
        const auto &e = expected[i];
        EXPECT_TRUE(test::labelText(lines[i], QStringLiteral("name")).startsWith(QString::fromLatin1(e.name)));
        EXPECT_EQ(lines[i]->findChild<PulseDot *>(QStringLiteral("pulse"))->input().health, e.health);
        const auto *shortTerm = test::child(lines[i], QStringLiteral("short"));
        const auto *week = test::child(lines[i], QStringLiteral("week"));
        EXPECT_EQ(test::labelText(shortTerm, QStringLiteral("title")), QStringLiteral("Short"));
        EXPECT_EQ(test::labelText(week, QStringLiteral("title")), QStringLiteral("Week"));
        EXPECT_EQ(test::labelText(shortTerm, QStringLiteral("figure")), QString::fromUtf8(e.shortText));
        EXPECT_EQ(test::labelText(week, QStringLiteral("figure")), QString::fromUtf8(e.weekText));
        EXPECT_EQ(lines[i]->layout()->spacing(), 9);
    }

    // The two columns line up from line to line, however long each figure is.
    panel.setFixedWidth(460);
    test::render(&panel);
    for (const char *column : { "short", "week" }) {
        const QWidget *first = test::child(lines[0], QString::fromLatin1(column));
        const QWidget *second = test::child(lines[1], QString::fromLatin1(column));
        EXPECT_EQ(first->mapTo(&panel, QPoint(0, 0)).x(), second->mapTo(&panel, QPoint(0, 0)).x()) << column;
        EXPECT_EQ(first->width(), second->width()) << column;
    }

    // An empty input removes every line but leaves the header and footnote visible.
    panel.setInput({});
    EXPECT_TRUE(panel.lines().isEmpty());
    EXPECT_TRUE(panel.header()->isVisibleTo(&panel)) << "an empty list still draws header and footnote";
    EXPECT_TRUE(panel.footnote()->isVisibleTo(&panel));
}

} // namespace
} // namespace tallyvane
