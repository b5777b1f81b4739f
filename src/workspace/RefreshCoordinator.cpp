#include "workspace/RefreshCoordinator.h"

#include "domain/ProviderConnectionMetadata.h"
#include "domain/RefreshInterval.h"
#include "platform/NotificationService.h"
#include "platform/Notifier.h"
#include "platform/UserSettings.h"
#include "providers/DateInterval.h"
#include "providers/ProviderContext.h"
#include "providers/ProviderFactory.h"
#include "providers/UsageProvider.h"
#include "providers/UsageProviderError.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

// How many calendar days back a refresh asks for.
constexpr int kRefreshRangeDays = 30;

// The detected metadata an official-API account starts from when it has none yet; merging the snapshot into it
// supplies the provider's display name and the capture time.
ProviderConnectionMetadata fallbackMetadata()
{
    ProviderConnectionMetadata metadata;
    metadata.sourceDescription = QStringLiteral("Official provider usage API");
    return metadata;
}

} // namespace

RefreshCoordinator::RefreshCoordinator(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
    std::shared_ptr<Notifier> notifier, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_notifier(std::move(notifier))
    , m_autoRefreshTimer(this)
    , m_resultSaveTimer(this)
{
    m_providerMaker = [clock = m_clock](const std::shared_ptr<ProviderAccount> &account) {
        ProviderContext context;
        context.clock = clock;
        return ProviderFactory::make(*account, context);
    };

    m_autoRefreshTimer.setObjectName(QStringLiteral("autoRefreshTimer"));
    m_autoRefreshTimer.setInterval(kAutoRefreshTickMilliseconds);
    m_autoRefreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_autoRefreshTimer, &QTimer::timeout, this, [this] { autoRefreshTick(m_clock->now()); });

    m_resultSaveTimer.setSingleShot(true);
    m_resultSaveTimer.setInterval(kResultSaveDelayMilliseconds);
    connect(&m_resultSaveTimer, &QTimer::timeout, this, &RefreshCoordinator::saveResults);
}

RefreshCoordinator::~RefreshCoordinator()
{
    // Outcomes already written to their accounts are kept, even when the app ends while others are out.
    saveResults();
}

void RefreshCoordinator::setProviderMaker(ProviderMaker maker)
{
    m_providerMaker = std::move(maker);
}

void RefreshCoordinator::refreshAllAccounts()
{
    // A copy: a refresh that completes at once must not disturb the walk.
    refresh(std::vector(m_store.accounts()));
}

void RefreshCoordinator::refresh(const std::vector<std::shared_ptr<ProviderAccount>> &accounts)
{
    for (const auto &account : accounts)
        refresh(account);
}

void RefreshCoordinator::refresh(const std::shared_ptr<ProviderAccount> &account)
{
    if (!account || m_refreshingIDs.contains(account->id()))
        return;
    m_refreshingIDs.insert(account->id());
    emit refreshingChanged(account->id());
    // Fire and forget: the coroutine frees itself when it ends.
    runRefresh(account);
}

QCoro::Task<> RefreshCoordinator::runRefresh(std::shared_ptr<ProviderAccount> account)
{
    const QUuid id = account->id();
    const QPointer<RefreshCoordinator> self(this);
    std::optional<UsageSnapshot> snapshot;
    std::exception_ptr error;
    try {
        // The provider is chosen, and the secret read, when the task begins; it must outlive the fetch. A key that
        // cannot be read ends the refresh here, with its own error.
        const std::unique_ptr<UsageProvider> provider = m_providerMaker(account);
        const Instant now = m_clock->now();
        Instant start = addingCalendarDays(now, -kRefreshRangeDays);
        if (!std::isfinite(start))
            start = now;
        snapshot = co_await provider->fetchUsage(account, DateInterval { .start = start, .end = now });
    } catch (...) {
        error = std::current_exception();
    }
    // The windows may have closed while the request was out: nothing is left to write to.
    if (!self)
        co_return;

    // The account may have been deleted meanwhile; writing to it, or saving, would bring nothing back but could
    // resurrect a removed row. Drop the result. The result belongs to the account object this task holds, never to
    // another record that happens to carry the same id.
    const auto &stored = m_store.accounts();
    if (std::find(stored.cbegin(), stored.cend(), account) != stored.cend()) {
        if (snapshot)
            applySuccess(*account, *snapshot);
        else
            applyFailure(*account, error);
        m_unsavedResults = true;
    }
    // One save for refreshes that run together: each save writes every changed account, so saving per account
    // would write the same rows over and over while the others come in.
    if (m_refreshingIDs.size() <= 1)
        saveResults();
    else if (m_unsavedResults && !m_resultSaveTimer.isActive())
        m_resultSaveTimer.start();
    endRefresh(id);
}

