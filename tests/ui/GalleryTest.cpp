// Renders every shared component in every case of its inputs into one PNG per component under the build folder's
// gallery/, so the look can be reviewed by eye.
#include <gtest/gtest.h>

#include "ui/UiTestData.h"
#include "ui/UiTestSupport.h"

#include "domain/AgentBudget.h"
#include "domain/Instant.h"
#include "ui/components/AgentBudgetPanel.h"
#include "ui/components/AppBrandMark.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/components/ImageBundle.h"
#include "ui/components/MetricCard.h"
#include "ui/components/ModelBreakdown.h"
#include "ui/components/ProviderLogo.h"
#include "ui/components/PulseBadge.h"
#include "ui/components/PulseDot.h"
#include "ui/components/SectionHeading.h"
#include "ui/components/SourceBadge.h"
#include "ui/components/SparklineChart.h"
#include "ui/components/StatusBadge.h"
#include "ui/components/TrendChart.h"
#include "ui/components/UnavailableMetric.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>

namespace tallyvane {
namespace {

// Base spacing of every page: margins and row spacing use it, column spacing is double.
constexpr int kGap = 14;
// Seconds in a day; Instant arithmetic below adds seconds, as in t + 3 * kDay + 7200.
constexpr double kDay = 86400;

// Uses the build directory given at compile time when defined, otherwise a gallery folder under
// the current directory.
QString galleryFolder()
{
#ifdef QT_TESTCASE_BUILDDIR
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/gallery");
#else
    return QDir::current().filePath(QStringLiteral("gallery"));
#endif
}

// A fixed instant, so reset times and series come out the same on every run.
Instant now()
{
    return instantFromDateTime(QDateTime(QDate(2025, 3, 14), QTime(9, 30)));
}

// A page of the gallery: the cases stacked (or in rows) with a small caption each.
class Page {
public:
    // m_root is declared before m_grid, so it already exists when the grid is installed on it; the
    // grid is owned by m_root.
    explicit Page(int columns = 1)
        : m_columns(columns)
        , m_grid(new QGridLayout(&m_root))
    {
        m_grid->setContentsMargins(kGap, kGap, kGap, kGap);
        m_grid->setHorizontalSpacing(kGap * 2);
        m_grid->setVerticalSpacing(kGap);
        // Fills the page with its palette background, so the rendering is not transparent and
        // blank areas compare against the window background.
        m_root.setAutoFillBackground(true);
    }

    // Each case becomes a cell holding a caption above the widget; adding the cell to the grid
    // reparents it under m_root, which then owns both.
    void add(const QString &caption, QWidget *widget)
    {
        auto *cell = new QWidget;
        auto *stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(Labels::plain(caption, TextStyle::caption2, Palette::tertiaryText()));
        stack->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
        // Expanding widgets lose the left-top alignment so they stretch to the cell's width; the
        // others stay at their size hint.
        if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
            stack->setAlignment(widget, Qt::Alignment());
        // Fills row by row: with 4 columns the sixth widget (m_count 5) goes to row 1, column 1.
        m_grid->addWidget(cell, m_count / m_columns, m_count % m_columns, Qt::AlignTop);
        ++m_count;
    }

