#pragma once

#include "domain/AIProvider.h"
#include "domain/AccountKind.h"
#include "domain/AgentBudget.h"
#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/SyncStatus.h"
#include "domain/UsageHealth.h"
#include "domain/UsagePoint.h"
#include "domain/UsageSnapshot.h"
#include "store/DailyTrends.h"
#include "store/LazyValue.h"
#include "store/ProviderAccountValues.h"
#include "store/SnapshotSummary.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane {

class AccountStore;

// One tracked subscription or API organization: the one persistent entity. Shared by std::shared_ptr, never copied;
// two references are equal exactly when they point at the same account. Used on the main thread only.
//
// Every write goes through a setter, which tells the store holding the account (if any) so it saves the change and
// views redraw. Decoded blobs are cached; a cached value is always what a fresh decode of the stored bytes gives,
// and a write of the bytes drops it.
//
// The history is a list of entries, one per recorded snapshot, each kept as written (an entry this version cannot
// read stays as it is). A stored account reads its history from the store only when it is asked for; recording
// appends one entry and trims the oldest. The daily trends follow the history (a recorded entry's points join them, a
// trimmed entry's leave) and are stored with the account, so reading a trend never reads the history. An account taken
// out of its store keeps its history in memory; one whose store is closed reads only what it had already read.
//
// The snapshot, the trends and the history of a loaded account are each on disk or read (LazyValue), and one the store
// could not hand over stays on disk: a save writes only what changed, and a read the store could not answer is never
// taken as an empty value.
class ProviderAccount {
public:
    // The stored attributes, in schema order.
    enum class Attribute {
        id,
        providerRaw,
        label,
        accountKindRaw,
        planName,
        detectedMetadataData,
        identityDetail,
        modelScope,
        agentScope,
        agentRosterText,
        agentBudgetsData,
        agentCount,
        renewalDate,
        connectionModeRaw,
        createdAt,
        lastRefreshAt,
        syncStatusRaw,
        syncMessage,
        snapshotData,
        snapshotHistoryData,
        sampleDataEnabled,
    };
    static constexpr int kAttributeCount = 21;

    // How many past snapshots the history keeps.
    static constexpr int kHistoryLimit = 90;
    // How many days a trend shows.
    static constexpr int kTrendDayLimit = 90;
    // A refresh older than this makes a current account stale.
    static constexpr double kStaleAfterSeconds = 21600.0;

    // The designated constructor's parameters, in attribute order, with their defaults. `provider`, `label` and
    // `accountKind` have no meaningful default: callers always set them.
    struct Parameters {
        QUuid id = QUuid::createUuid();
        AIProvider provider = AIProvider::openAI;
        QString label {};
        AccountKind accountKind = AccountKind::consumer;
        QString planName = QStringLiteral("");
        std::optional<QByteArray> detectedMetadataData {};
        QString identityDetail = QStringLiteral("");
        QString modelScope = QStringLiteral("");
        QString agentScope = QStringLiteral("");
        QString agentRosterText = QStringLiteral("");
        std::optional<QByteArray> agentBudgetsData {};
        qint64 agentCount = 0;
        std::optional<Instant> renewalDate {};
        ConnectionMode connectionMode = ConnectionMode::mock;
        // The reference date; callers set the creation time from their clock.
        Instant createdAt = 0.0;
        std::optional<Instant> lastRefreshAt {};
        SyncStatus syncStatus = SyncStatus::needsAttention;
        QString syncMessage = QStringLiteral("Not refreshed yet");
        std::optional<QByteArray> snapshotData {};
        std::optional<QByteArray> snapshotHistoryData {};
        bool sampleDataEnabled = true;
    };

    explicit ProviderAccount(const Parameters &parameters);
    // Materialises a stored record; every value comes from the store.
    explicit ProviderAccount(ProviderAccountValues stored);
    // A detached record with these attributes and these history entries, oldest first, each kept as given.
    ProviderAccount(ProviderAccountValues stored, const std::vector<QByteArray> &historyEntries);
    ~ProviderAccount();

    static std::shared_ptr<ProviderAccount> create(const Parameters &parameters);

    ProviderAccount(const ProviderAccount &) = delete;
    ProviderAccount &operator=(const ProviderAccount &) = delete;

    bool operator==(const ProviderAccount &other) const { return this == &other; }

    // Every stored attribute; a loaded account's snapshot is read from the store first if it was not yet.
    const ProviderAccountValues &storedValues() const;
    // The same, or nothing while the snapshot cannot be read from the store (so its bytes are not known).
    std::optional<ProviderAccountValues> readValues() const;

