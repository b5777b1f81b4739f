// Renders the monitoring views, one PNG per case, under the build folder's gallery/, so the look can be reviewed by
// eye.
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "ui/monitoring/AccountSummaryCard.h"
#include "ui/monitoring/MonitorMetricCell.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/monitoring/SubscriptionMatrix.h"
#include "ui/monitoring/SubscriptionMonitorCard.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QDir>
#include <QGridLayout>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace tallyvane {
namespace {

using test::kDay;
using test::kHour;
using test::MonitoredAccount;
using test::usageSnapshot;
using test::usageWindow;

// Every card, matrix row and overview page below is built against this one fixed instant, so reset
// countdowns and refresh ages come out the same on each run and the saved pictures stay
// comparable.
const Instant kNow = test::monitoringNow();

// When the test build defines QT_TESTCASE_BUILDDIR, the pictures go under the build folder;
// otherwise they go under the process's working folder, so where the gallery lands depends on how
// the test was built.
QString galleryFolder()
{
#ifdef QT_TESTCASE_BUILDDIR
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/gallery");
#else
    return QDir::current().filePath(QStringLiteral("gallery"));
#endif
}

// Creates the gallery folder if needed, writes the image as PNG, then checks the written file for
// content. A failed ASSERT here returns only from this helper; the calling test is marked failed
// but keeps running.
void save(const QImage &image, const char *file)
{
    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    const QString path = QDir(galleryFolder()).filePath(QString::fromLatin1(file));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    // Re-reads the saved file rather than using the in-memory image, so the check covers what was
    // written. It counts pixels measured against the window background and requires more than one
    // percent of the area, with integer division. For example, a 780 × 400 picture needs more than
    // 312000 / 100 = 3120 such pixels.
    EXPECT_GT(test::inkPixels(QImage(path), Palette::windowBackground()), image.width() * image.height() / 100)
        << file << " is blank";
}

// Builds one point per day, oldest first, from kNow - days × kDay up to kNow - kDay, and returns
// an empty list when days ≤ 0. Each value is scale × (1 + 0.2 per day elapsed + 0.6 × (day % 3)),
// which gives a rising line with a three-day ripple. For days = 14 and scale = 30, the first point
// is 30 × (1 + 0 + 1.2) = 66 and the last is 30 × (1 + 2.6 + 0.6) = 126.
std::vector<UsagePoint> trend(int days, double scale, UsageUnit unit = UsageUnit::messages)
{
    std::vector<UsagePoint> points;
    for (int day = days; day > 0; --day)
        points.push_back({ kNow - day * kDay, scale * (1 + (days - day) * 0.2 + (day % 3) * 0.6), unit, {}, {} });
    return points;
}

// The accounts the gallery shows: every part of a card at least once.
struct GalleryAccount {
    // PNG name written under the gallery folder for this entry.
    const char *file;
    // The account the card is built from; shared so the same object can also be placed in an
    // AccountList.
    std::shared_ptr<ProviderAccount> account;
};

// Builds new accounts on every call, so each test and each parameter instance works on its own
// objects. The order of the returned entries is also the parameter index of the MonitorCard cases.
std::vector<GalleryAccount> galleryAccounts()
{
    // A manual snapshot with three message windows. The short-term window sits at 34 of 45 and
    // resets 2 × 3600 + 1200 = 8400 s (2 h 20 min) after kNow. Both weekly windows reset in three
    // days.
    UsageSnapshot plus = usageSnapshot({ usageWindow(QStringLiteral("Messages / 5 hours"), UsageHorizon::shortTerm, 34,
                                             45, UsageUnit::messages, kNow + 2 * kHour + 1200),
                                           usageWindow(QStringLiteral("Weekly messages"), UsageHorizon::weekly, 180,
                                               900, UsageUnit::messages, kNow + 3 * kDay),
                                           usageWindow(QStringLiteral("Opus weekly"), UsageHorizon::weekly, 41, 50,
                                               UsageUnit::messages, kNow + 3 * kDay) },
        UsageSource::manual);
    // Only the third window, "Opus weekly", carries a model name, so a card shows one model-scoped
    // window beside two unscoped ones.
    plus.windows[2].modelName = QStringLiteral("claude-opus");
    plus.history = trend(14, 30);

    // Requests are past their limit (120 of 100), while tokens are at 1.2 M of 2 M. Both windows
    // reset 40 s after kNow.
    UsageSnapshot over = usageSnapshot({ usageWindow(QStringLiteral("Requests / minute"), UsageHorizon::shortTerm, 120,
                                             100, UsageUnit::requests, kNow + 40),
        usageWindow(QStringLiteral("Tokens / minute"), UsageHorizon::shortTerm, 1200000, 2000000, UsageUnit::tokens,
            kNow + 40) });
    over.history = trend(20, 800, UsageUnit::requests);

    // A single dollar window, 84.32 of 120, resetting in twelve days, with no short-term window.
    UsageSnapshot billing = usageSnapshot({ usageWindow(QStringLiteral("API spend / month"), UsageHorizon::billing,
        84.32, 120, UsageUnit::dollars, kNow + 12 * kDay) });
    billing.history = trend(30, 3, UsageUnit::dollars);

    // A mock snapshot in which the first window has use but no limit and the second has a limit
    // but no use. The second window's reset fell 60 s before kNow, so it has already passed.
    UsageSnapshot unlimited = usageSnapshot({ usageWindow(QStringLiteral("Requests today"), UsageHorizon::shortTerm,
                                                  312, std::nullopt, UsageUnit::requests),
                                                usageWindow(QStringLiteral("Weekly credits"), UsageHorizon::weekly,
                                                    std::nullopt, 500, UsageUnit::credits, kNow - 60) },
        UsageSource::mock);

    // These three windows cover a historical total without a limit, an item count with no stated
    // horizon, and a dollar total without a limit.
    UsageWindow history = usageWindow(
        QStringLiteral("Tokens / selected range"), UsageHorizon::historical, 91833120, std::nullopt, UsageUnit::tokens);
    UsageWindow other
        = usageWindow(QStringLiteral("Images generated"), UsageHorizon::unspecified, 14, 40, UsageUnit::items);
    UsageWindow spend = usageWindow(
        QStringLiteral("API spend / selected range"), UsageHorizon::billing, 312.49, std::nullopt, UsageUnit::dollars);
    UsageSnapshot models = usageSnapshot({ usageWindow(QStringLiteral("Requests / current rate window"),
                                               UsageHorizon::shortTerm, 412, 10000, UsageUnit::requests, kNow + 7),
        history, other, spend });
    // Per-model windows kept apart from the snapshot's own windows. The "o3" entry falls back to
    // the default message unit.
    models.modelSummaries = {
        { QStringLiteral("gpt-4.1"),
            { usageWindow(QStringLiteral("Requests / selected range"), UsageHorizon::historical, 9120, std::nullopt,
                UsageUnit::requests) } },
        { QStringLiteral("o3"), { usageWindow(QStringLiteral("Weekly"), UsageHorizon::weekly, 80, 100) } },
    };
    models.history = trend(30, 1200, UsageUnit::requests);

    // The weekly budget is at 380 of 400 (95 %) while the short-term budget is at 12 of 50, so the
    // two bars differ sharply.
    AgentBudget research;
    research.id = QStringLiteral("research");
    research.name = QStringLiteral("Research agent");
    research.unit = UsageUnit::requests;
    research.shortUsed = 12;
    research.shortLimit = 50;
    research.weeklyUsed = 380;
    research.weeklyLimit = 400;

    return {
        { "monitor_card_no_snapshot.png",
            MonitoredAccount(QStringLiteral("New subscription"), AIProvider::gemini)
                .status(SyncStatus::needsAttention, QStringLiteral("Not refreshed yet"))
                .lastRefresh(std::nullopt)
                .kind(AccountKind::consumer)
                .build() },
        { "monitor_card_consumer_plan.png",
            MonitoredAccount(QStringLiteral("Claude · Personal"), AIProvider::anthropic)
                .kind(AccountKind::consumer)
                .scopes(QStringLiteral("claude-sonnet, claude-opus"), QString())
                .renewal(kNow + 17 * kDay)
                .snapshot(plus)
                .build() },
        { "monitor_card_over_limit.png",
            MonitoredAccount(QStringLiteral("OpenAI · Batch jobs"))
                .status(SyncStatus::partial, QStringLiteral("Some windows missing"))
                .snapshot(over)
                .build() },
        { "monitor_card_billing_only.png",
            MonitoredAccount(QStringLiteral("OpenAI · Finance"))
                .lastRefresh(kNow - 8 * kHour)
                .snapshot(billing)
                .build() },
        { "monitor_card_no_limit.png",
            MonitoredAccount(QStringLiteral("Grok · Labs"), AIProvider::xAI)
                .sample()
                .lastRefresh(std::nullopt)
                .snapshot(unlimited)
                .build() },
        { "monitor_card_models_and_signals.png",
            MonitoredAccount(QStringLiteral("OpenAI · Work API with a very long name that keeps going"))
                .scopes(QStringLiteral("gpt-4.1, o3"), QStringLiteral("support-bot"))
                .agents(3)
                .snapshot(models)
                .build() },
        { "monitor_card_budgets.png",
            MonitoredAccount(QStringLiteral("Agents fleet"))
                .status(SyncStatus::offline, QStringLiteral("Refresh failed; existing snapshot was kept"))
                .agents(1)
                .usage(20, kNow + 50 * kHour)
                .budgets({ research })
                .build() },
    };
}

// The parameter is an index into galleryAccounts().
class MonitoringGallery : public ::testing::TestWithParam<size_t> { };

TEST_P(MonitoringGallery, MonitorCard)
{
    // at() checks the index; the Range below only yields indices inside the list.
    const GalleryAccount entry = galleryAccounts().at(GetParam());
    QWidget host;
    // Makes the host fill itself with its palette background instead of staying transparent, so
    // the blank check in save sees a real background.
    host.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(16, 16, 16, 16);
    // addWidget reparents the card to host, so the card is deleted with host when the test ends.
    layout->addWidget(new SubscriptionMonitorCard(SubscriptionMonitorCard::Input::from(*entry.account, kNow)));
    save(test::render(&host, 780), entry.file);
}

// Range is half-open, so there is one case per gallery account, indices 0 to size - 1.
// galleryAccounts() runs here during test registration, before the test main starts.
INSTANTIATE_TEST_SUITE_P(Cards, MonitoringGallery, ::testing::Range(size_t(0), galleryAccounts().size()));

// The seven gallery accounts plus five plain "Team 2" to "Team 6" accounts, twelve in all. The
// teams use 8, 23, 38, 53 and 68 of 100 messages and reset 5, 10, 15, 20 and 25 hours after kNow.
AccountList twelveAccounts()
{
    AccountList accounts;
    for (const GalleryAccount &entry : galleryAccounts())
        accounts.push_back(entry.account);
    // OpenAI appears twice, so its provider holds more than one of the extra accounts.
    const AIProvider providers[]
        = { AIProvider::openAI, AIProvider::anthropic, AIProvider::xAI, AIProvider::gemini, AIProvider::openAI };
    for (int index = 0; index < 5; ++index) {
        accounts.push_back(MonitoredAccount(QStringLiteral("Team %1").arg(index + 2), providers[index])
                               .usage(15 * index + 8, kNow + (index + 1) * 5 * kHour)
                               .build());
    }
    return accounts;
}

TEST(MonitoringGalleryPages, Matrix)
{
    // Builds thirteen rows: the twelve accounts plus one with five short-term windows at 5, 15,
    // 25, 35 and 45 of 60.
    SubscriptionMatrix::Input input;
    AccountList accounts = twelveAccounts();
    // One account with five short-term windows shows "+2 more".
    std::vector<UsageWindow> five;
    for (int index = 0; index < 5; ++index)
        five.push_back(usageWindow(QStringLiteral("w%1").arg(index), UsageHorizon::shortTerm, 10 * index + 5, 60));
    accounts.push_back(MonitoredAccount(QStringLiteral("Five windows")).snapshot(usageSnapshot(five)).build());
    // Rows follow the attention sort, which is the same order the overview uses for
    // MonitoringSort::attention.
    for (const auto &account : OverviewRules::sortedAccounts(accounts, MonitoringSort::attention, kNow))
        input.rows.push_back(SubscriptionMatrix::Row::from(*account, kNow));
    QWidget host;
    host.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new SubscriptionMatrix(input, {}));
    save(test::render(&host, 900), "subscription_matrix.png");
}

