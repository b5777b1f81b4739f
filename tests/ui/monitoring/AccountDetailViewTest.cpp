/*
 * Drives AccountDetailView under gtest with accounts and snapshots from the fixtures. It checks
 * which blocks show, their top-to-bottom order, the texts and enabled states of buttons, the
 * sign-out question, updates in place through setInput, accessible names and the layout at a
 * narrow width. Each test builds the view's Input through AccountDetailRules at the fixed kPageNow
 * and gives the page the callbacks of a Calls recorder. It then finds children by object name
 * through the test helpers and asserts on them, or on how many times each callback ran.
 */
#include "ui/monitoring/AccountDetailView.h"
#include "ui/components/ConfirmationDialog.h"

#include "platform/KeychainError.h"
#include "providers/UsageProviderError.h"

#include "ui/UiTestSupport.h"
#include "ui/monitoring/AccountFixtures.h"

#include "ui/components/MetricCard.h"
#include "ui/components/PulseBadge.h"
#include "ui/components/StatusBadge.h"
#include "ui/components/TrendChart.h"
#include "ui/monitoring/AccountDetailRules.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

using test::dailyPoints;
using test::kPageNow;
using test::pageAccount;
using test::pageSnapshot;
using test::pageWindow;

// Counts each callback so a test can tell whether a click or action reached the page's owner. The
// lambdas capture this, so a Calls must outlive its page; each test declares it before the page,
// so the page is destroyed first.
struct Calls {
    int refresh = 0;
    int edit = 0;
    int logout = 0;

    AccountDetailView::Callbacks callbacks()
    {
        // The lambdas fill Callbacks by position, so their order decides which counter each
        // callback bumps; the tests read them as refresh, edit and logout.
        return { [this] { ++refresh; }, [this] { ++edit; }, [this] { ++logout; } };
    }
};

// Pins the clock to kPageNow, so texts derived from times, such as "Updated Never" or the age of a
// snapshot captured 600 s earlier, do not change between runs.
AccountDetailView::Input inputFor(const ProviderAccount &account, bool refreshing = false)
{
    return AccountDetailRules::input(account, refreshing, kPageNow);
}

// The y of a block inside the page's column, for comparing the order of blocks.
int top(const AccountDetailView &page, const QString &name)
{
    // A missing block gives -1, which is above every real y. An ordering check alone therefore
    // does not prove that a block exists, which is why the tests pair it with shown().
    const QWidget *widget = test::child(&page, name);
    return widget ? widget->mapTo(&page, QPoint(0, 0)).y() : -1;
}