    // The stored attributes.
    QUuid id() const { return m_values.id; }
    QString providerRaw() const { return m_values.providerRaw; }
    QString label() const { return m_values.label; }
    QString accountKindRaw() const { return m_values.accountKindRaw; }
    QString planName() const { return m_values.planName; }
    std::optional<QByteArray> detectedMetadataData() const { return m_values.detectedMetadataData; }
    std::optional<QString> identityDetail() const { return m_values.identityDetail; }
    std::optional<QString> modelScope() const { return m_values.modelScope; }
    std::optional<QString> agentScope() const { return m_values.agentScope; }
    std::optional<QString> agentRosterText() const { return m_values.agentRosterText; }
    std::optional<QByteArray> agentBudgetsData() const { return m_values.agentBudgetsData; }
    std::optional<qint64> agentCount() const { return m_values.agentCount; }
    std::optional<Instant> renewalDate() const { return m_values.renewalDate; }
    QString connectionModeRaw() const { return m_values.connectionModeRaw; }
    Instant createdAt() const { return m_values.createdAt; }
    std::optional<Instant> lastRefreshAt() const { return m_values.lastRefreshAt; }
    QString syncStatusRaw() const { return m_values.syncStatusRaw; }
    QString syncMessage() const { return m_values.syncMessage; }
    std::optional<QByteArray> snapshotData() const { return storedSnapshotData(); }
    // The history as one JSON array of its entries as stored; absent when it has none.
    std::optional<QByteArray> snapshotHistoryData() const;
    bool sampleDataEnabled() const { return m_values.sampleDataEnabled; }

    void setId(const QUuid &value);
    void setProviderRaw(const QString &value);
    void setLabel(const QString &value);
    void setAccountKindRaw(const QString &value);
    void setPlanName(const QString &value);
    void setDetectedMetadataData(const std::optional<QByteArray> &value);
    void setIdentityDetail(const std::optional<QString> &value);
    void setModelScope(const std::optional<QString> &value);
    void setAgentScope(const std::optional<QString> &value);
    void setAgentRosterText(const std::optional<QString> &value);
    void setAgentBudgetsData(const std::optional<QByteArray> &value);
    void setAgentCount(std::optional<qint64> value);
    void setRenewalDate(std::optional<Instant> value);
    void setConnectionModeRaw(const QString &value);
    void setCreatedAt(Instant value);
    void setLastRefreshAt(std::optional<Instant> value);
    void setSyncStatusRaw(const QString &value);
    void setSyncMessage(const QString &value);
    void setSnapshotData(const std::optional<QByteArray> &value);
    void setSnapshotHistoryData(const std::optional<QByteArray> &value);
    void setSampleDataEnabled(bool value);

    // The history's entries as stored, oldest first, each byte for byte whether it decodes or not; nothing while they
    // cannot be read from the store.
    std::optional<std::vector<QByteArray>> historyEntryData() const;
    // Replaces the history with these entries (none clears it), each kept as given.
    void setHistoryEntries(const std::vector<QByteArray> &entries);

    // Enumeration views: a stored text that matches no case reads as openAI, consumer, mock and needsAttention; it
    // is replaced only when the view is written.
    AIProvider provider() const;
    AccountKind accountKind() const;
    ConnectionMode connectionMode() const;
    SyncStatus syncStatus() const;
    void setProvider(AIProvider value);
    void setAccountKind(AccountKind value);
    void setConnectionMode(ConnectionMode value);
    void setSyncStatus(SyncStatus value);

    // JSON blob views. An absent or undecodable blob reads as absent and its bytes stay as they are. The history and
    // the budgets are read element by element: an element that does not decode is left out of the list read and kept
    // as stored when the list is written (the budgets keep theirs after the ones written). Assigning no snapshot or
    // metadata stores the JSON text "null". A value that cannot be encoded (a non-finite amount) leaves the attribute
    // untouched and answers false.
    std::optional<UsageSnapshot> snapshot() const;
    // The current snapshot without its series (history, billingHistory and modelSummaries are empty), decoded without
    // reading them: enough for statuses, health, resets and spend, which every account on a screen needs at once.
    const std::optional<UsageSnapshot> &snapshotWithoutSeries() const;
    // What screens of every account read of the current snapshot, from the summary stored beside it (decoded from
    // the snapshot when there is none); absent when no snapshot can be read.
    const std::optional<SnapshotSummary> &snapshotSummary() const;
    std::vector<UsageSnapshot> snapshotHistory() const;
    // Lets the current snapshot's bytes and its whole decode go back to being on disk only, as they are after a load:
    // read from the store again when next needed. While the account has changes not saved yet, or has no store, they
    // stay.
    void releaseSnapshot();
    std::optional<ProviderConnectionMetadata> detectedMetadata() const;
    std::vector<AgentBudget> agentBudgets() const;
    [[nodiscard]] bool setSnapshot(const std::optional<UsageSnapshot> &value);
    [[nodiscard]] bool setDetectedMetadata(const std::optional<ProviderConnectionMetadata> &value);
    [[nodiscard]] bool setAgentBudgets(const std::vector<AgentBudget> &value);