    // Returns a pointer into this Page, so the Page must outlive any use of it.
    QWidget *root() { return &m_root; }

private:
    QWidget m_root;
    int m_columns;
    int m_count = 0;
    QGridLayout *m_grid;
};

// Builds a short-term UsageWindow whose id and title are both the given title; absent used, limit
// or reset stay absent.
UsageWindow window(const QString &title, std::optional<double> used, std::optional<double> limit,
    UsageUnit unit = UsageUnit::messages, std::optional<Instant> resetAt = std::nullopt)
{
    UsageWindow result;
    result.id = title;
    result.title = title;
    result.unit = unit;
    result.horizon = UsageHorizon::shortTerm;
    result.used = used;
    result.limit = limit;
    result.resetAt = resetAt;
    return result;
}

std::vector<UsagePoint> series(int days, double scale, bool wobble = true)
{
    std::vector<UsagePoint> points;
    const Instant first = now() - days * kDay;
    for (int i = 0; i < days; ++i) {
        const double value = scale * (1 + i * 0.3 + (wobble ? (i % 3) * 0.8 : 0));
        points.push_back(UsagePoint { first + i * kDay, value, UsageUnit::tokens, {}, {} });
    }
    return points;
}

// Every provider at two sizes, then every provider at 50 on the accent colour.
void buildProviderLogos(Page &page)
{
    for (qreal size : { 24.0, 50.0 }) {
        for (AIProvider provider : allCases<AIProvider>())
            page.add(
                rawValue(provider) + QStringLiteral(" ") + QString::number(size), new ProviderLogo({ provider, size }));
    }
    // On a coloured foreground: template logos follow it, xAI keeps its colours.
    for (AIProvider provider : allCases<AIProvider>()) {
        auto *logo = new ProviderLogo({ provider, 50 });
        Labels::setColor(logo, Palette::accent());
        page.add(rawValue(provider) + QStringLiteral(" on accent"), logo);
    }
}

void buildBrandMarks(Page &page)
{
    page.add(QStringLiteral("default 42"), new AppBrandMark);
    page.add(QStringLiteral("92"), new AppBrandMark({ 92 }));
}

// Its GalleryCase sets emptyBundle, so the test points ImageBundle's root at an empty temporary
// folder while this page is built and rendered.
void buildFallbacks(Page &page)
{
    for (AIProvider provider : allCases<AIProvider>())
        page.add(rawValue(provider) + QStringLiteral(" fallback 50"), new ProviderLogo({ provider, 50 }));
    page.add(QStringLiteral("brand mark fallback 92"), new AppBrandMark({ 92 }));
}

void buildStatusBadges(Page &page)
{
    for (SyncStatus status : allCases<SyncStatus>())
        page.add(rawValue(status), new StatusBadge({ status }));
}

void buildPulseBadges(Page &page)
{
    for (UsageHealth health : allCases<UsageHealth>())
        page.add(rawValue(health), new PulseBadge({ health }));
}

void buildSourceBadges(Page &page)
{
    for (UsageSource source : allCases<UsageSource>())
        page.add(rawValue(source), new SourceBadge({ source }));
}

void buildPulseDots(Page &page)
{
    for (UsageHealth health : allCases<UsageHealth>())
        page.add(rawValue(health), new PulseDot({ health }));
}

// Covers missing used amount, missing limit, a reset ahead of and behind t, a limit of zero,
// several units, a reported remaining value and a long title with a note.
void buildMetricCards(Page &page)
{
    const Instant t = now();
    UsageWindow reported = window(QStringLiteral("Reported remaining"), 60, 50);
    // Set on a window that is already over its limit (60 of 50).
    reported.reportedRemaining = 5;
    UsageWindow noted = window(QStringLiteral("A very long window title that has to be cut short somewhere"), 12, 40,
        UsageUnit::requests, t + 3 * kDay + 7200);
    noted.note = QStringLiteral("Weekly cap resets on Monday at midnight Pacific. Usage above the cap is billed at the "
                                "standard rate and shows up on the next invoice.\nSecond paragraph that never shows.");
    const std::vector<std::pair<QString, UsageWindow>> cases = {
        { QStringLiteral("no used amount (limit set)"), window(QStringLiteral("Messages"), std::nullopt, 50) },
        { QStringLiteral("no limit"), window(QStringLiteral("Requests"), 1234, std::nullopt, UsageUnit::requests) },
        { QStringLiteral("34 of 50"), window(QStringLiteral("Messages"), 34, 50, UsageUnit::messages, t + 2 * 3600) },
        { QStringLiteral("60 of 50: over"), window(QStringLiteral("Messages"), 60, 50, UsageUnit::messages, t - 60) },
        { QStringLiteral("limit 0"), window(QStringLiteral("Credits"), 5, 0, UsageUnit::credits) },
        { QStringLiteral("dollars"), window(QStringLiteral("Spend"), 84.321, 120, UsageUnit::dollars, t + 40 * 3600) },
        { QStringLiteral("tokens"), window(QStringLiteral("Tokens"), 1250000.5, 2000000, UsageUnit::tokens, t + 90) },
        { QStringLiteral("items"), window(QStringLiteral("Items"), 3, 10, UsageUnit::items) },
        { QStringLiteral("reported remaining"), reported },
        { QStringLiteral("long title, note"), noted },
    };
    for (const auto &[caption, shown] : cases) {
        auto *card = new MetricCard({ shown, t });
        // A fixed width of 300, so the long title and note are shown under the same constraint as
        // the short ones.
        card->setFixedWidth(300);
        page.add(caption, card);
    }
}

void buildUnavailableMetrics(Page &page)
{
    // Both cards share a width of 280, so the long texts must wrap or cut within it.
    auto *one = new UnavailableMetric({ QStringLiteral("Weekly"), QStringLiteral("Not reported by this provider") });
    one->setFixedWidth(280);
    page.add(QStringLiteral("one-line message"), one);
    auto *long_ = new UnavailableMetric({ QStringLiteral("Short-term window with a long title"),
        QStringLiteral(
            "This provider publishes no short-term limit for consumer plans, so there is nothing to show.") });
    long_->setFixedWidth(280);
    page.add(QStringLiteral("long texts"), long_);
}

void buildEmptyStateCards(Page &page)
{
    // Has a button title and a callback that does nothing; the second card passes nullopt and
    // empty callbacks, so it has no button.
    auto *with = new EmptyStateCard(
        { QStringLiteral("No accounts yet"), QStringLiteral("Add an account to start tracking usage."),
            QStringLiteral("Add Account") },
        { [] {} });
    with->setFixedWidth(560);
    page.add(QStringLiteral("with button"), with);
    auto *without = new EmptyStateCard(
        { QStringLiteral("Account unavailable"),
            QStringLiteral("The selected account no longer exists. It may have been deleted in another window; choose "
                           "another account in the sidebar or go back to the overview to see everything you track."),
            std::nullopt },
        {});
    without->setFixedWidth(560);
    page.add(QStringLiteral("no button, long message"), without);
}

void buildTrendCharts(Page &page)
{
    // From no points and a single point up to values in the hundreds of thousands and below one,
    // so axis labels are seen at each scale.
    const std::vector<std::pair<QString, std::vector<UsagePoint>>> cases = {
        { QStringLiteral("empty"), {} },
        { QStringLiteral("one point"), series(1, 40) },
        { QStringLiteral("a week"), series(7, 1000) },
        { QStringLiteral("30 days"), series(30, 12.5) },
        { QStringLiteral("millions of tokens"), series(10, 180000) },
        { QStringLiteral("cents"), series(10, 0.07) },
    };
    for (const auto &[caption, points] : cases) {
        auto *chart = new TrendChart({ points });
        chart->setFixedWidth(520);
        page.add(caption, chart);
    }
}

void buildSparklines(Page &page)
{
    // Index 2 would be 5 * (1 + 0.6 + 1.6) = 16; it is replaced by -4 to take the line below zero.
    std::vector<UsagePoint> negative = series(6, 5);
    negative[2].value = -4;
    page.add(QStringLiteral("empty"), new SparklineChart({}));
    page.add(QStringLiteral("one point"), new SparklineChart({ series(1, 3) }));
    page.add(QStringLiteral("two weeks"), new SparklineChart({ series(14, 3) }));
    // A scale of 0 makes every value 0, since the scale multiplies the whole formula.
    page.add(QStringLiteral("flat zero"), new SparklineChart({ series(5, 0) }));
    page.add(QStringLiteral("dips below zero"), new SparklineChart({ negative }));
}

void buildSectionHeadings(Page &page)
{
    page.add(QStringLiteral("title and subtitle"),
        new SectionHeading({ QStringLiteral("Allowances"), QStringLiteral("Every window the provider reports") }));
    page.add(QStringLiteral("empty subtitle"), new SectionHeading({ QStringLiteral("Trends"), QString() }));
}

using test::modelWindow;

// Summaries with a single history, urgent and watch windows, a name too long for the row, five
// histories, and a window attributed to an agent.
void buildModelBreakdowns(Page &page)
{
    const UsageModelSummary historical { QStringLiteral("gpt-4o-mini"),
        { modelWindow(UsageHorizon::historical, 120, std::nullopt) } };
    const UsageModelSummary urgent { QStringLiteral("claude-sonnet"),
        { modelWindow(UsageHorizon::shortTerm, 95, 100), modelWindow(UsageHorizon::weekly, 300, 1000) } };
    const UsageModelSummary watch { QStringLiteral("A model with an exceptionally long name that must be cut"),
        { modelWindow(UsageHorizon::weekly, 75, 100),
            modelWindow(UsageHorizon::billing, 84.32, std::nullopt, UsageUnit::dollars) } };
    const UsageModelSummary many { QStringLiteral("five histories"),
        { modelWindow(UsageHorizon::historical, 1, {}), modelWindow(UsageHorizon::historical, 2, {}),
            modelWindow(UsageHorizon::historical, 3, {}), modelWindow(UsageHorizon::historical, 4, {}),
            modelWindow(UsageHorizon::historical, 5, {}) } };
    const UsageModelSummary attributed { QStringLiteral("grok-3"),
        { modelWindow(UsageHorizon::shortTerm, std::nullopt, 50, UsageUnit::requests, QStringLiteral("agent-7")) } };
    const std::vector<std::pair<QString, std::vector<UsageModelSummary>>> cases = {
        { QStringLiteral("empty"), {} },
        { QStringLiteral("model-level"), { historical, urgent, watch, many } },
        { QStringLiteral("with agent labels"), { historical, attributed } },
    };
    for (const auto &[caption, summaries] : cases) {
        auto *panel = new ModelBreakdown({ summaries });
        panel->setFixedWidth(460);
        page.add(caption, panel);
    }
}

// Starts from the research budget and derives variants by changing names, units, used amounts and
// limits; the last is default-constructed with only a name.
void buildAgentBudgets(Page &page)
{
    const AgentBudget healthy = test::researchBudget();
    AgentBudget watch = healthy;
    watch.name = QStringLiteral("Support bot");
    watch.shortUsed = 38;
    watch.weeklyUsed = 0;
    // Drops the weekly limit, so this budget has no weekly cap.
    watch.weeklyLimit.reset();
    AgentBudget urgent = healthy;
    urgent.name = QStringLiteral("An agent whose name goes on far longer than any row could hold");
    urgent.unit = UsageUnit::dollars;
    urgent.shortUsed = 49.5;
    urgent.weeklyUsed.reset();
    AgentBudget unknown;
    unknown.name = QStringLiteral("Not started");
    const std::vector<std::pair<QString, std::vector<AgentBudget>>> cases = {
        { QStringLiteral("empty"), {} },
        { QStringLiteral("every health"), { healthy, watch, urgent, unknown } },
    };
    for (const auto &[caption, budgets] : cases) {
        auto *panel = new AgentBudgetPanel({ budgets });
        panel->setFixedWidth(460);
        page.add(caption, panel);
    }
}

// file names the PNG and, less its extension, the test; columns lays out the Page; emptyBundle
// renders under an empty image folder.
struct GalleryCase {
    const char *file;
    int columns;
    std::function<void(Page &)> build;
    bool emptyBundle = false;
};

class Gallery : public ::testing::TestWithParam<GalleryCase> { };

TEST_P(Gallery, RendersEveryCaseIntoAPicture)
{
    const GalleryCase &c = GetParam();
    // Created for every case but used only when emptyBundle is set; the folder is removed when the
    // test ends.
    QTemporaryDir emptyBundle;
    if (c.emptyBundle)
        ImageBundle::setRoot(emptyBundle.path());
    Page page(c.columns);
    c.build(page);
    const QImage image = test::render(page.root());
    // Rendering happens before this reset, so the whole page is drawn under the empty folder; the
    // empty path is set again for the next case.
    ImageBundle::setRoot(QString());

    // mkpath also succeeds when the folder already exists.
    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    const QString path = QDir(galleryFolder()).filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    // Reading the file back checks what was written, not only the image in memory.
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(saved.width(), 40);
    // The threshold is one hundredth of the area: a 1000 by 500 image needs more than 5000 such
    // pixels.
    EXPECT_GT(test::inkPixels(saved, Palette::windowBackground()), saved.width() * saved.height() / 100)
        << "the page is not blank";
}

INSTANTIATE_TEST_SUITE_P(Components, Gallery,
    ::testing::Values(GalleryCase { "provider_logo.png", 4, buildProviderLogos },
        GalleryCase { "provider_logo_fallback.png", 5, buildFallbacks, true },
        GalleryCase { "app_brand_mark.png", 2, buildBrandMarks },
        GalleryCase { "status_badge.png", 4, buildStatusBadges },
        GalleryCase { "pulse_badge.png", 4, buildPulseBadges },
        GalleryCase { "source_badge.png", 3, buildSourceBadges }, GalleryCase { "pulse_dot.png", 4, buildPulseDots },
        GalleryCase { "metric_card.png", 3, buildMetricCards },
        GalleryCase { "unavailable_metric.png", 2, buildUnavailableMetrics },
        GalleryCase { "empty_state_card.png", 1, buildEmptyStateCards },
        GalleryCase { "trend_chart.png", 2, buildTrendCharts },
        GalleryCase { "sparkline_chart.png", 3, buildSparklines },
        GalleryCase { "section_heading.png", 2, buildSectionHeadings },
        GalleryCase { "model_breakdown.png", 1, buildModelBreakdowns },
        GalleryCase { "agent_budget_panel.png", 1, buildAgentBudgets }),
    [](const ::testing::TestParamInfo<GalleryCase> &info) {
        // The test name is the file name without its four-character ".png", e.g. "provider_logo".
        QString name = QString::fromLatin1(info.param.file);
        name.chop(4);
        return name.toStdString();
    });

} // namespace
} // namespace tallyvane
