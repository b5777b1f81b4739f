/*
 * Keeps, for each series and unit, one usage point per local day drawn from a sliding window of
 * recent entries, and packs both that state and a single entry's contribution into bytes. Each
 * `add` of a contribution numbers a new entry. For each key and day the candidates form a list
 * whose dates never rise and whose entry numbers rise from front to back, so the front is the
 * latest point any kept entry shows, and `removeOldest` only trims a prefix. `points` reads the
 * fronts, `encode` and `decode` carry the whole state, and `decode` refuses bytes that break the
 * counts or ranges this state keeps.
 */
#include "store/DailyTrends.h"

#include "domain/JsonCodec.h"
#include "domain/LocalDays.h"
#include "store/PackedValues.h"

#include <algorithm>
#include <compare>
#include <iterator>

namespace tallyvane {

namespace {

// The first form kept only the point each day shows; stores of it derive the trends again.
constexpr quint32 kTrendsFormat = 0x54524432; // "TRD2"
// A tag of its own, so neither decoder accepts the other's bytes.
constexpr quint32 kContributionFormat = 0x50545331; // "PTS1"
// date, value, unit, two presence flags: the least one point takes.
constexpr size_t kMinimumPointSize = 2 * sizeof(double) + 3 * sizeof(quint32);

// Orders every double, NaN included, so grouping and sorting odd dates stays well defined.
bool totalOrderLess(double left, double right)
{
    // Follows the IEEE total order, placing -0 before +0 and NaNs at the ends, so a map keyed by a
    // NaN day can still find that key again.
    return std::strong_order(left, right) < 0;
}

// Orders the key first, then the day by total order; this is the comparator of the per-entry map
// in `add`.
bool keyDayLess(const std::pair<std::pair<int, int>, double> &left, const std::pair<std::pair<int, int>, double> &right)
{
    if (left.first != right.first)
        return left.first < right.first;
    return totalOrderLess(left.second, right.second);
}

// The field order must match `getPoint` and the sizes counted in kMinimumPointSize.
void putPoint(PackedWriter &writer, const UsagePoint &point)
{
    writer.put(point.date);
    writer.put(point.value);
    writer.put(static_cast<quint32>(point.unit));
    writer.put(point.modelName);
    writer.put(point.agentLabel);
}

bool getPoint(PackedReader &reader, UsagePoint &point)
{
    quint32 unit = 0;
    if (!reader.get(point.date) || !reader.get(point.value) || !reader.get(unit))
        return false;
    // An index past the known units counts as damage, and refusing it keeps the array access in
    // range.
    if (unit >= allCases<UsageUnit>().size())
        return false;
    point.unit = allCases<UsageUnit>()[unit];
    return reader.get(point.modelName) && reader.get(point.agentLabel);
}

void putPoints(PackedWriter &writer, const std::vector<UsagePoint> &points)
{
    writer.put(static_cast<quint32>(points.size()));
    for (const UsagePoint &point : points)
        putPoint(writer, point);
}

bool getPoints(PackedReader &reader, std::vector<UsagePoint> &points)
{
    quint32 count = 0;
    // The count is taken together with the least bytes one point takes, before the vector is
    // resized to it.
    if (!reader.getCount(count, kMinimumPointSize))
        return false;
    points.resize(count);
    for (UsagePoint &point : points) {
        if (!getPoint(reader, point))
            return false;
    }
    return true;
}

} // namespace

DailyTrends::Contribution DailyTrends::contribution(const UsageSnapshot &snapshot)
{
    return { snapshot.history, snapshot.billingHistory };
}

// Bytes that do not decode as a snapshot contribute nothing instead of failing.
DailyTrends::Contribution DailyTrends::contributionOf(const QByteArray &snapshotData)
{
    const std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(snapshotData);
    return snapshot ? contribution(*snapshot) : Contribution {};
}

QByteArray DailyTrends::encode(const Contribution &contribution)
{
    PackedWriter writer;
    writer.put(kContributionFormat);
    putPoints(writer, contribution.usage);
    putPoints(writer, contribution.billing);
    return writer.take();
}

// Any other tag, a short list or a byte left over after both lists answers nothing.
std::optional<DailyTrends::Contribution> DailyTrends::decodeContribution(const QByteArray &bytes)
{
    PackedReader reader(bytes);
    quint32 format = 0;
    Contribution result;
    if (!reader.get(format) || format != kContributionFormat || !getPoints(reader, result.usage)
        || !getPoints(reader, result.billing) || !reader.atEnd())
        return std::nullopt;
    return result;
}

QString DailyTrends::currentZone()
{
    return QString::fromUtf8(LocalDays::current().zoneId());
}

DailyTrends::DailyTrends()
    : m_zone(currentZone())
{
}

bool DailyTrends::DayOrder::operator()(double left, double right) const
{
    return totalOrderLess(left, right);
}

// Both series share one entry number, the value m_entriesAdded had before this call. The first
// contribution is entry 0, and after it m_entriesAdded and m_entryCount are both 1.
void DailyTrends::add(const Contribution &contribution)
{
    add(Series::usage, contribution.usage);
    add(Series::billing, contribution.billing);
    ++m_entriesAdded;
    ++m_entryCount;
}

void DailyTrends::add(Series series, const std::vector<UsagePoint> &points)
{
    if (points.empty())
        return;
    LocalDays &localDays = LocalDays::current();
    // This entry's latest point of each day first; of two at one instant the first met stays.
    std::map<std::pair<Key, Instant>, const UsagePoint *, decltype(&keyDayLess)> latest(&keyDayLess);
    for (const UsagePoint &point : points) {
        const Key key { static_cast<int>(series), static_cast<int>(point.unit) };
        const Instant day = localDays.startOfDay(point.date);
        auto [entry, inserted] = latest.try_emplace({ key, day }, &point);
        if (!inserted && entry->second->date < point.date)
            entry->second = &point;
    }
    const qint64 entry = m_entriesAdded;
    for (const auto &[keyDay, point] : latest) {
        // Example: entry 0 shows 10:00 for a day and entry 1 shows 09:00, giving [(0, 10:00), (1,
        // 09:00)]. The 10:00 point shows until entry 0 is removed. Had entry 1 shown 11:00, (0,
        // 10:00) would be popped, because entry 0 leaves first and 11:00 outranks it meanwhile.
        std::vector<Candidate> &candidates = m_days[keyDay.first][keyDay.second];
        // A later point shows from now on, whichever older entries leave; an equal date waits its turn.
        while (!candidates.empty() && candidates.back().point.date < point->date)
            candidates.pop_back();
        // The same point again only extends its stay to this entry instead of adding a duplicate.
        if (!candidates.empty() && candidates.back().point == *point)
            candidates.back().lastEntry = entry;
        else
            candidates.push_back({ entry, *point });
    }
}

void DailyTrends::removeOldest(qint64 count)
{
    // Clamped, so asking to remove more entries than are kept empties the window instead of
    // driving the count negative.
    count = std::min(count, m_entryCount);
    if (count <= 0)
        return;
    m_entryCount -= count;
    // Entries are numbered from 0 as they are added; the ones before this are gone.
    const qint64 firstKept = m_entriesAdded - m_entryCount;
    for (auto key = m_days.begin(); key != m_days.end();) {
        Days &days = key->second;
        for (auto day = days.begin(); day != days.end();) {
            std::vector<Candidate> &candidates = day->second;
            const auto kept = std::find_if(candidates.begin(), candidates.end(),
                [firstKept](const Candidate &candidate) { return candidate.lastEntry >= firstKept; });
            // Entry numbers rise along the list, so the candidates that are gone form a prefix.
            candidates.erase(candidates.begin(), kept);
            // Empty days and keys are erased, so `points` answers nothing for them and `==` sees
            // no leftovers.
            day = candidates.empty() ? days.erase(day) : std::next(day);
        }
        key = days.empty() ? m_days.erase(key) : std::next(key);
    }
}

std::vector<UsagePoint> DailyTrends::points(Series series, UsageUnit unit) const
{
    const auto found = m_days.find({ static_cast<int>(series), static_cast<int>(unit) });
    if (found == m_days.end())
        return {};
    std::vector<UsagePoint> result;
    result.reserve(found->second.size());
    for (const auto &[day, candidates] : found->second)
        result.push_back(candidates.front().point);
    // The sort is by each point's own date; being stable, it keeps day order for equal dates. Only
    // the latest kDayLimit points are then kept.
    std::stable_sort(result.begin(), result.end(),
        [](const UsagePoint &left, const UsagePoint &right) { return totalOrderLess(left.date, right.date); });
    if (result.size() > static_cast<size_t>(kDayLimit))
        result.erase(result.begin(), result.end() - kDayLimit);
    return result;
}

bool DailyTrends::operator==(const DailyTrends &other) const
{
    // The zone and both counters take part, so two trends showing the same points over different
    // windows compare unequal.
    return m_zone == other.m_zone && m_entriesAdded == other.m_entriesAdded && m_entryCount == other.m_entryCount
        && m_days == other.m_days;
}

// Written in order: tag, zone, counters, then for each key its series, unit and day count, and for
// each day its instant, candidate count and every candidate's entry with its point. `decode` reads
// the same order.
QByteArray DailyTrends::encode() const
{
    PackedWriter writer;
    writer.put(kTrendsFormat);
    writer.put(m_zone);
    writer.put(m_entriesAdded);
    writer.put(m_entryCount);
    writer.put(static_cast<quint32>(m_days.size()));
    for (const auto &[key, days] : m_days) {
        writer.put(static_cast<quint32>(key.first));
        writer.put(static_cast<quint32>(key.second));
        writer.put(static_cast<quint32>(days.size()));
        for (const auto &[day, candidates] : days) {
            writer.put(day);
            writer.put(static_cast<quint32>(candidates.size()));
            for (const Candidate &candidate : candidates) {
                writer.put(candidate.lastEntry);
                putPoint(writer, candidate.point);
            }
        }
    }
    return writer.take();
}

std::optional<DailyTrends> DailyTrends::decode(const QByteArray &bytes)
{
    PackedReader reader(bytes);
    quint32 format = 0;
    DailyTrends result;
    quint32 keys = 0;
    // The kept count must lie between 0 and the number of entries ever added.
    if (!reader.get(format) || format != kTrendsFormat || !reader.get(result.m_zone)
        || !reader.get(result.m_entriesAdded) || !reader.get(result.m_entryCount) || result.m_entryCount < 0
        || result.m_entryCount > result.m_entriesAdded || !reader.getCount(keys, 3 * sizeof(quint32)))
        return std::nullopt;
    // Entries numbered below this were removed, so a candidate that names one is refused.
    const qint64 firstKept = result.m_entriesAdded - result.m_entryCount;
    for (quint32 index = 0; index < keys; ++index) {
        quint32 series = 0;
        quint32 unit = 0;
        quint32 dayCount = 0;
        // A series above 1, or a unit past the known cases, is refused.
        if (!reader.get(series) || !reader.get(unit) || series > 1 || unit >= allCases<UsageUnit>().size()
            || !reader.getCount(dayCount, sizeof(double) + sizeof(quint32)))
            return std::nullopt;
        Days &days = result.m_days[{ int(series), int(unit) }];
        for (quint32 dayIndex = 0; dayIndex < dayCount; ++dayIndex) {
            Instant day = 0.0;
            quint32 count = 0;
            // A day with no candidates is refused, since `removeOldest` erases any day it empties.
            if (!reader.get(day) || !reader.getCount(count, sizeof(qint64) + kMinimumPointSize) || count == 0)
                return std::nullopt;
            std::vector<Candidate> candidates(count);
            for (Candidate &candidate : candidates) {
                // Each candidate must name a kept entry, and its point must carry the unit of its
                // key.
                if (!reader.get(candidate.lastEntry) || candidate.lastEntry < firstKept
                    || candidate.lastEntry >= result.m_entriesAdded || !getPoint(reader, candidate.point)
                    || int(candidate.point.unit) != int(unit))
                    return std::nullopt;
            }
            // A day that appears twice under one key is refused.
            if (!days.emplace(day, std::move(candidates)).second)
                return std::nullopt;
        }
    }
    // Bytes left after the last key mean the data is not what was written.
    if (!reader.atEnd())
        return std::nullopt;
    return result;
}

} // namespace tallyvane
