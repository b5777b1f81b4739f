// What a loaded account reads from its store on demand (its snapshot, its trends, its history), and the life cycle
// of those values with the store: joining and leaving it, what a save writes, and what a committed save leaves.
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <algorithm>
#include <utility>

namespace tallyvane {

ProviderAccount::ProviderAccount(StoreKey, ProviderAccountValues stored, QByteArray summaryData, bool snapshotOnDisk)
    : m_values(std::move(stored))
    , m_snapshot(snapshotOnDisk ? LazyValue::onDisk() : LazyValue())
    , m_summaryData(std::move(summaryData))
    , m_historyState(LazyValue::onDisk())
    , m_trends(LazyValue::onDisk())
{
}

void ProviderAccount::joinStore(StoreKey, AccountStore &store, bool newRow)
{
    if (newRow) {
        // None of it is on disk here, whatever another store had; entries it could not bring along stay behind.
        std::erase_if(m_history, [](const HistoryEntry &entry) { return !entry.data.has_value(); });
        for (HistoryEntry &entry : m_history)
            entry.stored = false;
        m_historyState.change();
        m_historyReplaced = true;
        m_snapshot.markChanged();
        m_trends.markChanged();
    }
    m_store = &store;
}

void ProviderAccount::leaveStore(StoreKey, bool storeClosing)
{
    if (!storeClosing) {
        // Once out of the store the account can no longer read its history, its trends or its snapshot there.
        (void)readHistoryEntries();
        (void)storedTrendData();
        (void)storedSnapshotData();
    }
    m_store = nullptr;
}

ProviderAccount::PendingWrite ProviderAccount::pendingWrite(StoreKey) const
{
    // Only what changed is written: a value read and left alone is what the file holds, or what another writer has
    // put there since.
    return PendingWrite {
        m_values,
        m_snapshot.changed(),
        summaryToWrite() ? std::optional<QByteArray>(summaryData()) : std::nullopt,
        m_trends.changed() && m_trends.isRead() ? std::optional<QByteArray>(m_trendData) : std::nullopt,
        m_historyState.changed(),
        m_historyReplaced,
        m_historyState.isRead(),
        m_history,
    };
}

bool ProviderAccount::summaryToWrite() const
{
    return m_snapshot.changed() || (m_snapshot.isRead() && !SnapshotSummary::decode(m_summaryData));
}

void ProviderAccount::markSaved(StoreKey, const std::optional<QByteArray> &writtenSummary)
{
    if (writtenSummary)
        m_summaryData = *writtenSummary;
    m_snapshot.saved();
    m_trends.saved();
    if (!m_historyState.changed())
        return;
    // All of it is on disk now: read again when next needed rather than held for every refreshed account.
    m_history.clear();
    m_history.shrink_to_fit();
    m_historyState = LazyValue::onDisk();
    m_historyReplaced = false;
    // So are the trends: read again when next shown or added to.
    m_trendData = QByteArray();
    m_trends = LazyValue::onDisk();
    m_trendCache = {};
}

const ProviderAccountValues &ProviderAccount::storedValues() const
{
    storedSnapshotData();
    return m_values;
}

std::optional<ProviderAccountValues> ProviderAccount::readValues() const
{
    storedSnapshotData();
    if (!m_snapshot.isRead())
        return std::nullopt;
    return m_values;
}

const std::optional<QByteArray> &ProviderAccount::storedSnapshotData() const
{
    // A snapshot that cannot be read now (its store closed, its row gone) stays unread: a save leaves it as stored.
    if (!m_snapshot.isRead() && m_store) {
        if (std::optional<AccountStore::StoredSnapshot> stored = m_store->readSnapshot(*this)) {
            m_values.snapshotData = std::move(stored->data);
            // The summary follows the snapshot it was stored with: another writer may have changed both since the
            // load.
            m_summaryData = std::move(stored->summary);
            m_snapshotCache = {};
            m_windowsCache = {};
            m_summaryCache = {};
            m_snapshot.readSucceeded();
        } else {
            m_snapshot.readFailed();
        }
    }
    return m_values.snapshotData;
}

std::optional<QByteArray> ProviderAccount::storedTrendData() const
{
    if (!m_trends.isRead()) {
        std::optional<QByteArray> stored = m_store ? m_store->readTrendData(*this) : std::nullopt;
        if (!stored) {
            if (m_store)
                m_trends.readFailed();
            return std::nullopt;
        }
        m_trendData = std::move(*stored);
        m_trends.readSucceeded();
    }
    return m_trendData;
}

void ProviderAccount::releaseSnapshot()
{
    if (!m_store || m_store->hasChanges(*this) || !m_snapshot.release())
        return;
    m_values.snapshotData.reset();
    m_snapshotCache = {};
}

void ProviderAccount::releaseTrends()
{
    if (!m_store || !m_trends.release())
        return;
    m_trendData = QByteArray();
    m_trendCache = {};
}

} // namespace tallyvane
