#pragma once

#include "domain/Clock.h"
#include "domain/Instant.h"
#include "domain/OnboardingDraft.h"
#include "domain/OnboardingResetMode.h"
#include "domain/SyncStatus.h"
#include "domain/UsageSnapshot.h"
#include "domain/UsageWindow.h"
#include "workspace/SidebarSelection.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tallyvane {

class AccountStore;
class Notifier;
class ProviderAccount;
class UsageProvider;
class UsageProviderError;
class UserSettings;

// The main window's state and operations without widgets: what the sidebar selects, the pending confirmations,
// the account lifecycle actions, the refresh of accounts and the automatic refresh. The window owns one and
// forwards to it; it redraws from the change signals and from the store's own signals.
//
// Main thread only. Each refresh is one fire-and-forget coroutine per account; accounts refresh concurrently.
class Workspace : public QObject {
    Q_OBJECT

public:
    // Chooses the provider that serves an account when its refresh begins; tests point it at a loopback server.
    using ProviderMaker = std::function<std::unique_ptr<UsageProvider>(const std::shared_ptr<ProviderAccount> &)>;

    // The baseline of the automatic refresh before the window is first shown: far enough back that any tick is due.
    static constexpr Instant kDistantPast = -63114076800.0;
    static constexpr int kAutoRefreshTickMilliseconds = 60000;

    // `notifier` may be null: nothing is then announced.
    Workspace(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, QObject *parent = nullptr);
    ~Workspace() override;

    // By default the provider factory with the real network and this workspace's clock.
    void setProviderMaker(ProviderMaker maker);

    // Every account, oldest first (the store's live list).
    const std::vector<std::shared_ptr<ProviderAccount>> &accounts() const;

    const SidebarSelection &selection() const { return m_selection; }
    void setSelection(const SidebarSelection &selection);

    std::optional<QUuid> deleteTargetID() const { return m_deleteTargetID; }
    bool showDeleteConfirmation() const { return m_showDeleteConfirmation; }
    // The dialog sets it back to false when it closes; the remembered target stays.
    void setShowDeleteConfirmation(bool show);

    bool showSampleClearConfirmation() const { return m_showSampleClearConfirmation; }
    void setShowSampleClearConfirmation(bool show);

    const QSet<QUuid> &refreshingIDs() const { return m_refreshingIDs; }
    const QSet<QUuid> &notifiedUrgentIDs() const { return m_notifiedUrgentIDs; }
    Instant lastAutoRefreshAt() const { return m_lastAutoRefreshAt; }
    void setLastAutoRefreshAt(Instant instant) { m_lastAutoRefreshAt = instant; }

    // Runs once when the window is first shown: converts provider-page accounts, sets the automatic refresh's
    // baseline to now, asks for notification permission when notices are on, and starts the 60-second tick.
    void startUp();

    // Account creation from the onboarding wizard. True when the account was saved (and is then selected); on
    // false nothing of the attempt remains: no account in the store and no key.
    bool createOnboardingAccount(const OnboardingDraft &draft);
    static std::vector<UsageWindow> onboardingManualWindows(const OnboardingDraft &draft);
    static QString manualResetNote(OnboardingResetMode mode);

    // The sample workspace: three sample accounts, only when there are no accounts at all.
    void createDemoAccounts();
    // Remembers the account and asks for confirmation; nothing is deleted yet.
    void requestDelete(const QUuid &id);
    // Deletes the remembered target, else the selected account, with its secret.
    void deleteSelectedAccount();
    // Deletes every account in sample mode, with its secret.
    void clearSampleData();
    // Forgets the account's secret and connection; it stays as a manual account that needs attention.
    void logout(const std::shared_ptr<ProviderAccount> &account);
    // Provider-page accounts of earlier versions become manual accounts that need attention.
    void migrateLegacyBrowserConnections();

    void refreshAllAccounts();
    // The accounts of the sidebar's selection.
    void refreshSelection();
    // Returns at once; starts the account's refresh unless one is in flight.
    void refresh(const std::shared_ptr<ProviderAccount> &account);
    static SyncStatus status(const UsageProviderError &error);

    // One firing of the 60-second timer at `tickTime`: refreshes every account once the interval has passed.
    void autoRefreshTick(Instant tickTime);
    // The interval the tick uses: the stored minutes when they are one the settings offer, else the default.
    int autoRefreshMinutes() const;

signals:
    void selectionChanged();
    // deleteTargetID or showDeleteConfirmation changed.
    void deleteConfirmationChanged();
    void sampleClearConfirmationChanged();
    // The id entered or left refreshingIDs.
    void refreshingChanged(const QUuid &id);
    // The account's refresh ended, whatever its outcome (also when the account was deleted meanwhile).
    void refreshFinished(const QUuid &id);

private:
    QCoro::Task<> runRefresh(std::shared_ptr<ProviderAccount> account);
    void applyRefreshSuccess(ProviderAccount &account, const UsageSnapshot &snapshot);
    void applyRefreshFailure(ProviderAccount &account, const std::exception_ptr &error);
    void applyUrgentNotice(ProviderAccount &account);
    void endRefresh(const QUuid &id);
    void saveIgnoringErrors();
    void setDeleteTarget(std::optional<QUuid> id, bool showConfirmation);

    AccountStore &m_store;
    UserSettings &m_settings;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Notifier> m_notifier;
    ProviderMaker m_providerMaker;
    QTimer m_autoRefreshTimer;

    SidebarSelection m_selection;
    std::optional<QUuid> m_deleteTargetID;
    bool m_showDeleteConfirmation = false;
    bool m_showSampleClearConfirmation = false;
    QSet<QUuid> m_refreshingIDs;
    QSet<QUuid> m_notifiedUrgentIDs;
    Instant m_lastAutoRefreshAt = kDistantPast;
};

} // namespace tallyvane