    // Derived texts and counts.
    QString displayName() const;
    QString identityText() const;
    QString modelScopeText() const;
    QString agentScopeText() const;
    std::vector<QString> agentNames() const;
    qint64 configuredAgentCount() const;
    QString effectivePlanName() const;
    bool planNameIsDetected() const;

    // The 36-character upper-case text of the id: the key of the account's secret and notification.
    QString secretReference() const;
    // The first six hexadecimal digits of the id, upper case.
    QString shortIdentifier() const;

    // Stores the metadata and fills a blank identity and model scope from it; filled texts are never overwritten.
    // When the metadata cannot be encoded nothing changes and the answer is false.
    [[nodiscard]] bool applyDetectedMetadata(const std::optional<ProviderConnectionMetadata> &metadata);

    UsageHealth agentBudgetHealth() const;
    // The stored status aged by time: stale after six hours or once a window has reset since the last refresh.
    SyncStatus effectiveSyncStatus(Instant now) const;
    // One health value combining usage, agent budgets and the effective status.
    UsageHealth pulse(Instant now) const;

    // Appends to the history, keeping the latest 90 entries (readable or not); the others are neither read nor
    // rewritten. Leaves `snapshot` alone. When the snapshot cannot be encoded nothing changes and the answer is false.
    [[nodiscard]] bool record(const UsageSnapshot &snapshot);

    // Makes the snapshot the current one, records it in the history and stamps the refresh time. A snapshot that
    // cannot be stored changes nothing and answers false.
    [[nodiscard]] bool adoptSnapshot(const UsageSnapshot &snapshot, Instant refreshedAt);
    // The status with the sentence that explains it.
    void setSyncState(SyncStatus status, const QString &message);

    // Daily series (the latest point of each local calendar day, at most the 90 latest days) of the unit the current
    // snapshot's history starts with. Read from the stored trends, not from the history.
    std::vector<UsagePoint> trendHistory() const;
    std::vector<UsagePoint> billingTrendHistory() const;
    // Lets go of the trends read from the store (decoded and stored form) while they hold no unsaved change: they are
    // read again when next needed. An account outside a store keeps them, having nowhere to read them from.
    void releaseTrends();

    // One entry of the history. `data` is the snapshot's JSON as stored, absent while it is only on disk; `points`
    // is what the entry adds to the trends (DailyTrends::encode), empty for an entry that does not decode. `position`
    // is its row's in the file once `stored`; an entry not saved yet has none, only its place in the list.
    struct HistoryEntry {
        qint64 position = 0;
        std::optional<QByteArray> data;
        QByteArray points;
        bool stored = false;
        // False while the points are on disk only.
        bool pointsRead = true;
    };
    // What a read of the history's rows brings: their positions only, with their points, or with the snapshots too.
    enum class HistoryRead { positions, points, everything };

    // What only the store that holds the account may call.
    class StoreKey {
        friend class AccountStore;
        StoreKey() = default;
    };

    // A loaded record: its snapshot (unless `snapshotOnDisk` is false), its trends and its history stay on disk until
    // first needed; `summaryData` is the snapshot's stored summary.
    ProviderAccount(StoreKey, ProviderAccountValues stored, QByteArray summaryData, bool snapshotOnDisk);
    const AccountStore *store() const { return m_store; }
    // Joins `store`; in a row of its own (`newRow`) everything it holds is still to be written.
    void joinStore(StoreKey, AccountStore &store, bool newRow);
    // Leaves its store, taking along what it can still read there, unless the store is closing.
    void leaveStore(StoreKey, bool storeClosing);