// One billing-horizon credits window at 95 of 100, two warnings and no history or billing points.
// This leaves only a billing signal: the billing-only callout shows and the trend stays hidden.
// The tall size lets every block lay out, and processEvents runs that layout before mapTo reads
// any positions.
TEST(AccountDetailView, WarningComesBeforeBillingOnlyAndBothBeforeAllowances)
{
    const UsageSnapshot snapshot = pageSnapshot(UsageSource::manual,
        { pageWindow(QStringLiteral("Credits"), UsageHorizon::billing, 95, 100, UsageUnit::credits) }, {}, {},
        { QStringLiteral("Cost endpoint unavailable"), QStringLiteral("Second note") });
    const auto account = pageAccount(AIProvider::xAI, ConnectionMode::manual, snapshot);
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.resize(1100, 1400);
    page.show();
    QApplication::processEvents();

    EXPECT_TRUE(test::shown(&page, QStringLiteral("warningCallout")));
    EXPECT_TRUE(test::shown(&page, QStringLiteral("billingOnlyCallout")));
    EXPECT_FALSE(test::shown(&page, QStringLiteral("emptyState")));
    EXPECT_FALSE(test::shown(&page, QStringLiteral("billingTrend")));
    EXPECT_LT(top(page, QStringLiteral("connectionPanel")), top(page, QStringLiteral("warningCallout")));
    EXPECT_LT(top(page, QStringLiteral("warningCallout")), top(page, QStringLiteral("billingOnlyCallout")));
    EXPECT_LT(top(page, QStringLiteral("billingOnlyCallout")), top(page, QStringLiteral("allowances")));
    EXPECT_LT(top(page, QStringLiteral("allowances")), top(page, QStringLiteral("recentUsage")));
    EXPECT_LT(top(page, QStringLiteral("recentUsage")), top(page, QStringLiteral("provenance")));

    const QWidget *warning = test::child(&page, QStringLiteral("warningCallout"));
    EXPECT_EQ(test::labelText(warning, QStringLiteral("titleText")), QStringLiteral("Partial data"));
    // Warning rows are numbered from 0, so warning1 holds the second note.
    EXPECT_EQ(test::labelText(warning, QStringLiteral("warning1")), QStringLiteral("Second note"));
    const QWidget *billing = test::child(&page, QStringLiteral("billingOnlyCallout"));
    // 95 of 100 credits is expected to be judged urgent, which the callout shows in red and with
    // an urgent pulse badge.
    EXPECT_EQ(test::child<SymbolView>(billing, QStringLiteral("symbol"))->color(), Palette::red());
    EXPECT_EQ(test::child<PulseBadge>(billing, QStringLiteral("pulseBadge"))->input().health, UsageHealth::urgent);
    EXPECT_EQ(test::labelText(billing, QStringLiteral("title")), QStringLiteral("Billing signal only"));
}

// The toolbar action and the smart button both reach the refresh callback, and the action and the
// button both reach edit, so each counter reaches 2.
TEST(AccountDetailView, RefreshInFlightDisablesBothRefreshButtonsOnly)
{
    const auto account
        = pageAccount(AIProvider::anthropic, ConnectionMode::apiKey, pageSnapshot(UsageSource::officialAPI));
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    auto *smart = test::child<QPushButton>(&page, QStringLiteral("smartRefresh"));
    EXPECT_EQ(page.refreshAction()->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(smart->text(), QStringLiteral("Smart refresh"));
    page.refreshAction()->trigger();
    smart->click();
    page.editAction()->trigger();
    test::child<QPushButton>(&page, QStringLiteral("editConnection"))->click();
    EXPECT_EQ(calls.refresh, 2);
    EXPECT_EQ(calls.edit, 2);

    // Marking the input as refreshing must disable only the two refresh paths; edit and sign-out
    // stay usable while a refresh runs.
    page.setInput(inputFor(*account, true));
    EXPECT_EQ(page.refreshAction()->text(), QStringLiteral("Refreshing"));
    EXPECT_FALSE(page.refreshAction()->isEnabled());
    EXPECT_EQ(smart->text(), QStringLiteral("Refreshing"));
    EXPECT_FALSE(smart->isEnabled());
    EXPECT_TRUE(page.editAction()->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(&page, QStringLiteral("editConnection"))->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(&page, QStringLiteral("signOut"))->isEnabled());
}

TEST(AccountDetailView, EmptyStateOffersTheFirstRefresh)
{
    // Every connection mode, each with no snapshot. Only editConnection, signOut and the empty
    // state's button text depend on the mode: mock hides edit and offers sample data, and only
    // apiKey shows sign-out.
    for (const ConnectionMode mode : allCases<ConnectionMode>()) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        const auto account = pageAccount(AIProvider::openAI, mode);
        Calls calls;
        AccountDetailView page(inputFor(*account), calls.callbacks());
        EXPECT_TRUE(test::shown(&page, QStringLiteral("emptyState")));
        for (const char *name : { "warningCallout", "billingOnlyCallout", "allowances", "recentUsage", "billingTrend",
                 "provenance", "sourceBadge" })
            EXPECT_FALSE(test::shown(&page, QString::fromLatin1(name))) << name;
        EXPECT_EQ(test::shown(&page, QStringLiteral("editConnection")), mode != ConnectionMode::mock);
        EXPECT_EQ(test::shown(&page, QStringLiteral("signOut")), mode == ConnectionMode::apiKey);
        auto *action
            = test::child<QPushButton>(test::child(&page, QStringLiteral("emptyState")), QStringLiteral("action"));
        EXPECT_EQ(action->text(),
            mode == ConnectionMode::mock ? QStringLiteral("Load sample data") : QStringLiteral("Refresh account"));
        action->click();
        EXPECT_EQ(calls.refresh, 1);
        // pageAccount sets a last-refresh time only when it is given a snapshot, so these accounts
        // read "Updated Never".
        EXPECT_EQ(test::labelText(&page, QStringLiteral("updated")), QStringLiteral("Updated Never"));
    }
}

