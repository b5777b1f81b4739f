/*
 * Both public constructors delegate to a private one that either owns a newly made refresh
 * coordinator or binds m_refresh to one the caller supplies. startUp is the one-time start
 * sequence. The command methods read the selection or delete target from m_windowState, call
 * AccountActions or the coordinator, and move the selection only when the action succeeded.
 */
#include "workspace/MainWindowController.h"

#include "providers/ProviderContext.h"
#include "workspace/editor/AccountEditorSession.h"

#include "platform/Notifier.h"
#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QTimer>

namespace tallyvane {

// The clock and notifier are copied, not moved, because the same argument list also builds the
// coordinator from them, and argument evaluation order is unspecified.
MainWindowController::MainWindowController(AccountStore &store, UserSettings &settings,
    std::shared_ptr<const Clock> clock, std::shared_ptr<Notifier> notifier, QObject *parent)
    : MainWindowController(std::make_unique<RefreshCoordinator>(store, settings, clock, notifier), nullptr, store,
        settings, clock, notifier, parent)
{
}

// No owned coordinator is passed, so m_refresh binds to the shared one, whose lifetime stays with
// the caller.
MainWindowController::MainWindowController(RefreshCoordinator &sharedRefresh, AccountStore &store,
    UserSettings &settings, std::shared_ptr<const Clock> clock, std::shared_ptr<Notifier> notifier, QObject *parent)
    : MainWindowController(nullptr, &sharedRefresh, store, settings, std::move(clock), std::move(notifier), parent)
{
}

MainWindowController::MainWindowController(std::unique_ptr<RefreshCoordinator> ownRefresh,
    RefreshCoordinator *sharedRefresh, AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
    std::shared_ptr<Notifier> notifier, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_clock(clock)
    , m_notifier(notifier)
    // Children as well as members, so the window's object tree finds them; members go first, which unparents them.
    , m_windowState(this)
    , m_actions(store, settings, clock)
    , m_ownRefresh(std::move(ownRefresh))
    , m_refresh(sharedRefresh ? *sharedRefresh : *m_ownRefresh)
{
    // Only a coordinator made here joins this object's children; a shared one keeps its own
    // parent.
    if (m_ownRefresh)
        m_ownRefresh->setParent(this);
    connect(&m_store, &AccountStore::accountsChanged, this, &MainWindowController::accountsChanged);
    connect(&m_store, &AccountStore::accountChanged, this, &MainWindowController::accountChanged);

    // Permission is asked for again each time notices are switched on; switching them off asks nothing.
    connect(&m_settings, &UserSettings::changed, this, [this](const QString &key) {
        if (key == UserSettings::kThresholdNotificationsEnabled && m_settings.thresholdNotificationsEnabled()
            && m_notifier)
            m_notifier->requestAuthorization();
    });
}

MainWindowController::~MainWindowController() = default;

const std::vector<std::shared_ptr<ProviderAccount>> &MainWindowController::accounts() const
{
    return m_store.accounts();
}

std::shared_ptr<ProviderAccount> MainWindowController::account(const QUuid &id) const
{
    return m_store.account(id);
}

void MainWindowController::startUp()
{
    // Later calls do nothing, so migration, the tick and the onboarding decision happen once per
    // controller.
    if (m_started)
        return;
    m_started = true;
    m_actions.migrateLegacyBrowserConnections();
    m_refresh.startAutoRefresh();
    if (m_settings.thresholdNotificationsEnabled() && m_notifier)
        m_notifier->requestAuthorization();

    // If accounts exist, onboarding is marked complete even though the wizard never ran. If there
    // are none and onboarding was never completed, the wizard is deferred. If there are none but
    // it was completed, nothing happens.
    if (!m_store.accounts().empty()) {
        // Accounts added some other way mean the wizard has nothing left to do.
        m_settings.setOnboardingCompleted(true);
    } else if (!m_settings.onboardingCompleted()) {
        // This object is the context, so the queued call is dropped if the controller is destroyed
        // before the event loop runs it.
        QTimer::singleShot(0, this, [this] {
            m_windowState.setOnboardingShown(true);
            emit onboardingRequested();
        });
    }
}

bool MainWindowController::createOnboardingAccount(const OnboardingDraft &draft, QString *failure)
{
    const std::optional<QUuid> created = m_actions.createOnboardingAccount(draft, failure);
    if (!created)
        return false;
    // The selection moves only once the account is saved; on failure it stays untouched.
    m_windowState.setSelection(SidebarSelection::ofAccount(*created));
    return true;
}

bool MainWindowController::isOnboardingDismissible() const
{
    // For example, an empty store on a first run gives false, so only the sheet's buttons close
    // it.
    return !accounts().empty() || m_settings.onboardingCompleted();
}

void MainWindowController::finishOnboarding()
{
    // Completion is recorded even when no sheet is shown, because dismissOnboarding acts only on a
    // shown sheet.
    m_settings.setOnboardingCompleted(true);
    dismissOnboarding();
}

void MainWindowController::dismissOnboarding()
{
    // A second call emits nothing, so onboardingDismissed fires once per showing.
    if (!m_windowState.isOnboardingShown())
        return;
    m_windowState.setOnboardingShown(false);
    emit onboardingDismissed();
}

void MainWindowController::deleteSelectedAccount()
{
    // A remembered target wins over the selection; with no target and a provider or overview
    // selection, there is nothing to delete.
    std::optional<QUuid> target = m_windowState.deleteTargetID();
    const SidebarSelection &selection = m_windowState.selection();
    if (!target && selection.kind == SidebarSelection::Kind::account)
        target = selection.accountID;
    // If deletion fails, the target and selection stay as they were.
    if (!target || !m_actions.deleteAccount(*target))
        return;
    m_windowState.clearDeleteTarget();
    m_windowState.setSelection(SidebarSelection::overview());
}

void MainWindowController::clearSampleData()
{
    if (m_actions.clearSampleData())
        m_windowState.setSelection(SidebarSelection::overview());
}

void MainWindowController::refreshSelection()
{
    const SidebarSelection &selection = m_windowState.selection();
    switch (selection.kind) {
    case SidebarSelection::Kind::provider: {
        // Collects the provider's accounts in store order; if none match, an empty list starts
        // nothing.
        std::vector<std::shared_ptr<ProviderAccount>> matching;
        for (const auto &account : m_store.accounts()) {
            if (account->provider() == selection.provider)
                matching.push_back(account);
        }
        m_refresh.refresh(matching);
        break;
    }
    case SidebarSelection::Kind::account:
        // If the store returns null for this id, the coordinator's refresh ignores it.
        m_refresh.refresh(m_store.account(selection.accountID));
        break;
    case SidebarSelection::Kind::overview:
        m_refresh.refreshAllAccounts();
        break;
    }
}

void MainWindowController::requestDeleteOfSelection()
{
    const SidebarSelection &selection = m_windowState.selection();
    if (selection.kind == SidebarSelection::Kind::account)
        m_windowState.requestDelete(selection.accountID);
}

void MainWindowController::requestNewAccount()
{
    m_windowState.setEditorState(EditorState::forNewAccount());
}

std::unique_ptr<AccountEditorSession> MainWindowController::makeEditorSession(
    std::optional<QUuid> accountID, std::shared_ptr<UrlOpener> urlOpener)
{
    // The connection test gets a context that carries only this controller's clock.
    ProviderContext context;
    context.clock = m_clock;
    return std::make_unique<AccountEditorSession>(m_store, m_settings, m_clock, accountID, std::move(urlOpener),
        ConnectionTest::openAIConnector(std::move(context)));
}

} // namespace tallyvane
