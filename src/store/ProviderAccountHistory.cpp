// The account's history, read from its store as far as it is asked for, and the daily trends that follow it.
#include "store/ProviderAccount.h"

#include "domain/JsonCodec.h"
#include "store/AccountStore.h"
#include "store/StoredList.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

namespace tallyvane {

namespace {

// What one history entry adds to the trends: nothing when it does not decode.
QByteArray pointsOf(const QByteArray &data)
{
    const std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(data);
    return DailyTrends::encode(snapshot ? DailyTrends::contribution(*snapshot) : DailyTrends::Contribution {});
}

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

std::vector<UsageSnapshot> ProviderAccount::snapshotHistory() const
{
    return cachedHistory();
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

void ProviderAccount::releaseTrends()
{
    // Changed history means changed trends, which only a save puts on disk; an account new to its store has its
    // history marked changed too.
    if (!m_store || m_historyChanged)
        return;
    m_trendCache = {};
    m_trendData = QByteArray();
    m_trendDataRead = false;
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
