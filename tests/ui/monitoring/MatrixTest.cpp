/*
 * Checks the overview matrix: MatrixMetric, the per-column list of window lines, and
 * SubscriptionMatrix, which has one focusable row per account built with Row::from at kNow. The
 * early tests compare computed contents and row values. The later ones show the matrix and drive
 * it with clicks, keys and repeated setInput calls. They check that setInput keeps row widgets by
 * position and keeps a row's contents when its Row is unchanged. They also check that focus moves
 * with its account after a reorder, and that rows and dividers stay in order as the list shrinks
 * and grows.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "ui/components/ContentButton.h"
#include "ui/monitoring/MatrixMetric.h"
#include "ui/monitoring/OverviewRules.h"
#include "ui/monitoring/SubscriptionMatrix.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tallyvane {
namespace {

using test::MonitoredAccount;
using test::usageSnapshot;
using test::usageWindow;

const Instant kNow = test::monitoringNow();

// Short-term windows named w0, w1, … with 10 × index used of 100; for example, windows(3) uses 0,
// 10 and 20.
std::vector<UsageWindow> windows(int count)
{
    std::vector<UsageWindow> result;
    for (int index = 0; index < count; ++index)
        result.push_back(usageWindow(QStringLiteral("w%1").arg(index), UsageHorizon::shortTerm, 10 * index, 100));
    return result;
}

// Up to three windows get lines; beyond that a "+N more" text counts the rest. For example, 5
// windows give 3 lines and "+2 more".
TEST(MatrixMetric, ShowsAtMostThreeWindowsThenHowManyMore)
{
    const struct {
        int count;
        size_t lines;
        std::optional<QString> more;
    } cases[] = {
        { 0, 0, std::nullopt },
        { 1, 1, std::nullopt },
        { 3, 3, std::nullopt },
        { 4, 3, QStringLiteral("+1 more") },
        { 5, 3, QStringLiteral("+2 more") },
    };
    for (const auto &c : cases) {
        const MatrixMetric::Content content = MatrixMetric::content(windows(c.count));
        EXPECT_EQ(content.lines.size(), c.lines) << c.count;
        EXPECT_EQ(content.moreText, c.more) << c.count;
        // The widget agrees with content(): one used label per line, and an empty label only when
        // there are no windows.
        MatrixMetric cell(windows(c.count));
        EXPECT_EQ(cell.findChildren<QLabel *>(QStringLiteral("used")).size(), qsizetype(c.lines));
        EXPECT_EQ(cell.findChild<QLabel *>(QStringLiteral("empty")) != nullptr, c.count == 0);
    }
    EXPECT_EQ(MatrixMetric::emptyText(), QStringLiteral("—"));
}

// 40 of 50 messages reads as watch. A window without a limit or without a used amount is
// unavailable, reading "No limit" or "Not available". Dollar amounts show with two decimals and
// USD.
TEST(MatrixMetric, LineTexts)
{
    const MatrixMetric::Content content = MatrixMetric::content({
        usageWindow(QStringLiteral("a"), UsageHorizon::weekly, 40, 50),
        usageWindow(QStringLiteral("b"), UsageHorizon::weekly, 7, std::nullopt, UsageUnit::requests),
        usageWindow(QStringLiteral("c"), UsageHorizon::weekly, std::nullopt, 20, UsageUnit::dollars),
    });
    ASSERT_EQ(content.lines.size(), 3u);
    EXPECT_EQ(content.lines[0],
        (MatrixMetric::Line { UsageHealth::watch, QStringLiteral("40 messages"), QStringLiteral("of 50 messages") }));
    EXPECT_EQ(content.lines[1],
        (MatrixMetric::Line { UsageHealth::unavailable, QStringLiteral("7 requests"), QStringLiteral("No limit") }));
    EXPECT_EQ(content.lines[2],
        (MatrixMetric::Line {
            UsageHealth::unavailable, QStringLiteral("Not available"), QStringLiteral("of 20.00 USD") }));
}

TEST(SubscriptionMatrix, RowValues)
{
    // An account with no snapshot gives empty columns, no source, no billing-only flag and "Reset
    // not provided". Its identity line is "Claude · #" followed by the account's short identifier.
    const auto none = MonitoredAccount(QStringLiteral("None"), AIProvider::anthropic).build();
    const SubscriptionMatrix::Row empty = SubscriptionMatrix::Row::from(*none, kNow);
    EXPECT_EQ(empty.identityLine, QStringLiteral("Claude · #") + none->shortIdentifier());
    EXPECT_TRUE(empty.shortTerm.empty() && empty.weekly.empty());
    EXPECT_FALSE(empty.source.has_value());
    EXPECT_FALSE(empty.billingOnly);
    EXPECT_EQ(empty.resetText, QStringLiteral("Reset not provided"));

    // A short-term window without a limit beside a dollar billing window whose reset passed 60 s
    // ago. billingOnly is still set, and the passed reset reads "Reset due".
    const auto billing
        = MonitoredAccount(QStringLiteral("Billing"))
              .snapshot(usageSnapshot({ usageWindow(QStringLiteral("s"), UsageHorizon::shortTerm, 4, std::nullopt),
                  usageWindow(QStringLiteral("b"), UsageHorizon::billing, 20, 100, UsageUnit::dollars, kNow - 60) }))
              .build();
    const SubscriptionMatrix::Row row = SubscriptionMatrix::Row::from(*billing, kNow);
    EXPECT_EQ(row.shortTerm.size(), 1u);
    EXPECT_TRUE(row.billingOnly);
    EXPECT_EQ(row.source, UsageSource::officialAPI);
    EXPECT_EQ(row.resetText, QStringLiteral("Reset due"));
}

TEST(SubscriptionMatrix, RowsDividersAndTexts)
{
    const auto a = MonitoredAccount(QStringLiteral("A")).usage(10).build();
    const auto b = MonitoredAccount(QStringLiteral("B")).status(SyncStatus::stale, QStringLiteral("Old")).build();
    const auto c = MonitoredAccount(QStringLiteral("C")).usage(95).build();
    // Zero, one and three rows: dividers sit only between rows, so three rows give two and one row
    // gives none. The header shows even for an empty list.
    for (const auto &[accounts, dividers] :
        std::vector<std::pair<AccountList, int>> { { {}, 0 }, { { a }, 0 }, { { a, b, c }, 2 } }) {
        SubscriptionMatrix::Input input;
        for (const auto &account : accounts)
            input.rows.push_back(SubscriptionMatrix::Row::from(*account, kNow));
        SubscriptionMatrix matrix(input, {});
        EXPECT_EQ(matrix.rowCount(), int(accounts.size()));
        EXPECT_EQ(matrix.findChildren<QWidget *>(QStringLiteral("divider")).size(), dividers);
        EXPECT_TRUE(test::shown(&matrix, QStringLiteral("matrixHeader")));
    }
    // A stale account with no snapshot: its status label reads Stale in orange, no source label is
    // made, and two empty markers are shown.
    SubscriptionMatrix matrix({ { SubscriptionMatrix::Row::from(*b, kNow) } }, {});
    const QWidget *row = matrix.rowButton(0);
    EXPECT_EQ(test::labelText(row, QStringLiteral("status")), QStringLiteral("Stale"));
    EXPECT_EQ(Labels::color(row->findChild<QLabel *>(QStringLiteral("status"))), Palette::orange());
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("source")), nullptr);
    EXPECT_EQ(test::labelText(row, QStringLiteral("reset")), QStringLiteral("Reset not provided"));
    EXPECT_EQ(row->findChildren<QLabel *>(QStringLiteral("empty")).size(), 2);
}

TEST(SubscriptionMatrix, ClickingBlankSpaceOfARowSelectsItsAccount)
{
    const auto a = MonitoredAccount(QStringLiteral("A")).usage(10).build();
    const auto b = MonitoredAccount(QStringLiteral("B")).usage(20).build();
    std::vector<QUuid> selected;
    SubscriptionMatrix matrix({ { SubscriptionMatrix::Row::from(*a, kNow), SubscriptionMatrix::Row::from(*b, kNow) } },
        { [&selected](const QUuid &id) { selected.push_back(id); } });
    matrix.resize(900, matrix.sizeHint().height());
    matrix.show();
    // Clicks reach a widget only once its window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&matrix));
    QWidget *row = matrix.rowButton(1);
    // Between the subscription cell and the short-term column: only the row itself is there.
    const QWidget *shortTerm = row->findChild<QWidget *>(QStringLiteral("shortTerm"));
    ASSERT_NE(shortTerm, nullptr);
    // Half a column spacing left of the short-term cell's left edge, at the row's vertical middle,
    // falls in the gap between the first two cells.
    const QPoint blank(
        shortTerm->mapTo(row, QPoint(0, 0)).x() - SubscriptionMatrix::kColumnSpacing / 2, row->height() / 2);
    // The click lands on whatever is drawn there (the row's background) and reaches the row from it.
    QWidget *target = row->childAt(blank);
    // childAt returns the deepest child at that point. The click is delivered to that child and
    // must still select row 1's account, b.
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(row, blank));
    EXPECT_EQ(selected, (std::vector<QUuid> { b->id() }));
    // The keyboard reaches rows too.
    row->setFocus();
    // Space on the focused row selects it again, adding a second entry.
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(selected.size(), 2u);
}

TEST(SubscriptionMatrix, TheFocusStaysWithItsAccountWhenTheRowsAreSortedAgain)
{
    const auto a = MonitoredAccount(QStringLiteral("A")).usage(10).build();
    const auto b = MonitoredAccount(QStringLiteral("B")).usage(20).build();
    const auto c = MonitoredAccount(QStringLiteral("C")).usage(30).build();
    const auto rows = [](std::initializer_list<const ProviderAccount *> accounts) {
        SubscriptionMatrix::Input input;
        for (const ProviderAccount *account : accounts)
            input.rows.push_back(SubscriptionMatrix::Row::from(*account, kNow));
        return input;
    };
    std::vector<QUuid> selected;
    SubscriptionMatrix matrix(
        rows({ a.get(), b.get(), c.get() }), { [&selected](const QUuid &id) { selected.push_back(id); } });
    matrix.resize(900, matrix.sizeHint().height());
    matrix.show();
    // The window must be active for QApplication::focusWidget to report which row holds the focus.
    matrix.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&matrix));
    // Focus goes to row 0, which shows account A.
    matrix.rowButton(0)->setFocus(Qt::TabFocusReason);

    // A refresh in the background sorts the rows again: the focus moves with A to its new place.
    matrix.setInput(rows({ c.get(), b.get(), a.get() }));
    // After the reversal A sits at index 2, and the focus must be on that row button rather than
    // staying at index 0.
    EXPECT_EQ(QApplication::focusWidget(), matrix.rowButton(2));
    // Return on the newly focused row selects its account, A.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(selected, (std::vector<QUuid> { a->id() }));
}

TEST(SubscriptionMatrix, UnchangedRowsAreKeptOnUpdate)
{
    const auto a = MonitoredAccount(QStringLiteral("A")).usage(10).build();
    const auto b = MonitoredAccount(QStringLiteral("B")).usage(20).build();
    SubscriptionMatrix matrix(
        { { SubscriptionMatrix::Row::from(*a, kNow), SubscriptionMatrix::Row::from(*b, kNow) } }, {});
    // Guarded pointers to each row's contents become null if the matrix deletes them.
    QPointer<QWidget> first = matrix.rowButton(0)->content();
    QPointer<QWidget> second = matrix.rowButton(1)->content();
    // Only b's snapshot changes, so after setInput a's contents survive and b's are replaced.
    ASSERT_TRUE(b->setSnapshot(usageSnapshot({ usageWindow(QStringLiteral("m"), UsageHorizon::shortTerm, 90, 100) })));
    matrix.setInput({ { SubscriptionMatrix::Row::from(*a, kNow), SubscriptionMatrix::Row::from(*b, kNow) } });
    EXPECT_FALSE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

// Places are kept by position; a longer list adds places and dividers after the last, a shorter one takes them away.
TEST(SubscriptionMatrix, RowsAndDividersStayInTurnAsTheListShrinksAndGrows)
{
    // Four accounts, of which input(count) takes the first count in order.
    std::vector<std::shared_ptr<ProviderAccount>> accounts;
    for (const char *name : { "A", "B", "C", "D" })
        accounts.push_back(MonitoredAccount(QString::fromLatin1(name)).usage(10).build());
    const auto input = [&accounts](size_t count) {
        SubscriptionMatrix::Input result;
        for (size_t index = 0; index < count; ++index)
            result.rows.push_back(SubscriptionMatrix::Row::from(*accounts[index], kNow));
        return result;
    };
    SubscriptionMatrix matrix(input(3), {});
    matrix.resize(900, 600);
    matrix.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&matrix));
    // Row 0 must stay the same widget through every shrink and grow.
    QPointer<QWidget> first = matrix.rowButton(0);
    // Shrinks to one, grows to four, shrinks to two and grows again; each step starts from the
    // places left by the step before.
    for (size_t count : { size_t(1), size_t(4), size_t(2), size_t(4) }) {
        matrix.setInput(input(count));
        // Delivers pending deferred deletions, so any widget scheduled with deleteLater is gone
        // before children are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        matrix.resize(900, matrix.sizeHint().height());
        // Runs pending layout requests so the positions read below match the new size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(matrix.rowCount(), int(count));
        EXPECT_EQ(matrix.rowButton(0), first.data());
        // From the top: a row, then a divider and a row in turn, each below the one before, in the input's order.
        const auto dividers = matrix.findChildren<QWidget *>(QStringLiteral("divider"));
        EXPECT_EQ(dividers.size(), qsizetype(count - 1));
        // bottom is the previous row's lower edge; starting at -1 lets the first row begin at 0.
        int bottom = -1;
        for (size_t index = 0; index < count; ++index) {
            QWidget *row = matrix.rowButton(int(index));
            EXPECT_TRUE(row->isVisible());
            const SubscriptionMatrix::Row &shown = matrix.input().rows[index];
            // Each row's accessible name comes from its account's display name and the shown row's
            // pulse and status.
            EXPECT_EQ(row->accessibleName(),
                OverviewRules::accountAccessibleName(accounts[index]->displayName(), shown.pulse, shown.status));
            const int top = row->mapTo(&matrix, QPoint(0, 0)).y();
            EXPECT_GT(top, bottom) << "row " << index << " of " << count;
            if (index > 0) {
                // Exactly one visible divider must lie between the previous row's bottom and this
                // row's top.
                const auto between = std::count_if(dividers.begin(), dividers.end(), [&](QWidget *divider) {
                    const int y = divider->mapTo(&matrix, QPoint(0, 0)).y();
                    return divider->isVisible() && y >= bottom && y < top;
                });
                EXPECT_EQ(between, 1) << "above row " << index << " of " << count;
            }
            bottom = top + row->height();
        }
    }
}

} // namespace
} // namespace tallyvane
