/*
 * Tests ContentView over a MainWindowController built from the fixture's store, settings, clock
 * and notifier. Start-up work runs when the window is first shown, not when it is built: migrating
 * browser-mode accounts, asking for notification permission, writing the onboarding-completed flag
 * and stamping the automatic refresh. A deferred onboarding request reaches the window only after
 * the event loop runs. Tests add accounts first, build the view with makeView or showView, and
 * drive confirmation dialogs by object name through press(); the rest covers detail routing,
 * dashboard state, refresh timing and accessible names of focusable controls.
 */
#include "ui/shell/ContentView.h"

#include "ui/monitoring/AccountDetailView.h"

#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "support/AppFixture.h"
#include "ui/UiTestSupport.h"
#include "ui/components/ConfirmationDialog.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SidebarView.h"
#include "workspace/MainWindowController.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// 2025-03-01 12:00:00 UTC.
constexpr Instant kStart = 762523200.0;

// The fixture pins the clock, gives accounts distinct creation times and rebuilds the view with
// its own controller in each test.
class ContentViewTest : public test::AppFixture {
protected:
    ContentViewTest() { m_clock->set(kStart); }

    // The view was built from a reference to the controller, so it is reset first. Both go before
    // the fixture's store and settings, which were passed to the controller by reference.
    ~ContentViewTest() override
    {
        view.reset();
        controller.reset();
    }

    std::shared_ptr<ProviderAccount> addAccount(
        const QString &label, AIProvider provider, ConnectionMode mode = ConnectionMode::mock, bool sample = true)
    {
        // Each account is an hour older than the one before: the first is created at kStart -
        // 3600, the second at kStart - 7200.
        const Instant createdAt = kStart - 3600.0 * static_cast<double>(m_store->accounts().size() + 1);
        return AppFixture::addAccount(account(provider).label(label).mode(mode).sample(sample).createdAt(createdAt));
    }

    ContentView &makeView(std::shared_ptr<Notifier> windowNotifier = nullptr)
    {
        // A notifier passed in replaces the fixture's counting one, as the logging test does.
        controller = std::make_unique<MainWindowController>(
            *m_store, *m_settings, m_clock, windowNotifier ? std::move(windowNotifier) : m_notifier);
        view = std::make_unique<ContentView>(*controller);
        return *view;
    }

    // Building and showing in one step also starts the window up.
    ContentView &showView()
    {
        makeView().show();
        return *view;
    }

    // Delivers events already posted, which the tests need before checking a deferred onboarding
    // request or a view update.
    static void settle() { QCoreApplication::processEvents(); }

    ConfirmationDialog *dialog(const char *name) const
    {
        return view->findChild<ConfirmationDialog *>(QString::fromLatin1(name));
    }

