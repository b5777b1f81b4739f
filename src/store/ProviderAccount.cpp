// The account's stored values: construction, the attribute setters, and the enumeration and blob views with the
// caches of what they decode. Its derived state, its history, and the values it reads from its store on demand are
// in ProviderAccountDerivedState.cpp, ProviderAccountHistory.cpp and ProviderAccountLazyValues.cpp.
#include "store/ProviderAccount.h"

#include "domain/JsonCodec.h"
#include "store/AccountStore.h"
#include "store/StoredList.h"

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
    replaceHistory(StoredList::entriesOf(parameters.snapshotHistoryData));
}

ProviderAccount::ProviderAccount(ProviderAccountValues stored)
    : m_values(std::move(stored))
{
}

ProviderAccount::ProviderAccount(ProviderAccountValues stored, const std::vector<QByteArray> &historyEntries)
    : m_values(std::move(stored))
{
    replaceHistory(historyEntries);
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
        m_snapshot.change();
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
    // Compared with the stored bytes, so they are read first.
    storedSnapshotData();
    write(Attribute::snapshotData, &ProviderAccountValues::snapshotData, value);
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
    const std::optional<QByteArray> &bytes = storedSnapshotData();
    const std::optional<UsageSnapshot> &value = decodeInto<UsageSnapshot>(m_snapshotCache, bytes);
    // A snapshot the store could not hand over is asked for again next time.
    if (!m_snapshot.isRead()) {
        m_snapshotCache.valid = false;
    } else if (bytes && !value && !m_summaryData.isEmpty()) {
        // Stored bytes that do not decode are no snapshot, whatever summary was stored beside them; the next save
        // of the account stores that.
        m_summaryData.clear();
        m_summaryCache = { true, std::nullopt };
    }
    return value;
}

const std::optional<UsageSnapshot> &ProviderAccount::snapshotWithoutSeries() const
{
    // One verdict on a snapshot: one that does not decode whole is none here either.
    static const std::optional<UsageSnapshot> kNone;
    if (!snapshotSummary())
        return kNone;
    // A decoded whole snapshot answers as well (its series are simply not read).
    if (m_snapshotCache.valid)
        return m_snapshotCache.value;
    if (!m_windowsCache.valid) {
        const std::optional<QByteArray> &bytes = storedSnapshotData();
        m_windowsCache.value = bytes ? JsonCodec::decodeSnapshotWithoutSeries(*bytes) : std::nullopt;
        m_windowsCache.valid = m_snapshot.isRead();
    }
    return m_windowsCache.value;
}

const std::optional<SnapshotSummary> &ProviderAccount::snapshotSummary() const
{
    if (!m_summaryCache.valid) {
        std::optional<std::optional<SnapshotSummary>> stored = SnapshotSummary::decode(m_summaryData);
        bool known = true;
        if (!stored) {
            // Derived from the whole snapshot: the series must decode too, or it is none. Only the verdict is kept.
            const std::optional<QByteArray> &bytes = storedSnapshotData();
            std::optional<UsageSnapshot> decoded;
            if (!m_snapshotCache.valid && bytes)
                decoded = JsonCodec::decode<UsageSnapshot>(*bytes);
            const std::optional<UsageSnapshot> &current = m_snapshotCache.valid ? m_snapshotCache.value : decoded;
            stored = current ? std::optional<SnapshotSummary>(SnapshotSummary::of(*current)) : std::nullopt;
            known = m_snapshot.isRead();
        }
        m_summaryCache = { known, std::move(*stored) };
    }
    return m_summaryCache.value;
}

QByteArray ProviderAccount::summaryData() const
{
    return SnapshotSummary::encode(snapshotSummary());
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
    // Compared only with a snapshot already read: reading the stored one just to compare would cost every refresh a
    // read of it, and a refresh changes the account anyway.
    if (m_snapshot.isRead() && bytes == m_values.snapshotData)
        return true;
    // The summary is known from the value itself; it goes in before the store hears of the change (the encoded
    // summary is only read when the decoded one is not kept).
    const std::optional<SnapshotSummary> summary
        = value ? std::optional<SnapshotSummary>(SnapshotSummary::of(*value)) : std::nullopt;
    m_values.snapshotData = bytes;
    m_snapshot.change();
    m_snapshotCache = {};
    m_windowsCache = {};
    m_summaryData.clear();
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

} // namespace tallyvane