TEST(MonitoringGalleryPages, CompactCardAndMetricCell)
{
    QWidget host;
    host.setAutoFillBackground(true);
    // The first four gallery cards fill a 2 × 2 grid: index / 2 picks the row and index % 2 the
    // column, giving (0,0), (0,1), (1,0), (1,1). The metric cells take row 2 below them.
    auto *grid = new QGridLayout(&host);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(14);
    int index = 0;
    for (const GalleryAccount &entry : galleryAccounts()) {
        if (index >= 4)
            break;
        grid->addWidget(
            new AccountSummaryCard(AccountSummaryCard::Input::from(*entry.account, kNow)), index / 2, index % 2);
        ++index;
    }
    // A window with no used value but a reported remaining of 12 out of 50.
    UsageWindow reported = usageWindow(QStringLiteral("Reported remaining"), UsageHorizon::weekly, std::nullopt, 50);
    reported.reportedRemaining = 12;
    // One cell each for under the limit with a future reset, over the limit (60 of 50) with a
    // reset already passed, no limit, and only a reported remaining.
    const UsageWindow cells[] = {
        usageWindow(QStringLiteral("Messages / 5 hours"), UsageHorizon::shortTerm, 34, 45, UsageUnit::messages,
            kNow + 2 * kHour),
        usageWindow(QStringLiteral("Over the limit"), UsageHorizon::weekly, 60, 50, UsageUnit::messages, kNow - 60),
        usageWindow(QStringLiteral("No limit"), UsageHorizon::weekly, 8, std::nullopt),
        reported,
    };
    int column = 0;
    // Created without a parent; addLayout below hands it to the grid, which then owns it.
    auto *row = new QHBoxLayout;
    for (const UsageWindow &window : cells) {
        row->addWidget(new MonitorMetricCell(MonitorMetricCell::Input::from(window, kNow)));
        ++column;
    }
    // Spans both grid columns so the four cells sit under the whole card grid.
    grid->addLayout(row, 2, 0, 1, 2);
    save(test::render(&host, 820), "compact_card_and_metric_cell.png");
}

