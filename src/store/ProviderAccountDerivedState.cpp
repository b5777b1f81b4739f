// The account's derived state: texts and counts from its attributes, the detected metadata's fill-in, health and the
// effective status, and the operations that adopt a snapshot and set the sync state.
#include "store/ProviderAccount.h"

#include "domain/UuidText.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace tallyvane {

QString ProviderAccount::displayName() const
{
    // A label of only whitespace counts as none and falls back to the provider's own display name,
    // but a non-blank label is returned untrimmed.
    return m_values.label.trimmed().isEmpty() ? tallyvane::displayName(provider()) : m_values.label;
}

QString ProviderAccount::identityText() const
{
    return m_values.identityDetail.value_or(QString());
}

QString ProviderAccount::modelScopeText() const
{
    return m_values.modelScope.value_or(QString());
}

QString ProviderAccount::agentScopeText() const
{
    return m_values.agentScope.value_or(QString());
}

std::vector<QString> ProviderAccount::agentNames() const
{
    std::vector<QString> names;
    // Splits the comma-separated roster and drops blank pieces. For example, "a, ,b," yields the
    // two names "a" and "b", and no roster yields an empty list.
    const QStringList pieces = m_values.agentRosterText.value_or(QString()).split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        QString name = piece.trimmed();
        if (!name.isEmpty())
            names.push_back(std::move(name));
    }
    return names;
}

qint64 ProviderAccount::configuredAgentCount() const
{
    // The stored count and the roster length are compared and the larger is used, so a count of 2
    // with roster "a,b,c" gives 3.
    return std::max<qint64>(m_values.agentCount.value_or(0), static_cast<qint64>(agentNames().size()));
}

QString ProviderAccount::effectivePlanName() const
{
    const QString typed = m_values.planName.trimmed();
    if (!typed.isEmpty())
        return typed;
    const auto &metadata = cachedMetadata();
    // A typed plan name wins; otherwise the detected metadata's display name fills in, and the
    // result is empty when neither is present.
    return metadata && metadata->displayName ? *metadata->displayName : QString();
}

bool ProviderAccount::planNameIsDetected() const
{
    const auto &metadata = cachedMetadata();
    // True exactly when effectivePlanName falls back to the metadata, i.e. no plan name was typed
    // and one was detected.
    return m_values.planName.trimmed().isEmpty() && metadata && metadata->displayName.has_value();
}

QString ProviderAccount::secretReference() const
{
    return uuidText(m_values.id);
}

QString ProviderAccount::shortIdentifier() const
{
    // Takes the first six characters of the id text after its dashes are removed.
    return secretReference().remove(QLatin1Char('-')).left(6);
}

bool ProviderAccount::applyDetectedMetadata(const std::optional<ProviderConnectionMetadata> &metadata)
{
    // The metadata goes first so a value that cannot be stored changes nothing at all.
    if (!setDetectedMetadata(metadata))
        return false;
    if (!metadata)
        return true;

    // Fill-ins only touch fields that are blank, so values already entered are never overwritten
    // by detection.
    if (identityText().trimmed().isEmpty()) {
        // The connection identifier is preferred over the identity detail; a chosen candidate that
        // is empty leaves the identity blank rather than falling back to the other.
        const std::optional<QString> candidate
            = metadata->connectionIdentifier ? metadata->connectionIdentifier : metadata->identityDetail;
        if (candidate && !candidate->isEmpty())
            setIdentityDetail(candidate);
    }
    if (modelScopeText().trimmed().isEmpty() && metadata->modelScope && !metadata->modelScope->isEmpty())
        setModelScope(metadata->modelScope);
    return true;
}

UsageHealth ProviderAccount::agentBudgetHealth() const
{
    std::vector<UsageHealth> values;
    for (const AgentBudget &budget : cachedBudgets())
        values.push_back(budget.health());
    return aggregateHealth(values);
}

SyncStatus ProviderAccount::effectiveSyncStatus(Instant now) const
{
    const SyncStatus stored = syncStatus();
    // Only a stored current status is checked against time; every other stored status is reported
    // as it is.
    if (stored != SyncStatus::current)
        return stored;
    if (!m_values.lastRefreshAt)
        return SyncStatus::needsAttention;
    const Instant lastRefresh = *m_values.lastRefreshAt;

    // A window that reset after the last refresh means the numbers shown are from before the reset.
    if (const auto &current = snapshotSummary()) {
        // For example, refreshed at 10:00 with a reset at 11:00 and now 12:00: the reset lies
        // between the refresh and now, so the account is stale however short the elapsed time.
        if (const std::optional<Instant> reset = current->nextReset; reset && *reset < now && lastRefresh < *reset)
            return SyncStatus::stale;
    }
    // Otherwise staleness is purely by age since the last refresh.
    if (now - lastRefresh > kStaleAfterSeconds)
        return SyncStatus::stale;
    return SyncStatus::current;
}

UsageHealth ProviderAccount::pulse(Instant now) const
{
    const auto &current = snapshotSummary();
    // Without a snapshot summary the monitor side counts as unavailable, then is combined with the
    // agent budgets' health.
    const UsageHealth base
        = aggregateHealth({ current ? current->monitorHealth : UsageHealth::unavailable, agentBudgetHealth() });
    // Stale, partial or needsAttention states raise health to at least watch, while an urgent base
    // stays urgent.
    const UsageHealth atLeastWatch = base == UsageHealth::urgent ? UsageHealth::urgent : UsageHealth::watch;

    switch (effectiveSyncStatus(now)) {
    case SyncStatus::current:
        return base;
    case SyncStatus::stale:
    case SyncStatus::partial:
    case SyncStatus::needsAttention:
        return atLeastWatch;
    case SyncStatus::offline:
    case SyncStatus::unauthorized:
    case SyncStatus::rateLimited:
        return UsageHealth::urgent;
    case SyncStatus::unsupported:
        return UsageHealth::unavailable;
    }
    // Reached only for a status outside the listed enumerators.
    return base;
}

bool ProviderAccount::adoptSnapshot(const UsageSnapshot &snapshot, Instant refreshedAt)
{
    if (!setSnapshot(snapshot))
        return false;
    // The history encodes the same values the snapshot just did, so it cannot fail where the snapshot succeeded.
    static_cast<void>(record(snapshot));
    // The refresh time moves only after the snapshot was stored, so a failed adoption keeps the
    // old time and the status keeps ageing from the last successful refresh.
    setLastRefreshAt(refreshedAt);
    return true;
}

void ProviderAccount::setSyncState(SyncStatus status, const QString &message)
{
    // Status and message are set together so the message always describes the status just set.
    setSyncStatus(status);
    setSyncMessage(message);
}

} // namespace tallyvane
