#include "store/ProviderAccount.h"

#include "domain/JsonCodec.h"
#include "domain/UuidText.h"
#include "store/AccountStore.h"
#include "store/StoredList.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

namespace tallyvane {

namespace {

const QByteArray kJsonNull = QByteArrayLiteral("null");

// JSON for a blob view: no value is the text "null"; a value that cannot be encoded is nothing.
template <typename T> std::optional<QByteArray> encodeOrNull(const std::optional<T> &value)
{
    return value ? JsonCodec::encode(*value) : kJsonNull;
}

template <typename E> E enumOr(const QString &raw, E fallback)
{
    return fromRaw<E>(raw).value_or(fallback);
}

// Decodes a blob into `cache` once; any failure, JSON null included, leaves the value absent.
template <typename T> const std::optional<T> &decodeInto(auto &cache, const std::optional<QByteArray> &bytes)
{
    if (!cache.valid) {
        cache.value = bytes ? JsonCodec::decode<T>(*bytes) : std::nullopt;
        cache.valid = true;
    }
    return cache.value;
}

// The elements of a stored list that decode, in order; an absent or malformed list has none.
template <typename T> std::vector<T> readableElements(const std::optional<QByteArray> &json)
{
    std::vector<T> values;
    if (!json)
        return values;
    for (const QByteArray &element : StoredList::split(*json).value_or(std::vector<QByteArray> {})) {
        if (std::optional<T> value = JsonCodec::decode<T>(element))
            values.push_back(std::move(*value));
    }
    return values;
}

// What one history entry adds to the trends: nothing when it does not decode.
QByteArray pointsOf(const QByteArray &data)
{
    const std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(data);
    return DailyTrends::encode(snapshot ? DailyTrends::contribution(*snapshot) : DailyTrends::Contribution {});
}

} // namespace

ProviderAccount::ProviderAccount(const Parameters &parameters)
{
    m_values.id = parameters.id;
    m_values.providerRaw = rawValue(parameters.provider);
    m_values.label = parameters.label;
    m_values.accountKindRaw = rawValue(parameters.accountKind);
    m_values.planName = parameters.planName;
    m_values.detectedMetadataData = parameters.detectedMetadataData;
    m_values.identityDetail = parameters.identityDetail;
    m_values.modelScope = parameters.modelScope;
    m_values.agentScope = parameters.agentScope;
    m_values.agentRosterText = parameters.agentRosterText;
    m_values.agentBudgetsData = parameters.agentBudgetsData;
    m_values.agentCount = parameters.agentCount;
    m_values.renewalDate = parameters.renewalDate;
    m_values.connectionModeRaw = rawValue(parameters.connectionMode);
    m_values.createdAt = parameters.createdAt;
    m_values.lastRefreshAt = parameters.lastRefreshAt;
    m_values.syncStatusRaw = rawValue(parameters.syncStatus);
    m_values.syncMessage = parameters.syncMessage;
    m_values.snapshotData = parameters.snapshotData;
    m_values.sampleDataEnabled = parameters.sampleDataEnabled;
    replaceHistory(parameters.snapshotHistoryData);
}

ProviderAccount::ProviderAccount(ProviderAccountValues stored)
    : m_values(std::move(stored))
{
}

ProviderAccount::ProviderAccount(ProviderAccountValues stored, const std::optional<QByteArray> &snapshotHistoryData)
    : m_values(std::move(stored))
{
    replaceHistory(snapshotHistoryData);
}

ProviderAccount::~ProviderAccount() = default;

std::shared_ptr<ProviderAccount> ProviderAccount::create(const Parameters &parameters)
{
    return std::make_shared<ProviderAccount>(parameters);
}

template <typename Value, typename Field>
void ProviderAccount::write(Attribute attribute, Field ProviderAccountValues::*field, const Value &value)
{
    Field &current = m_values.*field;
    if (current == value)
        return;
    current = value;
    switch (attribute) {
    case Attribute::snapshotData:
        m_snapshotCache = {};
        m_windowsCache = {};
        m_summaryCache = {};
        m_summaryData.clear();
        break;
    case Attribute::detectedMetadataData:
        m_metadataCache = {};
        break;
    case Attribute::agentBudgetsData:
        m_budgetsCache = {};
        break;
    default:
        break;
    }
    didChange(attribute);
}

void ProviderAccount::didChange(Attribute attribute)
{
    if (m_store)
        m_store->accountDidChange(*this, attribute);
}

void ProviderAccount::setId(const QUuid &value)
{
    write(Attribute::id, &ProviderAccountValues::id, value);
}

void ProviderAccount::setProviderRaw(const QString &value)
{
    write(Attribute::providerRaw, &ProviderAccountValues::providerRaw, value);
}

void ProviderAccount::setLabel(const QString &value)
{
    write(Attribute::label, &ProviderAccountValues::label, value);
}

void ProviderAccount::setAccountKindRaw(const QString &value)
{
    write(Attribute::accountKindRaw, &ProviderAccountValues::accountKindRaw, value);
}

void ProviderAccount::setPlanName(const QString &value)
{
    write(Attribute::planName, &ProviderAccountValues::planName, value);
}

void ProviderAccount::setDetectedMetadataData(const std::optional<QByteArray> &value)
{
    write(Attribute::detectedMetadataData, &ProviderAccountValues::detectedMetadataData, value);
}

void ProviderAccount::setIdentityDetail(const std::optional<QString> &value)
{
    write(Attribute::identityDetail, &ProviderAccountValues::identityDetail, value);
}

void ProviderAccount::setModelScope(const std::optional<QString> &value)
{
    write(Attribute::modelScope, &ProviderAccountValues::modelScope, value);
}

void ProviderAccount::setAgentScope(const std::optional<QString> &value)
{
    write(Attribute::agentScope, &ProviderAccountValues::agentScope, value);
}

void ProviderAccount::setAgentRosterText(const std::optional<QString> &value)
{
    write(Attribute::agentRosterText, &ProviderAccountValues::agentRosterText, value);
}

void ProviderAccount::setAgentBudgetsData(const std::optional<QByteArray> &value)
{
    write(Attribute::agentBudgetsData, &ProviderAccountValues::agentBudgetsData, value);
}

void ProviderAccount::setAgentCount(std::optional<qint64> value)
{
    write(Attribute::agentCount, &ProviderAccountValues::agentCount, value);
}

void ProviderAccount::setRenewalDate(std::optional<Instant> value)
{
    write(Attribute::renewalDate, &ProviderAccountValues::renewalDate, value);
}

void ProviderAccount::setConnectionModeRaw(const QString &value)
{
    write(Attribute::connectionModeRaw, &ProviderAccountValues::connectionModeRaw, value);
}

void ProviderAccount::setCreatedAt(Instant value)
{
    write(Attribute::createdAt, &ProviderAccountValues::createdAt, value);
}

void ProviderAccount::setLastRefreshAt(std::optional<Instant> value)
{
    write(Attribute::lastRefreshAt, &ProviderAccountValues::lastRefreshAt, value);
}

void ProviderAccount::setSyncStatusRaw(const QString &value)
{
    write(Attribute::syncStatusRaw, &ProviderAccountValues::syncStatusRaw, value);
}

void ProviderAccount::setSyncMessage(const QString &value)
{
    write(Attribute::syncMessage, &ProviderAccountValues::syncMessage, value);
}

void ProviderAccount::setSnapshotData(const std::optional<QByteArray> &value)
{
    write(Attribute::snapshotData, &ProviderAccountValues::snapshotData, value);
}

void ProviderAccount::setSnapshotHistoryData(const std::optional<QByteArray> &value)
{
    if (!value && historyIndex().empty())
        return;
    replaceHistory(value);
    didChange(Attribute::snapshotHistoryData);
}

std::optional<QByteArray> ProviderAccount::snapshotHistoryData() const
{
    const std::vector<HistoryEntry> &entries = historyEntries();
    if (entries.empty())
        return std::nullopt;
    std::vector<QByteArray> elements;
    elements.reserve(entries.size());
    for (const HistoryEntry &entry : entries)
        elements.push_back(entry.data.value_or(QByteArray()));
    return StoredList::join(elements);
}

std::vector<ProviderAccount::HistoryEntry> &ProviderAccount::historyIndex() const
{
    if (!m_historyIndexed) {
        m_history = m_store ? m_store->readHistory(*this, HistoryRead::positions, &m_highestStoredPosition)
                            : std::vector<HistoryEntry> {};
        m_historyIndexed = true;
    }
    return m_history;
}

namespace {

// Fills in what `missing` says an entry lacks from the rows `read` gives, matched by position; an entry whose row
// is gone gets `take` of nothing.
template <typename Missing, typename Take>
void fillIn(std::vector<ProviderAccount::HistoryEntry> &entries, Missing missing,
    const std::function<std::vector<ProviderAccount::HistoryEntry>()> &read, Take take)
{
    if (std::none_of(entries.begin(), entries.end(), missing))
        return;
    std::unordered_map<qint64, ProviderAccount::HistoryEntry> stored;
    for (ProviderAccount::HistoryEntry &row : read())
        stored.emplace(row.position, std::move(row));
    for (ProviderAccount::HistoryEntry &entry : entries) {
        if (!missing(entry))
            continue;
        const auto found = stored.find(entry.position);
        take(entry, found == stored.end() ? nullptr : &found->second);
    }
}

} // namespace

std::vector<ProviderAccount::HistoryEntry> &ProviderAccount::historyPoints() const
{
    std::vector<HistoryEntry> &entries = historyIndex();
    fillIn(
        entries, [](const HistoryEntry &entry) { return !entry.pointsRead; },
        [this] { return m_store ? m_store->readHistory(*this, HistoryRead::points) : std::vector<HistoryEntry> {}; },
        [](HistoryEntry &entry, HistoryEntry *row) {
            entry.points = row ? std::move(row->points) : QByteArray();
            entry.pointsRead = true;
        });
    return entries;
}

std::vector<ProviderAccount::HistoryEntry> &ProviderAccount::historyEntries() const
{
    std::vector<HistoryEntry> &entries = historyIndex();
    fillIn(
        entries, [](const HistoryEntry &entry) { return !entry.data.has_value() || !entry.pointsRead; },
        [this] {
            return m_store ? m_store->readHistory(*this, HistoryRead::everything) : std::vector<HistoryEntry> {};
        },
        [](HistoryEntry &entry, HistoryEntry *row) {
            if (!entry.data)
                entry.data = row ? std::move(*row->data) : QByteArray();
            if (!entry.pointsRead)
                entry.points = row ? std::move(row->points) : QByteArray();
            entry.pointsRead = true;
        });
    return entries;
}

void ProviderAccount::replaceHistory(const std::optional<QByteArray> &json)
{
    std::vector<QByteArray> elements;
    if (json) {
        // A history that is not a JSON array at all is kept whole, as one entry that does not decode.
        elements = StoredList::split(*json).value_or(std::vector<QByteArray> { *json });
    }
    m_history.clear();
    for (QByteArray &element : elements) {
        HistoryEntry entry;
        entry.position = qint64(m_history.size());
        entry.points = pointsOf(element);
        entry.data = std::move(element);
        m_history.push_back(std::move(entry));
    }
    m_historyIndexed = true;
    m_historyReplaced = true;
    m_historyChanged = true;
    m_historyCache = {};
    setTrends(deriveTrends());
}

void ProviderAccount::setSampleDataEnabled(bool value)
{
    write(Attribute::sampleDataEnabled, &ProviderAccountValues::sampleDataEnabled, value);
}

AIProvider ProviderAccount::provider() const
{
    return enumOr(m_values.providerRaw, AIProvider::openAI);
}

AccountKind ProviderAccount::accountKind() const
{
    return enumOr(m_values.accountKindRaw, AccountKind::consumer);
}

ConnectionMode ProviderAccount::connectionMode() const
{
    return enumOr(m_values.connectionModeRaw, ConnectionMode::mock);
}

SyncStatus ProviderAccount::syncStatus() const
{
    return enumOr(m_values.syncStatusRaw, SyncStatus::needsAttention);
}

void ProviderAccount::setProvider(AIProvider value)
{
    setProviderRaw(rawValue(value));
}

void ProviderAccount::setAccountKind(AccountKind value)
{
    setAccountKindRaw(rawValue(value));
}

void ProviderAccount::setConnectionMode(ConnectionMode value)
{
    setConnectionModeRaw(rawValue(value));
}

void ProviderAccount::setSyncStatus(SyncStatus value)
{
    setSyncStatusRaw(rawValue(value));
}

const std::optional<UsageSnapshot> &ProviderAccount::cachedSnapshot() const
{
    return decodeInto<UsageSnapshot>(m_snapshotCache, m_values.snapshotData);
}

const std::optional<UsageSnapshot> &ProviderAccount::snapshotWithoutSeries() const
{
    // A decoded whole snapshot answers as well (its series are simply not read).
    if (m_snapshotCache.valid)
        return m_snapshotCache.value;
    if (!m_windowsCache.valid) {
        const std::optional<QByteArray> &bytes = m_values.snapshotData;
        m_windowsCache.value = bytes ? JsonCodec::decodeSnapshotWithoutSeries(*bytes) : std::nullopt;
        m_windowsCache.valid = true;
    }
    return m_windowsCache.value;
}

const std::optional<SnapshotSummary> &ProviderAccount::snapshotSummary() const
{
    if (!m_summaryCache.valid) {
        std::optional<std::optional<SnapshotSummary>> stored = SnapshotSummary::decode(m_summaryData);
        if (!stored) {
            const auto &current = snapshotWithoutSeries();
            stored = current ? std::optional<SnapshotSummary>(SnapshotSummary::of(*current)) : std::nullopt;
        }
        m_summaryCache = { true, std::move(*stored) };
    }
    return m_summaryCache.value;
}

QByteArray ProviderAccount::summaryData() const
{
    return SnapshotSummary::encode(snapshotSummary());
}

const std::vector<UsageSnapshot> &ProviderAccount::cachedHistory() const
{
    if (!m_historyCache.valid) {
        std::vector<UsageSnapshot> history;
        for (const HistoryEntry &entry : historyEntries()) {
            if (std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(*entry.data))
                history.push_back(std::move(*snapshot));
        }
        m_historyCache = { true, std::move(history) };
    }
    return *m_historyCache.value;
}

const std::optional<ProviderConnectionMetadata> &ProviderAccount::cachedMetadata() const
{
    return decodeInto<ProviderConnectionMetadata>(m_metadataCache, m_values.detectedMetadataData);
}

const std::vector<AgentBudget> &ProviderAccount::cachedBudgets() const
{
    if (!m_budgetsCache.valid)
        m_budgetsCache = { true, readableElements<AgentBudget>(m_values.agentBudgetsData) };
    return *m_budgetsCache.value;
}

std::optional<UsageSnapshot> ProviderAccount::snapshot() const
{
    return cachedSnapshot();
}

std::vector<UsageSnapshot> ProviderAccount::snapshotHistory() const
{
    return cachedHistory();
}

std::optional<ProviderConnectionMetadata> ProviderAccount::detectedMetadata() const
{
    return cachedMetadata();
}

std::vector<AgentBudget> ProviderAccount::agentBudgets() const
{
    return cachedBudgets();
}

bool ProviderAccount::setSnapshot(const std::optional<UsageSnapshot> &value)
{
    const std::optional<QByteArray> bytes = encodeOrNull(value);
    if (!bytes)
        return false;
    if (bytes == m_values.snapshotData)
        return true;
    // The summary is known from the value itself; it goes in before the store hears of the change.
    const std::optional<SnapshotSummary> summary
        = value ? std::optional<SnapshotSummary>(SnapshotSummary::of(*value)) : std::nullopt;
    m_values.snapshotData = bytes;
    m_snapshotCache = {};
    m_windowsCache = {};
    m_summaryData = SnapshotSummary::encode(summary);
    m_summaryCache = { true, summary };
    didChange(Attribute::snapshotData);
    return true;
}

bool ProviderAccount::setDetectedMetadata(const std::optional<ProviderConnectionMetadata> &value)
{
    const std::optional<QByteArray> bytes = encodeOrNull(value);
    if (!bytes)
        return false;
    setDetectedMetadataData(bytes);
    return true;
}

bool ProviderAccount::setAgentBudgets(const std::vector<AgentBudget> &value)
{
    std::optional<QByteArray> bytes = JsonCodec::encode(value);
    if (!bytes)
        return false;
    // Budgets this version cannot read were written by someone else: keep them, after the ones written now.
    std::vector<QByteArray> unreadable;
    if (m_values.agentBudgetsData) {
        for (QByteArray &element : StoredList::split(*m_values.agentBudgetsData).value_or(std::vector<QByteArray> {})) {
            if (!JsonCodec::decode<AgentBudget>(element))
                unreadable.push_back(std::move(element));
        }
    }
    if (!unreadable.empty()) {
        std::vector<QByteArray> elements = StoredList::split(*bytes).value_or(std::vector<QByteArray> {});
        elements.insert(elements.end(), unreadable.begin(), unreadable.end());
        bytes = StoredList::join(elements);
    }
    setAgentBudgetsData(bytes);
    return true;
}

QString ProviderAccount::displayName() const
{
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
    return std::max<qint64>(m_values.agentCount.value_or(0), static_cast<qint64>(agentNames().size()));
}

QString ProviderAccount::effectivePlanName() const
{
    const QString typed = m_values.planName.trimmed();
    if (!typed.isEmpty())
        return typed;
    const auto &metadata = cachedMetadata();
    return metadata && metadata->displayName ? *metadata->displayName : QString();
}

bool ProviderAccount::planNameIsDetected() const
{
    const auto &metadata = cachedMetadata();
    return m_values.planName.trimmed().isEmpty() && metadata && metadata->displayName.has_value();
}

QString ProviderAccount::secretReference() const
{
    return uuidText(m_values.id);
}

QString ProviderAccount::shortIdentifier() const
{
    return secretReference().remove(QLatin1Char('-')).left(6);
}

bool ProviderAccount::applyDetectedMetadata(const std::optional<ProviderConnectionMetadata> &metadata)
{
    // The metadata goes first so a value that cannot be stored changes nothing at all.
    if (!setDetectedMetadata(metadata))
        return false;
    if (!metadata)
        return true;

    if (identityText().trimmed().isEmpty()) {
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
    if (stored != SyncStatus::current)
        return stored;
    if (!m_values.lastRefreshAt)
        return SyncStatus::needsAttention;
    const Instant lastRefresh = *m_values.lastRefreshAt;

    // A window that reset after the last refresh means the numbers shown are from before the reset.
    if (const auto &current = snapshotSummary()) {
        if (const std::optional<Instant> reset = current->nextReset; reset && *reset < now && lastRefresh < *reset)
            return SyncStatus::stale;
    }
    if (now - lastRefresh > kStaleAfterSeconds)
        return SyncStatus::stale;
    return SyncStatus::current;
}

UsageHealth ProviderAccount::pulse(Instant now) const
{
    const auto &current = snapshotSummary();
    const UsageHealth base
        = aggregateHealth({ current ? current->monitorHealth : UsageHealth::unavailable, agentBudgetHealth() });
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
    return base;
}

bool ProviderAccount::record(const UsageSnapshot &snapshot)
{
    std::optional<QByteArray> bytes = JsonCodec::encode(snapshot);
    if (!bytes)
        return false;
    std::vector<HistoryEntry> &entries = historyIndex();
    std::optional<qint64> last = m_highestStoredPosition;
    if (!entries.empty())
        last = std::max(last.value_or(entries.back().position), entries.back().position);
    if (last == std::numeric_limits<qint64>::max()) {
        // No position is left after the last one: the whole history is written again, numbered from the first free
        // position by the store.
        historyEntries();
        for (size_t index = 0; index < entries.size(); ++index) {
            entries[index].position = qint64(index);
            entries[index].stored = false;
        }
        m_historyReplaced = true;
        last = entries.empty() ? std::nullopt : std::optional<qint64>(entries.back().position);
    }
    std::optional<DailyTrends> trends = trendsToContinue(entries.size());
    const DailyTrends::Contribution contribution = DailyTrends::contribution(snapshot);
    HistoryEntry entry;
    entry.position = last ? *last + 1 : 0;
    entry.data = std::move(bytes);
    entry.points = DailyTrends::encode(contribution);
    entries.push_back(std::move(entry));
    const auto excess = static_cast<qint64>(entries.size()) - kHistoryLimit;
    if (excess > 0)
        entries.erase(entries.begin(), entries.begin() + excess);

    // The new entry's points join the trends and the trimmed entries' leave, in time that does not grow with the
    // history; trends that cannot go on from where they are are derived from the entries' points.
    if (trends) {
        trends->add(contribution);
        trends->removeOldest(excess);
    } else {
        trends = deriveTrends();
    }
    m_historyChanged = true;
    m_historyCache = {};
    setTrends(std::move(*trends));
    didChange(Attribute::snapshotHistoryData);
    return true;
}

std::optional<DailyTrends> ProviderAccount::trendsToContinue(size_t entryCount)
{
    std::optional<DailyTrends> trends;
    if (m_trendCache.valid)
        trends = std::move(m_trendCache.value);
    else if (entryCount == 0)
        trends = DailyTrends();
    else
        trends = DailyTrends::decode(storedTrendData());
    m_trendCache = {};
    // Trends of another zone, or of other entries than these, are derived again.
    if (!trends || trends->zone() != DailyTrends::currentZone()
        || trends->entryCount() != static_cast<qint64>(entryCount))
        return std::nullopt;
    return trends;
}

bool ProviderAccount::adoptSnapshot(const UsageSnapshot &snapshot, Instant refreshedAt)
{
    if (!setSnapshot(snapshot))
        return false;
    // The history encodes the same values the snapshot just did, so it cannot fail where the snapshot succeeded.
    static_cast<void>(record(snapshot));
    setLastRefreshAt(refreshedAt);
    return true;
}

void ProviderAccount::setSyncState(SyncStatus status, const QString &message)
{
    setSyncStatus(status);
    setSyncMessage(message);
}

DailyTrends ProviderAccount::deriveTrends() const
{
    DailyTrends trends;
    bool complete = false;
    for (const HistoryEntry &entry : historyPoints()) {
        std::optional<DailyTrends::Contribution> points = DailyTrends::decodeContribution(entry.points);
        if (!points && !complete) {
            // Points that cannot be read are derived from the snapshot itself.
            historyEntries();
            complete = true;
        }
        if (!points)
            points = DailyTrends::decodeContribution(pointsOf(*entry.data));
        trends.add(*points);
    }
    return trends;
}

const DailyTrends &ProviderAccount::cachedTrends() const
{
    if (m_trendCache.valid && m_trendCache.value->zone() != DailyTrends::currentZone())
        m_trendCache = {};
    if (!m_trendCache.valid) {
        // An account has stored trends exactly when it has a history.
        const QByteArray &stored = storedTrendData();
        std::optional<DailyTrends> trends = stored.isEmpty() ? DailyTrends() : DailyTrends::decode(stored);
        if (!trends || trends->zone() != DailyTrends::currentZone()) {
            // Days of another time zone, or trends that cannot be read: derived again, in memory only.
            trends = deriveTrends();
        }
        m_trendCache = { true, std::move(trends) };
    }
    return *m_trendCache.value;
}

const QByteArray &ProviderAccount::storedTrendData() const
{
    if (!m_trendDataRead) {
        m_trendData = m_store ? m_store->readTrendData(*this) : QByteArray();
        m_trendDataRead = true;
    }
    return m_trendData;
}

void ProviderAccount::setTrends(DailyTrends trends)
{
    m_trendData = m_history.empty() ? QByteArray() : trends.encode();
    m_trendDataRead = true;
    m_trendCache = { true, std::move(trends) };
}

std::vector<UsagePoint> ProviderAccount::trendHistory() const
{
    return dailyTrend(&UsageSnapshot::history, DailyTrends::Series::usage);
}

std::vector<UsagePoint> ProviderAccount::billingTrendHistory() const
{
    return dailyTrend(&UsageSnapshot::billingHistory, DailyTrends::Series::billing);
}

std::vector<UsagePoint> ProviderAccount::dailyTrend(
    std::vector<UsagePoint> UsageSnapshot::*series, DailyTrends::Series trendSeries) const
{
    const auto &current = cachedSnapshot();
    if (!current)
        return {};
    const std::vector<UsagePoint> &currentSeries = (*current).*series;
    if (currentSeries.empty())
        return {};
    std::vector<UsagePoint> days = cachedTrends().points(trendSeries, currentSeries.front().unit);
    return days.empty() ? currentSeries : days;
}

} // namespace tallyvane