    // Presses a button of the open dialog and lets it close.
    void press(const char *dialogName, const char *button)
    {
        ConfirmationDialog *box = dialog(dialogName);
        ASSERT_NE(box, nullptr) << dialogName;
        box->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        // processEvents alone does not run pending deleteLater calls, so they are flushed here; a
        // dialog that deletes itself on closing is then gone when dialog() looks again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    EmptyStateCard *detailCard() const { return view->findChild<EmptyStateCard *>(QStringLiteral("detailCard")); }
    // Returns null until the overview exists, so tests assert on it before use.
    OverviewView *overview() const { return view->findChild<OverviewView *>(QStringLiteral("overview")); }

    std::unique_ptr<MainWindowController> controller;
    std::unique_ptr<ContentView> view;
};

TEST_F(ContentViewTest, NothingStartsBeforeTheWindowIsShown)
{
    // A browser-mode, non-sample account would be migrated at start-up, and notifications are on,
    // so each start-up effect has something to show.
    addAccount(QStringLiteral("Legacy link"), AIProvider::anthropic, ConnectionMode::browser, false);
    m_settings->setThresholdNotificationsEnabled(true);
    // The view is built but never shown, so there is no migration, no permission request, no
    // refresh stamp and no onboarding flag.
    makeView();
    settle();
    EXPECT_FALSE(controller->hasStarted());
    EXPECT_EQ(m_store->accounts().front()->connectionMode(), ConnectionMode::browser);
    EXPECT_EQ(m_notifier->authorizationRequests(), 0);
    // kDistantPast means the automatic refresh was never stamped.
    EXPECT_EQ(controller->refresh().lastAutoRefreshAt(), RefreshCoordinator::kDistantPast);
    EXPECT_FALSE(m_settings->contains(UserSettings::kOnboardingCompleted));
}

TEST_F(ContentViewTest, StartUpMigratesFirstAndCountsMigratedAccounts)
{
    // The store's only account is a provider-page link: it is converted, and still counts as an account.
    addAccount(QStringLiteral("Legacy link"), AIProvider::anthropic, ConnectionMode::browser, true);
    m_settings->setThresholdNotificationsEnabled(true);
    makeView();
    // The spy is attached before show() so that a request made during start-up would be caught.
    QSignalSpy onboarding(controller.get(), &MainWindowController::onboardingRequested);
    view->show();

    const auto account = m_store->accounts().front();
    // Migration turns the link into a manual account that needs attention.
    EXPECT_EQ(account->connectionMode(), ConnectionMode::manual);
    EXPECT_EQ(account->syncStatus(), SyncStatus::needsAttention);
    // Start-up stamps the current time as the last automatic refresh, so the first automatic one
    // waits a full interval.
    EXPECT_EQ(controller->refresh().lastAutoRefreshAt(), kStart);
    EXPECT_EQ(m_notifier->authorizationRequests(), 1);
    // With an account present, start-up records onboarding as completed and requests none, even
    // after the event loop runs.
    EXPECT_EQ(m_settings->boolValue(UserSettings::kOnboardingCompleted), true);
    settle();
    EXPECT_EQ(onboarding.count(), 0);
    EXPECT_FALSE(controller->windowState().isOnboardingShown());

    // Shown again later: start-up does not run twice.
    view->hide();
    view->show();
    EXPECT_EQ(m_notifier->authorizationRequests(), 1);
}

// Writes each permission request into a shared log, to compare its moment with other start-up effects.
class LoggingNotifier final : public Notifier {
public:
    explicit LoggingNotifier(QStringList &log)
        : m_log(log)
    {
    }
    void requestAuthorization() override { m_log << QStringLiteral("permission"); }
    void post(const NotificationRequest &) override { m_log << QStringLiteral("post"); }

private:
    QStringList &m_log;
};

TEST_F(ContentViewTest, StartUpStepsRunInOrder)
{
    addAccount(QStringLiteral("Legacy link"), AIProvider::openAI, ConnectionMode::browser, false);
    m_settings->setThresholdNotificationsEnabled(true);
    QStringList log;
    makeView(std::make_shared<LoggingNotifier>(log));
    // Consecutive accountChanged signals collapse into one "migration" entry, so migration appears
    // once in the order however many changes it makes.
    QObject::connect(m_store.get(), &AccountStore::accountChanged, [&log] {
        if (log.isEmpty() || log.last() != QStringLiteral("migration"))
            log << QStringLiteral("migration");
    });
    // Each changed settings key is logged; the threshold setting was written before connecting, so
    // it is not in the log.
    QObject::connect(m_settings.get(), &UserSettings::changed, [&log](const QString &key) { log << key; });
    view->show();
    settle();
    // Migration precedes the permission request, which precedes writing the onboarding-completed
    // flag.
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("migration"), QStringLiteral("permission"), UserSettings::kOnboardingCompleted }));
}

// One start-up case: whether an account exists, the stored completed flag (none means never
// written), whether onboarding should be requested, and the flag expected afterwards.
struct OnboardingCase {
    const char *name;
    bool hasAccount;
    std::optional<bool> onboardingCompleted;
    bool requested;
    std::optional<bool> completedAfter;
};