    // What the next save writes of the account.
    struct PendingWrite {
        const ProviderAccountValues &values;
        // The snapshot; without it the stored one stays.
        bool withSnapshot = false;
        // The summary, with the snapshot or in place of a stored one that cannot be read; nothing: it stays.
        std::optional<QByteArray> summaryData;
        // Nothing: the stored trends stay.
        std::optional<QByteArray> trendData;
        bool withHistory = false;
        // Every readable history row goes and every entry is written; otherwise only the unsaved entries join.
        bool historyReplaced = false;
        // The history holds every stored entry besides the unsaved ones (it could be read).
        bool historyKnown = false;
        const std::vector<HistoryEntry> &history;
    };
    PendingWrite pendingWrite(StoreKey) const;
    // The save of `pendingWrite()` has committed: nothing of it is unsaved any more. `writtenSummary` is the summary
    // that save wrote (its `summaryData`).
    void markSaved(StoreKey, const std::optional<QByteArray> &writtenSummary);

private:
    template <typename T> struct CachedDecode {
        bool valid = false;
        std::optional<T> value;
    };

    template <typename Value, typename Field>
    void write(Attribute attribute, Field ProviderAccountValues::*field, const Value &value);
    void didChange(Attribute attribute);

    const std::optional<UsageSnapshot> &cachedSnapshot() const;
    const std::vector<UsageSnapshot> &cachedHistory() const;
    const std::optional<ProviderConnectionMetadata> &cachedMetadata() const;
    const std::vector<AgentBudget> &cachedBudgets() const;

    std::vector<UsagePoint> dailyTrend(
        std::vector<UsagePoint> UsageSnapshot::*series, DailyTrends::Series trendSeries) const;

    // Read the history's stored entries from the store, as far as asked: positions, every entry's points, or
    // everything. False when the store could not hand them over: what memory holds is then all there is to go by.
    bool indexHistory() const;
    bool readHistoryPoints() const;
    bool readHistoryEntries() const;
    void replaceHistory(const std::vector<QByteArray> &entries);
    // The trends derived from the history's entries; nothing while the history cannot be read.
    std::optional<DailyTrends> deriveTrends() const;
    // The current trends, to add to, when they hold exactly `entryCount` entries in the current zone.
    std::optional<DailyTrends> trendsToContinue(size_t entryCount);
    // The summary's stored form, worked out from the snapshot when none could be read.
    QByteArray summaryData() const;
    // Whether a save writes the summary: with a changed snapshot, or in place of a stored summary that cannot be read
    // once it is known from the snapshot.
    bool summaryToWrite() const;
    // The stored trends; nothing while they cannot be read from the store.
    std::optional<QByteArray> storedTrendData() const;
    // The current snapshot's bytes, read from the store the first time for a loaded account.
    const std::optional<QByteArray> &storedSnapshotData() const;
    const DailyTrends &cachedTrends() const;
    void setTrends(DailyTrends trends);

    // Mutable for what a loaded account reads from the store when first needed.
    mutable ProviderAccountValues m_values;
    AccountStore *m_store = nullptr;
    // The snapshot is on disk only while a loaded account has not needed it: its bytes are the row's second largest
    // value and the first screen reads the summary instead.
    mutable LazyValue m_snapshot;
    // The stored summary of the current snapshot (SnapshotSummary::encode); empty when there is none to read. Read
    // again with the snapshot, so it always follows it.
    mutable QByteArray m_summaryData;

    // The history: while it is on disk, only the entries recorded since the last save, in order; once read, the
    // stored entries too, before them. Stored entries keep their positions; new ones get theirs from the file when
    // saved. `m_historyReplaced`: every readable row on disk goes first.
    mutable std::vector<HistoryEntry> m_history;
    mutable LazyValue m_historyState;
    bool m_historyReplaced = false;
    // The stored trends (DailyTrends::encode); empty for an account without history.
    mutable QByteArray m_trendData;
    mutable LazyValue m_trends;

    mutable CachedDecode<UsageSnapshot> m_snapshotCache;
    mutable CachedDecode<UsageSnapshot> m_windowsCache;
    mutable CachedDecode<SnapshotSummary> m_summaryCache;
    mutable CachedDecode<std::vector<UsageSnapshot>> m_historyCache;
    mutable CachedDecode<DailyTrends> m_trendCache;
    mutable CachedDecode<ProviderConnectionMetadata> m_metadataCache;
    mutable CachedDecode<std::vector<AgentBudget>> m_budgetsCache;
};

} // namespace tallyvane
