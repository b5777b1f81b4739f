#include "domain/LocalDays.h"

#include <cmath>
#include <limits>
#include <memory>

namespace tallyvane {

namespace {

constexpr qint64 kDayMsecs = 86400000;
// What dateTimeFromInstant accepts.
constexpr double kMaxMagnitudeSeconds = 1.0e14;
constexpr size_t kSpanLimit = 16;

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

Instant fromMsecs(qint64 msecs)
{
    return static_cast<double>(msecs) / 1000.0 - kReferenceDateUnixOffset;
}

} // namespace

LocalDays::LocalDays(const QByteArray &zoneId)
    : m_zoneId(zoneId)
    , m_zone(zoneId)
{
}

LocalDays &LocalDays::current()
{
    static std::unique_ptr<LocalDays> days;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!days || days->m_zoneId != zone)
        days = std::make_unique<LocalDays>(zone);
    return *days;
}

const LocalDays::Span &LocalDays::spanAt(qint64 msecs)
{
    for (const Span &span : m_spans) {
        if (span.from <= msecs && msecs < span.to)
            return span;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    Span span;
    span.offset = qint64(m_zone.offsetFromUtc(at)) * 1000;
    const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(at);
    span.from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    span.to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    if (span.from > msecs || span.to <= msecs)
        span.from = span.to = msecs; // the zone's answers do not hold together: only this instant
    if (m_spans.size() >= kSpanLimit)
        m_spans.erase(m_spans.begin());
    m_spans.push_back(span);
    return m_spans.back();
}

Instant LocalDays::startOfDay(Instant instant)
{
    if (!std::isfinite(instant) || std::fabs(instant) > kMaxMagnitudeSeconds)
        return std::numeric_limits<double>::quiet_NaN();
    if (!m_zone.isValid())
        return startOfLocalDay(instant);
    // Rounded to milliseconds first, as the conversion through QDateTime does.
    const auto msecs = static_cast<qint64>(std::llround((instant + kReferenceDateUnixOffset) * 1000.0));
    const Span &span = spanAt(msecs);
    const qint64 localDay = floorDiv(msecs + span.offset, kDayMsecs);
    const qint64 midnight = localDay * kDayMsecs - span.offset;
    // A whole day of the same offset before midnight: that midnight exists and is the only one.
    if (span.from <= msecs && midnight - kDayMsecs >= span.from)
        return fromMsecs(midnight);
    const auto known = m_nearChange.find(localDay);
    if (known != m_nearChange.end())
        return known->second;
    // Which of two midnights a repeated hour gives is the C library's choice: asked of it, once a day.
    const Instant result = startOfLocalDay(instant);
    m_nearChange.emplace(localDay, result);
    return result;
}

} // namespace tallyvane
