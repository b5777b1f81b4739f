// The account's history, read from its store as far as it is asked for, and the daily trends that follow it.
#include "store/ProviderAccount.h"

#include "domain/JsonCodec.h"
#include "store/AccountStore.h"
#include "store/StoredList.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

namespace tallyvane {

namespace {

// What one history entry adds to the trends: nothing when it does not decode.
QByteArray pointsOf(const QByteArray &data)
{
    return DailyTrends::encode(DailyTrends::contributionOf(data));
}

using Entries = std::vector<ProviderAccount::HistoryEntry>;

// Fills in what `missing` says an entry lacks from the rows `read` gives, matched by position; an entry whose row
// is gone gets `take` of nothing. False, with nothing filled in, when the rows could not be read.
template <typename Missing, typename Take>
bool fillIn(Entries &entries, Missing missing, const std::function<bool(Entries &)> &read, Take take)
{
    if (std::none_of(entries.begin(), entries.end(), missing))
        return true;
    Entries rows;
    if (!read(rows))
        return false;
    std::unordered_map<qint64, ProviderAccount::HistoryEntry> stored;
    for (ProviderAccount::HistoryEntry &row : rows)
        stored.emplace(row.position, std::move(row));
    for (ProviderAccount::HistoryEntry &entry : entries) {
        if (!missing(entry) || !entry.stored)
            continue;
        const auto found = stored.find(entry.position);
        take(entry, found == stored.end() ? nullptr : &found->second);
    }
    return true;
}

} // namespace

void ProviderAccount::setSnapshotHistoryData(const std::optional<QByteArray> &value)
{
    setHistoryEntries(StoredList::entriesOf(value));
}

void ProviderAccount::setHistoryEntries(const std::vector<QByteArray> &entries)
{
    // Clearing a history known to be empty changes nothing; one that cannot be read now is cleared all the same.
    if (entries.empty() && indexHistory() && m_history.empty())
        return;
    replaceHistory(entries);
    didChange(Attribute::snapshotHistoryData);
}

std::optional<QByteArray> ProviderAccount::snapshotHistoryData() const
{
    const std::optional<std::vector<QByteArray>> entries = historyEntryData();
    if (!entries || entries->empty())
        return std::nullopt;
    return StoredList::join(*entries);
}

std::optional<std::vector<QByteArray>> ProviderAccount::historyEntryData() const
{
    if (!readHistoryEntries())
        return std::nullopt;
    std::vector<QByteArray> entries;
    entries.reserve(m_history.size());
    for (const HistoryEntry &entry : m_history)
        entries.push_back(entry.data.value_or(QByteArray("", 0)));
    return entries;
}

bool ProviderAccount::indexHistory() const
{
    if (m_historyState.isRead())
        return true;
    Entries stored;
    if (!m_store || !m_store->readHistory(*this, HistoryRead::positions, stored)) {
        if (m_store)
            m_historyState.readFailed();
        return false;
    }
    // The stored entries come before those recorded since the last save; past the limit the oldest go.
    stored.insert(stored.end(), std::make_move_iterator(m_history.begin()), std::make_move_iterator(m_history.end()));
    m_history = std::move(stored);
    const auto excess = static_cast<qint64>(m_history.size()) - kHistoryLimit;
    if (excess > 0)
        m_history.erase(m_history.begin(), m_history.begin() + excess);
    m_historyState.readSucceeded();
    m_historyCache = {};
    return true;
}

bool ProviderAccount::readHistoryPoints() const
{
    return indexHistory()
        && fillIn(
            m_history, [](const HistoryEntry &entry) { return !entry.pointsRead; },
            [this](Entries &rows) { return m_store && m_store->readHistory(*this, HistoryRead::points, rows); },
            [](HistoryEntry &entry, HistoryEntry *row) {
                entry.points = row ? std::move(row->points) : QByteArray();
                entry.pointsRead = true;
            });
}

bool ProviderAccount::readHistoryEntries() const
{
    return indexHistory()
        && fillIn(
            m_history, [](const HistoryEntry &entry) { return !entry.data.has_value() || !entry.pointsRead; },
            [this](Entries &rows) { return m_store && m_store->readHistory(*this, HistoryRead::everything, rows); },
            [](HistoryEntry &entry, HistoryEntry *row) {
                if (!entry.data)
                    entry.data = row ? std::move(*row->data) : QByteArray();
                if (!entry.pointsRead)
                    entry.points = row ? std::move(row->points) : QByteArray();
                entry.pointsRead = true;
            });
}

void ProviderAccount::replaceHistory(const std::vector<QByteArray> &entries)
{
    m_history.clear();
    for (const QByteArray &element : entries) {
        HistoryEntry entry;
        entry.points = pointsOf(element);
        entry.data = element;
        m_history.push_back(std::move(entry));
    }
    m_historyState.change();
    m_historyReplaced = true;
    m_historyCache = {};
    // Every entry is in memory: the trends can always be derived.
    setTrends(deriveTrends().value_or(DailyTrends()));
}

const std::vector<UsageSnapshot> &ProviderAccount::cachedHistory() const
{
    if (!m_historyCache.valid) {
        // What memory holds when the rest cannot be read now; asked for again next time.
        const bool complete = readHistoryEntries();
        std::vector<UsageSnapshot> history;
        for (const HistoryEntry &entry : m_history) {
            if (!entry.data)
                continue;
            if (std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(*entry.data))
                history.push_back(std::move(*snapshot));
        }
        m_historyCache = { complete, std::move(history) };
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
    // Without the stored entries (the store could not hand them over) the new one is kept all the same: the save
    // puts it after the rows on disk and trims the oldest there.
    const bool known = indexHistory();
    std::optional<DailyTrends> trends = known ? trendsToContinue(m_history.size()) : std::nullopt;
    const DailyTrends::Contribution contribution = DailyTrends::contribution(snapshot);
    HistoryEntry entry;
    entry.data = std::move(bytes);
    entry.points = DailyTrends::encode(contribution);
    m_history.push_back(std::move(entry));
    const auto excess = static_cast<qint64>(m_history.size()) - kHistoryLimit;
    if (excess > 0)
        m_history.erase(m_history.begin(), m_history.begin() + excess);

    // The new entry's points join the trends and the trimmed entries' leave, in time that does not grow with the
    // history; trends that cannot go on from where they are are derived from the entries' points. Trends that
    // cannot be known now stay as stored, and are derived again once they no longer match the history.
    if (trends) {
        trends->add(contribution);
        trends->removeOldest(std::max<qint64>(excess, 0));
        setTrends(std::move(*trends));
    } else if (std::optional<DailyTrends> derived = known ? deriveTrends() : std::nullopt) {
        setTrends(std::move(*derived));
    }
    m_historyState.markChanged();
    m_historyCache = {};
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
    else if (const std::optional<QByteArray> stored = storedTrendData())
        trends = DailyTrends::decode(*stored);
    m_trendCache = {};
    // Trends of another zone, or of other entries than these, are derived again.
    if (!trends || trends->zone() != DailyTrends::currentZone()
        || trends->entryCount() != static_cast<qint64>(entryCount))
        return std::nullopt;
    return trends;
}

std::optional<DailyTrends> ProviderAccount::deriveTrends() const
{
    if (!readHistoryPoints())
        return std::nullopt;
    DailyTrends trends;
    bool complete = false;
    for (const HistoryEntry &entry : m_history) {
        std::optional<DailyTrends::Contribution> points = DailyTrends::decodeContribution(entry.points);
        if (!points && !complete) {
            // Points that cannot be read are derived from the snapshot itself.
            if (!readHistoryEntries())
                return std::nullopt;
            complete = true;
        }
        if (!points)
            points = DailyTrends::decodeContribution(pointsOf(entry.data.value_or(QByteArray())));
        trends.add(*points);
    }
    return trends;
}

const DailyTrends &ProviderAccount::cachedTrends() const
{
    if (m_trendCache.valid && m_trendCache.value->zone() != DailyTrends::currentZone())
        m_trendCache = {};
    if (m_trendCache.valid)
        return *m_trendCache.value;
    // An account has stored trends exactly when it has a history.
    const std::optional<QByteArray> stored = storedTrendData();
    std::optional<DailyTrends> trends;
    if (stored)
        trends = stored->isEmpty() ? DailyTrends() : DailyTrends::decode(*stored);
    const bool fits = trends && trends->zone() == DailyTrends::currentZone()
        && (!m_historyState.isRead() || trends->entryCount() == static_cast<qint64>(m_history.size()));
    if (!fits) {
        // Days of another time zone, or trends that cannot be read or hold other entries than the history in
        // memory: derived again, in memory only. When neither can be read now there are none to show until next time.
        std::optional<DailyTrends> derived = deriveTrends();
        if (!derived) {
            m_trendCache = { false, DailyTrends() };
            return *m_trendCache.value;
        }
        trends = std::move(derived);
    }
    // Derived in place of stored trends the store could not hand over: those are asked for again next time.
    m_trendCache = { stored.has_value(), std::move(trends) };
    return *m_trendCache.value;
}

void ProviderAccount::setTrends(DailyTrends trends)
{
    m_trendData = m_history.empty() ? QByteArray() : trends.encode();
    m_trends.change();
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