class ContentViewOnboardingTest : public ContentViewTest, public ::testing::WithParamInterface<OnboardingCase> { };

TEST_P(ContentViewOnboardingTest, OnboardingOpensOnlyForAnEmptyStoreNeverOnboarded)
{
    const OnboardingCase &onboardingCase = GetParam();
    if (onboardingCase.hasAccount)
        addAccount(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    if (onboardingCase.onboardingCompleted)
        m_settings->setOnboardingCompleted(*onboardingCase.onboardingCompleted);

    makeView();
    QSignalSpy requested(controller.get(), &MainWindowController::onboardingRequested);
    view->show();
    // Never from inside the start-up itself: the window is on screen first.
    EXPECT_EQ(requested.count(), 0);
    EXPECT_FALSE(controller->windowState().isOnboardingShown());
    // Letting the event loop run delivers the deferred request, if any.
    settle();
    EXPECT_EQ(requested.count(), onboardingCase.requested ? 1 : 0);
    EXPECT_EQ(controller->windowState().isOnboardingShown(), onboardingCase.requested);
    // A requested onboarding leaves the flag as it was; in every other case the flag ends true.
    EXPECT_EQ(m_settings->boolValue(UserSettings::kOnboardingCompleted), onboardingCase.completedAfter);
}

// Onboarding is requested only for an empty store whose flag is missing or false; an existing
// account outweighs a missing or false flag.
INSTANTIATE_TEST_SUITE_P(Cases, ContentViewOnboardingTest,
    ::testing::Values(OnboardingCase { "EmptyStoreNeverOnboarded", false, std::nullopt, true, std::nullopt },
        OnboardingCase { "EmptyStoreOnboardingFalse", false, false, true, false },
        OnboardingCase { "EmptyStoreOnboardingDone", false, true, false, true },
        OnboardingCase { "AccountsNeverOnboarded", true, std::nullopt, false, true },
        OnboardingCase { "AccountsOnboardingFalse", true, false, false, true }),
    [](const ::testing::TestParamInfo<OnboardingCase> &info) { return std::string(info.param.name); });

TEST_F(ContentViewTest, FinishingOnboardingMarksItCompleted)
{
    // An empty, never-onboarded store brings up onboarding once the event loop runs.
    showView();
    settle();
    ASSERT_TRUE(controller->windowState().isOnboardingShown());
    QSignalSpy dismissed(controller.get(), &MainWindowController::onboardingDismissed);
    controller->finishOnboarding();
    EXPECT_FALSE(controller->windowState().isOnboardingShown());
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(m_settings->boolValue(UserSettings::kOnboardingCompleted), true);
}

TEST_F(ContentViewTest, FirstAutomaticRefreshComesOnlyAfterAFullInterval)
{
    const auto account = addAccount(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    // Thirty minutes is 1800 seconds, measured from the start-up stamp at kStart + 600 rather than
    // from kStart.
    m_settings->setAutoRefreshEnabled(true);
    m_settings->setAutoRefreshMinutes(30);
    m_clock->set(kStart + 600.0);
    showView();
    RefreshCoordinator &refresh = controller->refresh();

    // 29 ticks, a minute apart, and one just short of the interval: nothing.
    for (int minute = 1; minute <= 29; ++minute)
        refresh.autoRefreshTick(kStart + 600.0 + 60.0 * minute);
    refresh.autoRefreshTick(kStart + 600.0 + 1799.0);
    EXPECT_TRUE(refresh.refreshingIDs().isEmpty());
    EXPECT_EQ(refresh.lastAutoRefreshAt(), kStart + 600.0);

    QSignalSpy finished(&refresh, &RefreshCoordinator::refreshFinished);
    // A tick exactly 1800 seconds after the stamp fires, so the interval check includes equality.
    // It starts a refresh of the account and moves the stamp to the tick time.
    refresh.autoRefreshTick(kStart + 600.0 + 1800.0);
    EXPECT_TRUE(refresh.refreshingIDs().contains(account->id()));
    EXPECT_EQ(refresh.lastAutoRefreshAt(), kStart + 600.0 + 1800.0);
    // Waiting for the refresh to finish keeps it from running into teardown.
    ASSERT_TRUE(finished.wait(5000));
}

TEST_F(ContentViewTest, CommandsActOnTheWindowsOwnSelection)
{
    const auto openAI = addAccount(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const auto claude = addAccount(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    showView();
    WindowState &state = controller->windowState();
    RefreshCoordinator &refresh = controller->refresh();

    // With the overview selected, a new-account request opens the editor on the id "new".
    controller->requestNewAccount();
    ASSERT_TRUE(controller->windowState().editorState().has_value());
    EXPECT_EQ(controller->windowState().editorState()->id(), QStringLiteral("new"));

    // Overview or a provider selected: delete does nothing.
    controller->requestDeleteOfSelection();
    state.setSelection(SidebarSelection::ofProvider(AIProvider::anthropic));
    controller->requestDeleteOfSelection();
    EXPECT_FALSE(state.isDeleteConfirmationShown());
    EXPECT_EQ(dialog("deleteConfirmation"), nullptr);

    // Refresh covers the selected provider's accounts only.
    QSignalSpy finished(&refresh, &RefreshCoordinator::refreshFinished);
    controller->refreshSelection();
    // Only the anthropic account is refreshed because the anthropic provider is selected.
    EXPECT_EQ(refresh.refreshingIDs(), QSet<QUuid> { claude->id() });
    ASSERT_TRUE(finished.wait(5000));

    // Only an account selection opens the confirmation, and its target is recorded in the window
    // state.
    state.setSelection(SidebarSelection::ofAccount(openAI->id()));
    controller->requestDeleteOfSelection();
    EXPECT_EQ(state.deleteTargetID(), openAI->id());
    ConfirmationDialog *box = dialog("deleteConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), QStringLiteral("Delete this account?"));
    EXPECT_EQ(box->message(),
        QStringLiteral("Only this account's metadata, snapshot, and keychain credential will be removed."));
    EXPECT_EQ(box->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Delete Account"));
    EXPECT_EQ(box->findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));

    // Confirming removes the OpenAI account, returns the selection to the overview and closes the
    // dialog.
    press("deleteConfirmation", "confirm");
    ASSERT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_store->accounts().front(), claude);
    EXPECT_EQ(state.selection(), SidebarSelection::overview());
    EXPECT_FALSE(state.isDeleteConfirmationShown());
    EXPECT_EQ(dialog("deleteConfirmation"), nullptr);
}

TEST_F(ContentViewTest, DeleteCommandAsksForASelectedAccountThatIsAlreadyGone)
{
    const auto kept = addAccount(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    showView();
    const QUuid gone = QUuid::createUuid();
    // The selection points at an id the store never had.
    controller->windowState().setSelection(SidebarSelection::ofAccount(gone));

    // The dialog opens with the missing id as its target; the store is not consulted before
    // asking.
    controller->requestDeleteOfSelection();
    EXPECT_EQ(controller->windowState().deleteTargetID(), gone);
    ASSERT_NE(dialog("deleteConfirmation"), nullptr);
    // Confirmed, it finds nothing to delete.
    press("deleteConfirmation", "confirm");
    ASSERT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_store->accounts().front(), kept);
}

TEST_F(ContentViewTest, AddCommandTurnsAnOpenEditorIntoANewAccountEditor)
{
    const auto account = addAccount(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    showView();
    QSignalSpy changed(&controller->windowState(), &WindowState::editorStateChanged);
    // Two editor changes are expected: this one to the account, and its replacement by the
    // new-account editor.
    controller->windowState().setEditorState(EditorState::forAccount(account->id()));
    controller->requestNewAccount();
    ASSERT_TRUE(controller->windowState().editorState().has_value());
    EXPECT_EQ(controller->windowState().editorState()->id(), QStringLiteral("new"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ContentViewTest, SidebarDeleteAsksFirstAndCancelChangesNothing)
{
    const auto first = addAccount(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const auto second = addAccount(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    showView();
    controller->windowState().setSelection(SidebarSelection::ofAccount(first->id()));
    // Lets the sidebar pick up the selection before its menu is used.
    settle();

    auto *sidebar = view->findChild<SidebarView *>(QStringLiteral("sidebar"));
    ASSERT_EQ(sidebar->input().accounts.size(), 2u);
    // Action 1 of an account's context menu asks to delete that account, which becomes the target
    // even though another account is selected.
    sidebar->contextMenu(second->id())->actions().at(1)->trigger();
    EXPECT_EQ(controller->windowState().deleteTargetID(), second->id());
    press("deleteConfirmation", "cancel");
    EXPECT_EQ(m_store->accounts().size(), 2u);
    EXPECT_FALSE(controller->windowState().isDeleteConfirmationShown());
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::ofAccount(first->id()));

    // Confirmed, the other account goes and the window returns to the overview.
    sidebar->contextMenu(second->id())->actions().at(1)->trigger();
    press("deleteConfirmation", "confirm");
    EXPECT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_store->accounts().front(), first);
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::overview());
    EXPECT_EQ(sidebar->input().accounts.size(), 1u);
    EXPECT_EQ(sidebar->input().selection, SidebarSelection::overview());

    // Action 0 of the menu opens the editor on that account.
    sidebar->contextMenu(first->id())->actions().at(0)->trigger();
    EXPECT_EQ(controller->windowState().editorState(), EditorState::forAccount(first->id()));
}

TEST_F(ContentViewTest, SampleClearAsksAndRemovesOnlySampleAccounts)
{
    // Only the first account is in sample mode; the manual one is not a sample.
    addAccount(QStringLiteral("Claude · Personal"), AIProvider::anthropic, ConnectionMode::mock, true);
    const auto manual = addAccount(QStringLiteral("Gemini · Own"), AIProvider::gemini, ConnectionMode::manual, false);
    showView();
    // Setting the window-state flag is enough to put the dialog on screen.
    controller->windowState().setSampleClearConfirmationShown(true);
    ConfirmationDialog *box = dialog("sampleClearConfirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), QStringLiteral("Remove sample data?"));
    EXPECT_EQ(box->message(),
        QStringLiteral("This removes only accounts created in sample mode. Your manually configured and official API "
                       "accounts stay untouched."));
    EXPECT_EQ(box->findChild<QPushButton *>(QStringLiteral("confirm"))->text(), QStringLiteral("Clear Sample Data"));

    press("sampleClearConfirmation", "confirm");
    ASSERT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_store->accounts().front(), manual);
    EXPECT_FALSE(controller->windowState().isSampleClearConfirmationShown());
}

TEST_F(ContentViewTest, DetailShowsTheDashboardOrAnHonestCardForEachSelection)
{
    showView();
    settle();
    ASSERT_NE(overview(), nullptr);
    EXPECT_TRUE(overview()->isVisible());
    EXPECT_EQ(overview()->input().title, QStringLiteral("Overview"));
    // An empty store shows the overview's empty state, whose action opens the new-account editor.
    auto *empty = overview()->findChild<EmptyStateCard *>(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    empty->findChild<QPushButton *>(QStringLiteral("action"))->click();
    ASSERT_TRUE(controller->windowState().editorState().has_value());
    EXPECT_EQ(controller->windowState().editorState()->id(), QStringLiteral("new"));

    // An account added after show reaches the overview once events run, and the empty state hides.
    const auto account = addAccount(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    settle();
    EXPECT_EQ(overview()->input().accounts, (std::vector<std::shared_ptr<ProviderAccount>> { account }));
    EXPECT_FALSE(empty->isVisible());

    // A provider's view: the same dashboard with that provider's accounts only.
    controller->windowState().setSelection(SidebarSelection::ofProvider(AIProvider::gemini));
    settle();
    EXPECT_EQ(overview()->input().title, QStringLiteral("Google Gemini"));
    EXPECT_TRUE(overview()->input().accounts.empty());
    EXPECT_TRUE(empty->isVisible());

    // An account selection switches the detail to that account's page.
    controller->windowState().setSelection(SidebarSelection::ofAccount(account->id()));
    settle();
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::account);
    EXPECT_EQ(view->accountPage()->input().header.displayName, QStringLiteral("Grok · Labs"));

    // The account goes away elsewhere: the detail says so and offers the way back.
    m_store->remove(account);
    settle();
    auto *unavailable = view->findChild<EmptyStateCard *>(QStringLiteral("unavailableCard"));
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::unavailable);
    EXPECT_EQ(unavailable->input().title, QStringLiteral("Account unavailable"));
    EXPECT_EQ(unavailable->input().message, QStringLiteral("This account may have been removed."));
    EXPECT_EQ(unavailable->input().actionTitle, QStringLiteral("Back to Overview"));
    unavailable->findChild<QPushButton *>(QStringLiteral("action"))->click();
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::overview());
}

TEST_F(ContentViewTest, DashboardCardSelectsItsAccountAndAsksBeforeClearingSamples)
{
    const auto grok = addAccount(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    addAccount(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    showView();
    view->resize(1200, 900);
    settle();
    overview()->makeVisibleContent();
    MonitorCardSlot *slot = nullptr;
    // The slot is found by account id rather than by position.
    for (MonitorCardSlot *candidate : overview()->cardSlots()) {
        if (candidate->accountID() == grok->id())
            slot = candidate;
    }
    ASSERT_NE(slot, nullptr);
    // Clicking a card selects its account in the window state.
    slot->click();
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::ofAccount(grok->id()));

    controller->windowState().setSelection(SidebarSelection::overview());
    settle();
    // The overview's clear button only raises the confirmation flag.
    overview()->findChild<QPushButton *>(QStringLiteral("clearSampleData"))->click();
    EXPECT_TRUE(controller->windowState().isSampleClearConfirmationShown());
    EXPECT_EQ(m_store->accounts().size(), 2u) << "nothing is removed before the question is answered";
}

TEST_F(ContentViewTest, AnotherSelectionShowsTheDashboardAfresh)
{
    addAccount(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    showView();
    settle();
    // Both choices are moved away from their defaults, attention sort and card view, so a reset
    // would be visible.
    overview()->setSortMode(MonitoringSort::name);
    overview()->setViewMode(MonitoringViewMode::matrix);
    // Data updates keep the choices.
    addAccount(QStringLiteral("Grok · Two"), AIProvider::xAI);
    settle();
    EXPECT_EQ(overview()->sortMode(), MonitoringSort::name);
    EXPECT_EQ(overview()->viewMode(), MonitoringViewMode::matrix);
    // Another provider's view starts over.
    controller->windowState().setSelection(SidebarSelection::ofProvider(AIProvider::xAI));
    settle();
    EXPECT_EQ(overview()->sortMode(), MonitoringSort::attention);
    EXPECT_EQ(overview()->viewMode(), MonitoringViewMode::cards);
}

TEST_F(ContentViewTest, SwitchingNotificationsOnInSettingsAsksForPermissionEachTime)
{
    showView();
    // Each click flips the notification setting, and only switching it on asks for permission, so
    // the count rises on the first and third clicks.
    SettingsWindow settingsWindow(*m_settings, {});
    auto *toggle = settingsWindow.findChild<QCheckBox *>(QStringLiteral("notificationsToggle"));
    EXPECT_EQ(m_notifier->authorizationRequests(), 0);
    toggle->click();
    EXPECT_EQ(m_notifier->authorizationRequests(), 1);
    toggle->click();
    EXPECT_EQ(m_notifier->authorizationRequests(), 1);
    toggle->click();
    EXPECT_EQ(m_notifier->authorizationRequests(), 2);
}

// Every control a reader can reach in the window says what it is, the search field's clear button among them.
TEST_F(ContentViewTest, EveryControlOfTheOverviewAndTheAccountPageHasAName)
{
    const auto work = addAccount(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    addAccount(QStringLiteral("Claude · Home"), AIProvider::anthropic);
    m_settings->setOnboardingCompleted(true);
    ContentView &shown = showView();
    shown.resize(1100, 750);
    settle();
    // The clear button shows once there is something to clear.
    shown.findChild<SidebarView *>(QStringLiteral("sidebar"))->setSearchText(QStringLiteral("o"));
    // Both the overview and an account page are checked, since each puts different controls in the
    // focus chain.
    for (const SidebarSelection &selection :
        { SidebarSelection::overview(), SidebarSelection::ofAccount(work->id()) }) {
        controller->windowState().setSelection(selection);
        settle();
        int stops = 0;
        // Tab goes through the window's chain; each stop it reaches must say what it is.
        for (QWidget *widget = shown.nextInFocusChain(); widget != &shown; widget = widget->nextInFocusChain()) {
            // Widgets that Tab cannot reach are skipped: those without tab focus, hidden ones and
            // disabled ones.
            if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&shown) || !widget->isEnabled())
                continue;
            ++stops;
            QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(readable, nullptr);
            EXPECT_FALSE(readable->text(QAccessible::Name).isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
        // Requiring at least four stops keeps a chain that skips everything from passing
        // vacuously.
        EXPECT_GE(stops, 4);
        EXPECT_EQ(test::unnamedControls(&shown), QStringList());
        // Offenders are joined with "|" into one string, so a failure lists them all at once.
        EXPECT_EQ(test::controlsDescribedByTheirName(&shown).join(u'|').toStdString(), "");
    }
}

// Scrolled down to the cards, Tab from the sidebar lands on the overview's first control: the page scrolls to it.
TEST_F(ContentViewTest, TabIntoTheScrolledOverviewShowsTheControlItLandsOn)
{
    // Twenty-four accounts, alternating between two providers, make the overview tall enough to
    // scroll more than 1000 pixels.
    for (int index = 0; index < 24; ++index)
        addAccount(QStringLiteral("Sample %1").arg(index), index % 2 ? AIProvider::openAI : AIProvider::anthropic);
    m_settings->setOnboardingCompleted(true);
    ContentView &shown = showView();
    shown.resize(1100, 750);
    shown.activateWindow();
    // Keyboard focus moves only in an active window, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    settle();
    QScrollBar *bar = overview()->scrollArea()->verticalScrollBar();
    QTest::keyClick(overview()->scrollArea(), Qt::Key_End);
    ASSERT_GT(bar->value(), 1000);
    QWidget *landed = nullptr;
    // Focus starts in the sidebar's search field, and within six Tabs the first widget inside the
    // overview is taken.
    shown.findChild<SidebarView *>(QStringLiteral("sidebar"))->searchField()->setFocus(Qt::MouseFocusReason);
    for (int presses = 0; presses < 6 && !landed; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (overview()->isAncestorOf(QApplication::focusWidget()))
            landed = QApplication::focusWidget();
    }
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->objectName(), QStringLiteral("clearSampleData"));
    // The overview must have scrolled so that the control lies inside the viewport; a failure
    // prints its y position there.
    EXPECT_TRUE(test::shownInScrollArea(landed)) << landed->mapTo(overview()->scrollArea()->viewport(), QPoint()).y();
}

TEST_F(ContentViewTest, LayoutKeepsTheMinimumSizes)
{
    showView();
    EXPECT_EQ(view->minimumSize(), QSize(980, 650));
    EXPECT_GE(view->findChild<SidebarView *>(QStringLiteral("sidebar"))->minimumWidth(), 230);
}

} // namespace
} // namespace tallyvane