// The parameter is the view width in pixels.
class OverviewPage : public ::testing::TestWithParam<int> { };

TEST_P(OverviewPage, TwelveAccounts)
{
    const int width = GetParam();
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), twelveAccounts(), kNow });
    // Lets show() run layout and painting without putting a window on screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // Tall enough for the whole page, so every card is made and drawn.
    view.resize(width, 6000);
    // Shown and given one round of events so layout settles before the visible content is made and
    // counted.
    view.show();
    QCoreApplication::processEvents();
    view.makeVisibleContent();
    EXPECT_EQ(view.madeCardCount(), 12);
    const QImage image = view.grab().toImage();
    // Cut the picture at the end of the page's content.
    QWidget *column = view.findChild<QWidget *>(QStringLiteral("overviewColumn"));
    ASSERT_NE(column, nullptr);
    // Finds the bottom edge of the content column in view coordinates and adds the view's padding.
    // std::min keeps the crop inside the grabbed image if that point falls below the 6000-pixel
    // height.
    const int bottom = column->mapTo(&view, QPoint(0, column->height())).y() + OverviewView::kPadding;
    // Only 980 and 1400 are instantiated, so the < 1200 test picks a separate file name for each
    // width.
    save(image.copy(0, 0, width, std::min(bottom, image.height())),
        width < 1200 ? "overview_980.png" : "overview_1400.png");

    // A second grab at an ordinary 900-pixel height shows what a normal window fits. The matrix
    // grab then reuses that height after switching mode.
    view.resize(width, 900);
    QCoreApplication::processEvents();
    save(view.grab().toImage(), width < 1200 ? "overview_980_window.png" : "overview_1400_window.png");
    view.setViewMode(MonitoringViewMode::matrix);
    QCoreApplication::processEvents();
    save(view.grab().toImage(), width < 1200 ? "overview_980_matrix.png" : "overview_1400_matrix.png");
}

// Two instances, one per width; each writes its own three pictures.
INSTANTIATE_TEST_SUITE_P(Widths, OverviewPage, ::testing::Values(980, 1400));

} // namespace
} // namespace tallyvane
