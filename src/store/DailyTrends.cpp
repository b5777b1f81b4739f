#include "store/DailyTrends.h"

#include "store/PackedValues.h"

#include <QTimeZone>

#include <algorithm>
#include <compare>
#include <unordered_map>

namespace tallyvane {

namespace {

constexpr quint32 kTrendsFormat = 0x54524431; // "TRD1"
constexpr quint32 kContributionFormat = 0x50545331; // "PTS1"
// date, value, unit, two presence flags: the least one point takes.
constexpr size_t kMinimumPointSize = 2 * sizeof(double) + 3 * sizeof(quint32);

// Orders every double, NaN included, so grouping and sorting odd dates stays well defined.
bool totalOrderLess(double left, double right)
{
    return std::strong_order(left, right) < 0;
}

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

QByteArray DailyTrends::encode(const Contribution &contribution)
{
    PackedWriter writer;
    writer.put(kContributionFormat);
    putPoints(writer, contribution.usage);
    putPoints(writer, contribution.billing);
    return writer.take();
}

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
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

DailyTrends::DailyTrends()
    : m_zone(currentZone())
{
}

void DailyTrends::add(const Contribution &contribution)
{
    add(Series::usage, contribution.usage);
    add(Series::billing, contribution.billing);
}

void DailyTrends::add(Series series, const std::vector<UsagePoint> &points)
{
    if (points.empty())
        return;
    // Histories repeat the same dates from one snapshot to the next, so each date's day is looked up once.
    std::unordered_map<Instant, Instant> dayOfDate;
    std::map<Key, std::map<Instant, UsagePoint, decltype(&totalOrderLess)>> touched;
    for (const UsagePoint &point : points) {
        const Key key { static_cast<int>(series), static_cast<int>(point.unit) };
        auto found = touched.find(key);
        if (found == touched.end()) {
            found
                = touched.emplace(key, std::map<Instant, UsagePoint, decltype(&totalOrderLess)>(&totalOrderLess)).first;
            for (const Day &day : m_days[key])
                found->second.emplace(day.day, day.point);
        }
        auto [day, isNew] = dayOfDate.try_emplace(point.date, 0.0);
        if (isNew)
            day->second = startOfLocalDay(point.date);
        // A later point replaces its day's entry; of two at one instant the first met stays.
        auto [entry, inserted] = found->second.try_emplace(day->second, point);
        if (!inserted && entry->second.date < point.date)
            entry->second = point;
    }
    for (auto &[key, byDay] : touched) {
        std::vector<Day> days;
        days.reserve(byDay.size());
        for (auto &[day, point] : byDay)
            days.push_back({ day, std::move(point) });
        std::stable_sort(days.begin(), days.end(),
            [](const Day &left, const Day &right) { return totalOrderLess(left.point.date, right.point.date); });
        // Days only ever join, so a day older than the latest 90 can never show again.
        if (days.size() > static_cast<size_t>(kDayLimit))
            days.erase(days.begin(), days.end() - kDayLimit);
        m_days[key] = std::move(days);
    }
}

std::vector<UsagePoint> DailyTrends::points(Series series, UsageUnit unit) const
{
    const auto found = m_days.find({ static_cast<int>(series), static_cast<int>(unit) });
    if (found == m_days.end())
        return {};
    std::vector<UsagePoint> result;
    result.reserve(found->second.size());
    for (const Day &day : found->second)
        result.push_back(day.point);
    return result;
}

QByteArray DailyTrends::encode() const
{
    PackedWriter writer;
    writer.put(kTrendsFormat);
    writer.put(m_zone);
    writer.put(static_cast<quint32>(m_days.size()));
    for (const auto &[key, days] : m_days) {
        writer.put(static_cast<quint32>(key.first));
        writer.put(static_cast<quint32>(key.second));
        writer.put(static_cast<quint32>(days.size()));
        for (const Day &day : days) {
            writer.put(day.day);
            putPoint(writer, day.point);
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
    if (!reader.get(format) || format != kTrendsFormat || !reader.get(result.m_zone)
        || !reader.getCount(keys, 3 * sizeof(quint32)))
        return std::nullopt;
    for (quint32 index = 0; index < keys; ++index) {
        quint32 series = 0;
        quint32 unit = 0;
        quint32 count = 0;
        if (!reader.get(series) || !reader.get(unit) || series > 1 || unit >= allCases<UsageUnit>().size()
            || !reader.getCount(count, sizeof(double) + kMinimumPointSize))
            return std::nullopt;
        std::vector<Day> &days = result.m_days[{ int(series), int(unit) }];
        days.resize(count);
        for (Day &day : days) {
            if (!reader.get(day.day) || !getPoint(reader, day.point) || int(day.point.unit) != int(unit))
                return std::nullopt;
        }
    }
    if (!reader.atEnd())
        return std::nullopt;
    return result;
}

} // namespace tallyvane
