#pragma once

#include "domain/Clock.h"
#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tallyvane {

class AccountStore;
class Notifier;
class ProviderAccount;
class UsageProvider;
class UserSettings;

// Brings accounts up to date: one fire-and-forget coroutine per account, accounts concurrently; writes each outcome
// to its account and saves the outcomes of accounts refreshed together at once, when the last of them ends (or, when
// one of them is slow, kResultSaveDelayMilliseconds after the first unsaved outcome); announces an account that turned
// urgent once per episode; and runs the 60-second tick of the automatic refresh. One per store, shared by all its
// windows. Main thread only.
class RefreshCoordinator : public QObject {
    Q_OBJECT

public:
    // Chooses the provider that serves an account when its refresh begins; tests point it at a loopback server.
    using ProviderMaker = std::function<std::unique_ptr<UsageProvider>(const std::shared_ptr<ProviderAccount> &)>;

    // The baseline of the automatic refresh before a window is first shown: far enough back that any tick is due.
    static constexpr Instant kDistantPast = -63114076800.0;
    static constexpr int kAutoRefreshTickMilliseconds = 60000;
    // The longest an outcome waits unsaved for other refreshes to end: a request that hangs until its timeout holds
    // back no one's results for longer.
    static constexpr int kResultSaveDelayMilliseconds = 2000;

    // `notifier` may be null: nothing is then announced.
    RefreshCoordinator(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, QObject *parent = nullptr);
    ~RefreshCoordinator() override;

    // By default the provider factory with the real network and this coordinator's clock.
    void setProviderMaker(ProviderMaker maker);

    void refreshAllAccounts();
    // Each of the accounts, in order.
    void refresh(const std::vector<std::shared_ptr<ProviderAccount>> &accounts);
    // Returns at once; starts the account's refresh unless one is in flight.
    void refresh(const std::shared_ptr<ProviderAccount> &account);

    const QSet<QUuid> &refreshingIDs() const { return m_refreshingIDs; }
    const QSet<QUuid> &notifiedUrgentIDs() const { return m_notifiedUrgentIDs; }

    // Sets the automatic refresh's baseline to now and starts the 60-second tick, unless the tick runs already.
    void startAutoRefresh();
    Instant lastAutoRefreshAt() const { return m_lastAutoRefreshAt; }
    void setLastAutoRefreshAt(Instant instant) { m_lastAutoRefreshAt = instant; }
    // One firing of the tick at `tickTime`: refreshes every account once the interval has passed.
    void autoRefreshTick(Instant tickTime);
    // The interval the tick uses: the stored minutes when they are one the settings offer, else the default.
    int autoRefreshMinutes() const;

signals:
    // The id entered or left refreshingIDs.
    void refreshingChanged(const QUuid &id);
    // The account's refresh ended, whatever its outcome (also when the account was deleted meanwhile).
    void refreshFinished(const QUuid &id);

private:
    QCoro::Task<> runRefresh(std::shared_ptr<ProviderAccount> account);
    void applySuccess(ProviderAccount &account, const UsageSnapshot &snapshot);
    void applyFailure(ProviderAccount &account, const std::exception_ptr &error);
    void applyUrgentNotice(ProviderAccount &account);
    void endRefresh(const QUuid &id);
    // Saves the outcomes written since the last save, if any.
    void saveResults();

    AccountStore &m_store;
    UserSettings &m_settings;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Notifier> m_notifier;
    ProviderMaker m_providerMaker;
    QTimer m_autoRefreshTimer;
    QTimer m_resultSaveTimer;
    bool m_unsavedResults = false;

    QSet<QUuid> m_refreshingIDs;
    QSet<QUuid> m_notifiedUrgentIDs;
    Instant m_lastAutoRefreshAt = kDistantPast;
};

} // namespace tallyvane
