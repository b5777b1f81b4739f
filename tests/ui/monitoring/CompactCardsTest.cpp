/*
 * Checks the two compact views of an account: the summary card, and the metric cell for one usage
 * window. Each test first builds an Input with the type's from() at the fixed kNow and checks its
 * fields or texts. It then builds the widget from that input and finds its parts by object name.
 * Table-driven cases pass their names into failure messages, so one loop can cover several edge
 * cases.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "ui/components/StatusBadge.h"
#include "ui/monitoring/AccountSummaryCard.h"
#include "ui/monitoring/MonitorMetricCell.h"
#include "ui/theme/Labels.h"
#include "ui/theme/LinearBar.h"
#include "ui/theme/Palette.h"

#include <QLabel>

namespace tallyvane {
namespace {

using test::kHour;
using test::MonitoredAccount;
using test::usageSnapshot;
using test::usageWindow;

const Instant kNow = test::monitoringNow();

// Five windows, each with 10 used of 40; the first is billing and the rest weekly. Only the first
// two become lines, and the first reads 40 − 10 = 30 messages remaining.
TEST(AccountSummaryCard, ShowsTheStoredStatusAndTheFirstTwoWindows)
{
    std::vector<UsageWindow> five;
    for (int index = 0; index < 5; ++index)
        five.push_back(usageWindow(
            QStringLiteral("Window %1").arg(index), index == 0 ? UsageHorizon::billing : UsageHorizon::weekly, 10, 40));
    // Stored as current, but seven hours old: the effective status would be stale; this card shows the stored one.
    const auto aged = MonitoredAccount(QStringLiteral("Aged"), AIProvider::anthropic)
                          .lastRefresh(kNow - 7 * kHour)
                          .snapshot(usageSnapshot(five))
                          .build();
    const auto input = AccountSummaryCard::Input::from(*aged, kNow);
    EXPECT_EQ(input.status, SyncStatus::current);
    ASSERT_EQ(input.windows.size(), 2u);
    EXPECT_EQ(input.windows[0],
        (AccountSummaryCard::WindowLine { QStringLiteral("Window 0"), QStringLiteral("30 messages remaining") }));
    EXPECT_EQ(input.windows[1].title, QStringLiteral("Window 1"));
    EXPECT_EQ(input.updatedText, QStringLiteral("Updated 7 hr. ago"));
    // The widget built from that input must show the same stored status, exactly two window lines
    // and the updated text.
    AccountSummaryCard card(input);
    EXPECT_EQ(card.findChild<StatusBadge *>(QStringLiteral("statusBadge"))->input().status, SyncStatus::current);
    EXPECT_EQ(test::labelText(&card, QStringLiteral("provider")), QStringLiteral("Anthropic / Claude"));
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("windowLine")).size(), 2);
    EXPECT_TRUE(test::shown(&card, QStringLiteral("updated")));
}

// Covers an account with no snapshot, one whose snapshot has no windows, and one never refreshed.
// Each row gives whether the no-snapshot line appears, how many window lines there are and the
// expected updated text.
TEST(AccountSummaryCard, SnapshotCases)
{
    const struct {
        const char *name;
        MonitoredAccount account;
        bool noSnapshotLine;
        int windowLines;
        QString updated;
    } cases[] = {
        { "no snapshot", MonitoredAccount(QStringLiteral("None")), true, 0, QString() },
        { "snapshot without windows", MonitoredAccount(QStringLiteral("Bare")).snapshot(usageSnapshot({})), false, 0,
            QStringLiteral("Updated 1 min. ago") },
        { "never refreshed", MonitoredAccount(QStringLiteral("Never")).lastRefresh(std::nullopt).usage(3), false, 1,
            QStringLiteral("Updated Never") },
    };
    for (const auto &c : cases) {
        AccountSummaryCard card(AccountSummaryCard::Input::from(*c.account.build(), kNow));
        // The noSnapshot label exists only when the account has no snapshot at all; a snapshot
        // with no windows still suppresses it.
        EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("noSnapshot")) != nullptr, c.noSnapshotLine) << c.name;
        EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("windowLine")).size(), c.windowLines) << c.name;
        if (c.noSnapshotLine) {
            EXPECT_EQ(test::labelText(&card, QStringLiteral("noSnapshot")),
                QStringLiteral("No snapshot yet — refresh or add manual data."));
            // Without a snapshot the updated label is not created at all, rather than created and
            // hidden.
            EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("updated")), nullptr);
        } else {
            EXPECT_EQ(test::labelText(&card, QStringLiteral("updated")), c.updated) << c.name;
        }
    }
}

// Each row gives the used text, whether a bar exists, its fill and tint, and the remaining line.
// The fill is clamped at 1 for 60 of 50. A zero limit gives an empty bar, red only once something
// is used. A window with no used amount still shows its reported remaining amount.
TEST(MonitorMetricCell, BarAndLineFollowTheOverLimitTest)
{
    // No used amount, limit 50 and 12 reported as remaining; the cell's remaining line shows that
    // reported value.
    UsageWindow reported = usageWindow(QStringLiteral("r"), UsageHorizon::shortTerm, std::nullopt, 50);
    reported.reportedRemaining = 12;
    const struct {
        const char *name;
        UsageWindow window;
        bool hasBar;
        double value;
        QColor color;
        QString used;
        QString remaining;
    } cases[] = {
        { "over", usageWindow(QStringLiteral("o"), UsageHorizon::weekly, 60, 50), true, 1, Palette::red(),
            QStringLiteral("60 messages"), QStringLiteral("10 messages over") },
        { "at the limit", usageWindow(QStringLiteral("a"), UsageHorizon::weekly, 50, 50), true, 1, Palette::accent(),
            QStringLiteral("50 messages"), QStringLiteral("0 messages remaining") },
        { "zero limit, used", usageWindow(QStringLiteral("z"), UsageHorizon::weekly, 3, 0), true, 0, Palette::red(),
            QStringLiteral("3 messages"), QStringLiteral("3 messages over") },
        { "zero limit, unused", usageWindow(QStringLiteral("u"), UsageHorizon::weekly, 0, 0), true, 0,
            Palette::accent(), QStringLiteral("0 messages"), QStringLiteral("0 messages remaining") },
        { "no used amount", reported, true, 0, Palette::accent(), QStringLiteral("Not available"),
            QStringLiteral("12 messages remaining") },
        { "no limit", usageWindow(QStringLiteral("n"), UsageHorizon::weekly, 8, std::nullopt), false, 0, QColor(),
            QStringLiteral("8 messages"), QString() },
    };
    for (const auto &c : cases) {
        MonitorMetricCell cell(MonitorMetricCell::Input::from(c.window, kNow));
        EXPECT_EQ(test::labelText(&cell, QStringLiteral("used")), c.used) << c.name;
        const auto *bar = cell.findChild<LinearBar *>(QStringLiteral("bar"));
        ASSERT_EQ(bar != nullptr, c.hasBar) << c.name;
        // A cell has either a bar or a limitMissing label, never both.
        EXPECT_EQ(cell.findChild<QLabel *>(QStringLiteral("limitMissing")) != nullptr, !c.hasBar) << c.name;
        // The no-limit case stops here, so its remaining and limit lines are not checked.
        if (!bar)
            continue;
        EXPECT_DOUBLE_EQ(bar->value(), c.value) << c.name;
        EXPECT_EQ(bar->tint(), c.color) << c.name;
        // The remaining and limit lines are red only when the bar is red; at the limit the bar is
        // accent-coloured but the lines stay in the secondary colour.
        const QColor lineColor = c.color == Palette::red() ? Palette::red() : Palette::secondaryText();
        EXPECT_EQ(test::labelText(&cell, QStringLiteral("remaining")), c.remaining) << c.name;
        EXPECT_EQ(Labels::color(cell.findChild<QLabel *>(QStringLiteral("remaining"))), lineColor) << c.name;
        EXPECT_EQ(Labels::color(cell.findChild<QLabel *>(QStringLiteral("limit"))), lineColor) << c.name;
    }
    // A window whose reset was 60 s before kNow reads Reset due. The cell must keep at least its
    // minimum height, both as its size hint and as its set minimum.
    MonitorMetricCell passed(MonitorMetricCell::Input::from(
        usageWindow(QStringLiteral("p"), UsageHorizon::weekly, 1, 2, UsageUnit::messages, kNow - 60), kNow));
    EXPECT_EQ(passed.input().resetText, QStringLiteral("Reset due"));
    EXPECT_GE(passed.sizeHint().height(), MonitorMetricCell::kMinimumHeight);
    EXPECT_GE(passed.minimumHeight(), MonitorMetricCell::kMinimumHeight);
}

} // namespace
} // namespace tallyvane
