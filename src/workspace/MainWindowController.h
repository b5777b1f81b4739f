#pragma once

#include "domain/Clock.h"
#include "domain/OnboardingDraft.h"
#include "workspace/AccountActions.h"
#include "workspace/RefreshCoordinator.h"
#include "workspace/WindowState.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane {

class AccountEditorSession;
class AccountStore;
class Notifier;
class ProviderAccount;
class UrlOpener;
class UserSettings;

// One main window's state and operations without widgets. It owns the window state and the account actions, and uses
// the store's refresh coordinator, which every window on the store shares (one automatic refresh, one set of refreshes
// in flight, one memory of urgent notices); it runs the start-up steps, answers its own window's menu commands, and
// joins actions to state: a created account is selected, a deletion returns to the overview. The window's views read
// everything through it and hand every change back to it; it repeats the store's change signals so they need nothing
// else.
class MainWindowController : public QObject {
    Q_OBJECT

public:
    // A window alone on its store, with a refresh coordinator of its own. `notifier` may be null: no permission is
    // then asked and nothing is announced.
    MainWindowController(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, QObject *parent = nullptr);
    // A window beside others on the store, refreshing through their shared coordinator.
    MainWindowController(RefreshCoordinator &sharedRefresh, AccountStore &store, UserSettings &settings,
        std::shared_ptr<const Clock> clock, std::shared_ptr<Notifier> notifier, QObject *parent = nullptr);
    ~MainWindowController() override;

    WindowState &windowState() { return m_windowState; }
    const WindowState &windowState() const { return m_windowState; }
    AccountActions &actions() { return m_actions; }
    RefreshCoordinator &refresh() { return m_refresh; }
    const RefreshCoordinator &refresh() const { return m_refresh; }

    // Every account, oldest first (the store's live list).
    const std::vector<std::shared_ptr<ProviderAccount>> &accounts() const;
    std::shared_ptr<ProviderAccount> account(const QUuid &id) const;
    const Clock &clock() const { return *m_clock; }
    std::shared_ptr<const Clock> sharedClock() const { return m_clock; }
    // The wizard keeps its saved draft there.
    UserSettings &settings() const { return m_settings; }
    // The onboarding sheet may be closed by other means than its own buttons only once there is an account or
    // onboarding was completed before.
    bool isOnboardingDismissible() const;

    // Runs once, when the window is first shown: converts provider-page accounts, sets the automatic refresh's
    // baseline to now and starts its tick (unless another window on the store started it), asks for notification
    // permission when notices are on, and decides about onboarding (the wizard is requested on the next turn of the
    // event loop, so the window is on screen first).
    void startUp();
    bool hasStarted() const { return m_started; }

    // Account creation from the onboarding wizard. True when the account was saved, and it is then selected; on
    // false nothing of the attempt remains and `failure` gets the wizard's sentence for it.
    bool createOnboardingAccount(const OnboardingDraft &draft, QString *failure = nullptr);
    // The wizard's finish: onboarding counts as done and the wizard closes.
    void finishOnboarding();
    // The wizard closed itself without finishing.
    void dismissOnboarding();

    // The account editor's state and operations for the account with this id, or for a new account; the editor
    // opens provider pages through `urlOpener`.
    std::unique_ptr<AccountEditorSession> makeEditorSession(
        std::optional<QUuid> accountID, std::shared_ptr<UrlOpener> urlOpener);

    // Deletes the remembered delete target, else the selected account, with its secret; then shows the overview.
    void deleteSelectedAccount();
    // Deletes every sample account and shows the overview.
    void clearSampleData();
    // Refreshes the accounts of the sidebar's selection.
    void refreshSelection();
    // The menu's delete command: asks about the selected account; with no account selected it does nothing.
    void requestDeleteOfSelection();
    // The menu's add command: opens the editor for a new account, in place of any editor open in this window.
    void requestNewAccount();

signals:
    // The store's list or one account changed.
    void accountsChanged();
    void accountChanged(const QUuid &id);
    // The first-run wizard should open now: emitted once, on the event-loop turn after start-up.
    void onboardingRequested();
    void onboardingDismissed();

private:
    MainWindowController(std::unique_ptr<RefreshCoordinator> ownRefresh, RefreshCoordinator *sharedRefresh,
        AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, QObject *parent);

    AccountStore &m_store;
    UserSettings &m_settings;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Notifier> m_notifier;
    WindowState m_windowState;
    AccountActions m_actions;
    std::unique_ptr<RefreshCoordinator> m_ownRefresh;
    RefreshCoordinator &m_refresh;
    bool m_started = false;
};

} // namespace tallyvane