void RefreshCoordinator::saveResults()
{
    m_resultSaveTimer.stop();
    if (!m_unsavedResults)
        return;
    m_unsavedResults = false;
    // A failed save keeps the changes in memory for the next save; the store tells the user.
    m_store.save();
}

void RefreshCoordinator::applySuccess(ProviderAccount &account, const UsageSnapshot &snapshot)
{
    // A snapshot that cannot be stored is no success: keep the previous one and say so.
    if (!account.adoptSnapshot(snapshot, m_clock->now())) {
        applyFailure(account, nullptr);
        return;
    }
    if (snapshot.source == UsageSource::officialAPI) {
        const ProviderConnectionMetadata base = account.detectedMetadata().value_or(fallbackMetadata());
        static_cast<void>(account.applyDetectedMetadata(base.merging(snapshot, account.provider())));
    }
    if (snapshot.isPartial())
        account.setSyncState(SyncStatus::partial, QStringLiteral("Refresh completed with warnings"));
    else
        account.setSyncState(SyncStatus::current, QStringLiteral("Refresh completed"));
    applyUrgentNotice(account);
}

void RefreshCoordinator::applyFailure(ProviderAccount &account, const std::exception_ptr &error)
{
    SyncStatus syncStatus = SyncStatus::offline;
    QString message = QStringLiteral("Refresh failed; existing snapshot was kept");
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const UsageProviderError &providerError) {
            syncStatus = providerError.syncStatus();
            message = providerError.errorDescription();
        } catch (...) {
            // Network, decoding and any other error keep the defaults above.
        }
    }
    account.setSyncState(syncStatus, message);
}

void RefreshCoordinator::applyUrgentNotice(ProviderAccount &account)
{
    // One notice per urgent episode: the id stays until a successful refresh finds the account calm again.
    const bool urgent = account.pulse(m_clock->now()) == UsageHealth::urgent;
    if (!urgent) {
        m_notifiedUrgentIDs.remove(account.id());
        return;
    }
    if (!m_settings.thresholdNotificationsEnabled() || m_notifiedUrgentIDs.contains(account.id()))
        return;
    if (m_notifier)
        m_notifier->post(NotificationService::makeUrgentRequest(account.secretReference(), account.displayName()));
    m_notifiedUrgentIDs.insert(account.id());
}

void RefreshCoordinator::endRefresh(const QUuid &id)
{
    m_refreshingIDs.remove(id);
    emit refreshingChanged(id);
    emit refreshFinished(id);
}

void RefreshCoordinator::startAutoRefresh()
{
    // Every window on the store starts it when first shown; the tick that runs already keeps its baseline.
    if (m_autoRefreshTimer.isActive())
        return;
    m_lastAutoRefreshAt = m_clock->now();
    m_autoRefreshTimer.start();
}

int RefreshCoordinator::autoRefreshMinutes() const
{
    return RefreshInterval::effectiveMinutes(m_settings.autoRefreshMinutes());
}

void RefreshCoordinator::autoRefreshTick(Instant tickTime)
{
    if (!m_settings.autoRefreshEnabled())
        return;
    if (tickTime - m_lastAutoRefreshAt < autoRefreshMinutes() * 60.0)
        return;
    m_lastAutoRefreshAt = tickTime;
    refreshAllAccounts();
}

} // namespace tallyvane