// Sign-out goes through a ConfirmationDialog. Cancel closes it without calling logout. A second
// click opens the question again, and confirm calls logout exactly once and closes it.
TEST(AccountDetailView, SignOutAsksFirstAndCancelCallsNothing)
{
    const auto account
        = pageAccount(AIProvider::openAI, ConnectionMode::apiKey, pageSnapshot(UsageSource::officialAPI));
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.show();

    test::child<QPushButton>(&page, QStringLiteral("signOut"))->click();
    ASSERT_TRUE(page.showLogoutConfirmation());
    ConfirmationDialog *dialog = page.logoutConfirmation();
    EXPECT_EQ(dialog->title(), QStringLiteral("Sign out this account?"));
    EXPECT_EQ(dialog->message(),
        QStringLiteral(
            "The saved credential will be removed from the system keychain. Your last snapshot stays visible until you "
            "authenticate again."));
    EXPECT_EQ(calls.logout, 0);
    test::child<QPushButton>(dialog, QStringLiteral("cancel"))->click();
    EXPECT_FALSE(page.showLogoutConfirmation());
    EXPECT_EQ(calls.logout, 0);

    test::child<QPushButton>(&page, QStringLiteral("signOut"))->click();
    dialog = page.logoutConfirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(test::child<QPushButton>(dialog, QStringLiteral("confirm"))->text(), QStringLiteral("Sign Out"));
    test::child<QPushButton>(dialog, QStringLiteral("confirm"))->click();
    EXPECT_EQ(calls.logout, 1);
    EXPECT_FALSE(page.showLogoutConfirmation());
}

TEST(AccountDetailView, NamesTheKeyStoreTheSystemKeychain)
{
    const auto account
        = pageAccount(AIProvider::openAI, ConnectionMode::apiKey, pageSnapshot(UsageSource::officialAPI));
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.show();
    const QWidget *connection = test::child(&page, QStringLiteral("connectionPanel"));
    const QWidget *provenance = test::child(&page, QStringLiteral("provenance"));
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(provenance, nullptr);
    EXPECT_EQ(test::labelText(connection, QStringLiteral("message")),
        QStringLiteral("Credential is stored in the system keychain; refresh is explicit."));
    EXPECT_EQ(test::labelText(provenance, QStringLiteral("subtitle")),
        QStringLiteral("Secrets are kept in the system keychain; only metadata and snapshots are persisted locally."));
}

// A refresh that could not read the key: the page says so in the keyring's words, never that the key is stored, and
// the next refresh that reads it puts the usual sentence back.
TEST(AccountDetailView, AKeyThatCouldNotBeReadIsNotSaidToBeStored)
{
    const auto account
        = pageAccount(AIProvider::openAI, ConnectionMode::apiKey, pageSnapshot(UsageSource::officialAPI));
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.show();
    // Both keychain causes must give the same sentence, one that names the Secret Service and
    // never says the key is stored.
    for (const KeychainError::Cause cause : { KeychainError::Cause::noSecretService, KeychainError::Cause::failed }) {
        const UsageProviderError error = UsageProviderError::unreadableCredential(KeychainError(-1, cause));
        // The error's status and description go onto the account, and setInput rebuilds the page
        // from it the way a failed refresh would.
        account->setSyncState(error.syncStatus(), error.errorDescription());
        page.setInput(inputFor(*account));
        const QWidget *connection = test::child(&page, QStringLiteral("connectionPanel"));
        ASSERT_NE(connection, nullptr);
        const QString message = test::labelText(connection, QStringLiteral("message"));
        EXPECT_EQ(message,
            QStringLiteral("The credential could not be read from the desktop's Secret Service (for example GNOME "
                           "Keyring) at the last refresh; refresh is explicit."));
        EXPECT_FALSE(message.contains(QStringLiteral("stored")));
        // The status badge in the connection panel and the one in the header must both move to
        // needsAttention.
        for (const QWidget *part :
            { connection, static_cast<const QWidget *>(test::child(&page, QStringLiteral("header"))) }) {
            ASSERT_NE(part, nullptr);
            const auto *badge = part->findChild<StatusBadge *>(QStringLiteral("statusBadge"));
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->input().status, SyncStatus::needsAttention);
        }
        const QWidget *provenance = test::child(&page, QStringLiteral("provenance"));
        ASSERT_NE(provenance, nullptr);
        // Row 3 of the data-source list is its fourth row, the status, and it must carry the
        // error's own description.
        EXPECT_EQ(test::labelText(provenance, QStringLiteral("value3")), error.errorDescription());
    }

    // A successful refresh that reads the key again puts the stored-in-keychain sentence back.
    account->setSyncState(SyncStatus::current, QStringLiteral("Refresh completed"));
    page.setInput(inputFor(*account));
    EXPECT_EQ(test::labelText(test::child(&page, QStringLiteral("connectionPanel")), QStringLiteral("message")),
        QStringLiteral("Credential is stored in the system keychain; refresh is explicit."));
}

// Moving the page to a different account with setInput must close an open sign-out question and
// must not count it as confirmed.
TEST(AccountDetailView, AnotherAccountClosesTheQuestionWithoutSigningOut)
{
    const auto first = pageAccount(AIProvider::openAI, ConnectionMode::apiKey);
    const auto second = pageAccount(AIProvider::openAI, ConnectionMode::apiKey);
    Calls calls;
    AccountDetailView page(inputFor(*first), calls.callbacks());
    page.show();
    test::child<QPushButton>(&page, QStringLiteral("signOut"))->click();
    ASSERT_TRUE(page.showLogoutConfirmation());
    page.setInput(inputFor(*second));
    EXPECT_FALSE(page.showLogoutConfirmation());
    EXPECT_EQ(calls.logout, 0);
}

TEST(AccountDetailView, UpdatesInPlaceAndKeepsItsScroll)
{
    // Twelve weekly windows at 0, 5, … 55 of 100 make the page taller than 600, so the vertical
    // scroll bar can reach 200.
    std::vector<UsageWindow> windows;
    for (int index = 0; index < 12; ++index)
        windows.push_back(pageWindow(QStringLiteral("Window %1").arg(index), UsageHorizon::weekly, index * 5, 100));
    const UsageSnapshot snapshot
        = pageSnapshot(UsageSource::mock, windows, dailyPoints(UsageUnit::requests), dailyPoints(UsageUnit::credits));
    const auto account = pageAccount(AIProvider::openAI, ConnectionMode::mock, snapshot);
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.resize(900, 600);
    page.show();
    QApplication::processEvents();

    const auto *allowances = test::child<AllowancesSection>(&page, QStringLiteral("allowances"));
    ASSERT_EQ(allowances->cards().size(), 12u);
    // The section's column count must follow its current width through the same static rule that
    // AllowancesSection exposes.
    EXPECT_EQ(allowances->columns(), AllowancesSection::columnCount(allowances->width()));
    const MetricCard *firstCard = allowances->cards().front();
    const TrendChart *chart = test::child<TrendSection>(&page, QStringLiteral("billingTrend"))->chart();
    QScrollBar *scroll = page.scrollArea()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 200);
    scroll->setValue(200);

    // Dropping the last window and raising the first to 99 of 100 checks that setInput reuses the
    // first card and the billing chart. It updates their inputs in place instead of rebuilding
    // them, and that is why the scroll position survives.
    windows.pop_back();
    windows.front().used = 99;
    ASSERT_TRUE(account->setSnapshot(
        pageSnapshot(UsageSource::mock, windows, dailyPoints(UsageUnit::requests), dailyPoints(UsageUnit::credits))));
    page.setInput(inputFor(*account));
    QApplication::processEvents();
    EXPECT_EQ(allowances->cards().size(), 11u);
    EXPECT_EQ(allowances->cards().front(), firstCard);
    EXPECT_EQ(firstCard->input().window.used, 99);
    EXPECT_EQ(test::child<TrendSection>(&page, QStringLiteral("billingTrend"))->chart(), chart);
    EXPECT_EQ(scroll->value(), 200);
}

TEST(AccountDetailView, TheFocusedControlIsScrolledIntoView)
{
    std::vector<UsageWindow> windows;
    for (int index = 0; index < 12; ++index)
        windows.push_back(pageWindow(QStringLiteral("Window %1").arg(index), UsageHorizon::weekly, index * 5, 100));
    const auto account = pageAccount(AIProvider::openAI, ConnectionMode::mock,
        pageSnapshot(UsageSource::mock, windows, dailyPoints(UsageUnit::requests), dailyPoints(UsageUnit::credits)));
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    // A window shorter than the content means tabbing must scroll some controls into view. The
    // window must be active so that focus moves for real.
    page.resize(900, 500);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    test::expectFocusScrolledIntoView(page.scrollArea());
    // Every control needs an accessible name, and none may use its name as its description as
    // well.
    EXPECT_EQ(test::unnamedControls(&page), QStringList());
    EXPECT_EQ(test::controlsDescribedByTheirName(&page).join(u'|').toStdString(), "");
}

TEST(AccountDetailView, TrendChartsAreNoTabStops)
{
    const UsageSnapshot snapshot
        = pageSnapshot(UsageSource::mock, { pageWindow(QStringLiteral("Weekly"), UsageHorizon::weekly, 10, 100) },
            dailyPoints(UsageUnit::requests), dailyPoints(UsageUnit::credits));
    const auto account = pageAccount(AIProvider::openAI, ConnectionMode::mock, snapshot);
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.resize(900, 600);
    page.show();
    QApplication::processEvents();

    const QList<TrendChart *> charts = page.findChildren<TrendChart *>();
    ASSERT_EQ(charts.size(), 2) << "recent usage and the billing trend";
    int stops = 0;
    // Walks the whole focus chain once, from the page back to the page. It counts only enabled,
    // visible widgets that accept Tab, and checks that neither chart nor anything inside a chart
    // is one of them.
    for (QWidget *widget = page.nextInFocusChain(); widget != &page; widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&page) || !widget->isEnabled())
            continue;
        ++stops;
        for (const TrendChart *chart : charts) {
            EXPECT_TRUE(chart->isVisibleTo(&page));
            EXPECT_FALSE(chart == widget || chart->isAncestorOf(widget))
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    }
    EXPECT_GT(stops, 0) << "the page's buttons still take Tab";
    auto *scroll = test::child<QScrollArea>(&page, QStringLiteral("scroll"));
    ASSERT_NE(scroll, nullptr);
    // The scroll area itself must not take Tab; otherwise it would become a stop with no name.
    EXPECT_FALSE(scroll->focusPolicy() & Qt::TabFocus) << "the pane itself is no unnamed stop";
}

TEST(AccountDetailView, EveryDataSourceValueIsReadWithItsKey)
{
    const auto account = pageAccount(AIProvider::anthropic, ConnectionMode::manual,
        pageSnapshot(UsageSource::manual, { pageWindow(QStringLiteral("Weekly"), UsageHorizon::weekly, 10, 100) }));
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    page.show();
    const QWidget *provenance = test::child(&page, QStringLiteral("provenance"));
    ASSERT_NE(provenance, nullptr);
    int rows = 0;
    // Rows run label0/value0, label1/value1 and so on until a pair is missing or its value is
    // hidden, so only the rows actually shown are checked.
    for (int row = 0;; ++row) {
        auto *key = provenance->findChild<QLabel *>(QStringLiteral("label%1").arg(row));
        auto *value = provenance->findChild<QLabel *>(QStringLiteral("value%1").arg(row));
        if (!key || !value || !value->isVisibleTo(&page))
            break;
        ++rows;
        QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(value);
        ASSERT_NE(readable, nullptr);
        // "Source: Manual", never the key twice.
        EXPECT_EQ(readable->text(QAccessible::Name), key->text() + QStringLiteral(": ") + value->text());
        EXPECT_FALSE(value->text().isEmpty());
    }
    EXPECT_GE(rows, 4) << "source, connection, last refresh and status";
}

TEST(AccountDetailView, ALongNameIsCutOnOneLineAndNothingLeavesThePageAtItsNarrowestWidth)
{
    // 140 wide characters cannot fit at 700 px, so the name must be elided.
    const QString longName = QString(140, QLatin1Char('W'));
    const auto account = pageAccount(AIProvider::openAI, ConnectionMode::mock,
        pageSnapshot(UsageSource::mock, { pageWindow(QStringLiteral("Weekly"), UsageHorizon::weekly, 10, 100) },
            dailyPoints(UsageUnit::requests)));
    account->setLabel(longName);
    Calls calls;
    AccountDetailView page(inputFor(*account), calls.callbacks());
    // The detail's width when the window is at its smallest and the sidebar at its widest default.
    page.resize(700, 600);
    page.show();
    QApplication::processEvents();

    auto *name = test::child<QLabel>(&page, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), longName);
    EXPECT_EQ(name->toolTip(), longName);
    // The label elides only what it draws; its text, tooltip and accessible name all keep the
    // whole name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), longName);
    auto *cut = qobject_cast<ElidedLabel *>(name);
    // U+2026 is the single-character ellipsis; a visible text that ends with it shows the name was
    // cut on one line rather than wrapped.
    EXPECT_TRUE(cut && cut->visibleText().endsWith(QChar(0x2026))) << "cut on one line with an ellipsis";

    auto *scroll = test::child<QScrollArea>(&page, QStringLiteral("scroll"));
    ASSERT_NE(scroll, nullptr);
    const QWidget *viewport = scroll->viewport();
    // The content must not be wider than the viewport, so no horizontal scrolling is needed at
    // this width.
    EXPECT_LE(scroll->widget()->width(), viewport->width()) << "the page is no wider than what shows of it";
    for (const char *part : { "name", "statusBadge", "sourceBadge", "updated", "provenance", "connectionPanel" }) {
        const QWidget *widget = test::child(&page, QString::fromLatin1(part));
        ASSERT_NE(widget, nullptr) << part;
        if (!widget->isVisibleTo(&page))
            continue;
        // Each visible part is mapped into viewport coordinates, and its left and right edges must
        // fall within 0 and the viewport's width.
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        EXPECT_GE(shown.left(), 0) << part;
        EXPECT_LE(shown.right(), viewport->width()) << part;
    }
}

TEST(AccountDetailView, AllowanceColumnsFitTheWidth)
{
    // The step from one column to two lies between 571 and 572 px, and both 864 and 944 give
    // three. A width of 0 still gives one column.
    EXPECT_EQ(AllowancesSection::columnCount(0), 1);
    EXPECT_EQ(AllowancesSection::columnCount(571), 1);
    EXPECT_EQ(AllowancesSection::columnCount(572), 2);
    EXPECT_EQ(AllowancesSection::columnCount(864), 3);
    EXPECT_EQ(AllowancesSection::columnCount(944), 3);
}

} // namespace
} // namespace tallyvane
