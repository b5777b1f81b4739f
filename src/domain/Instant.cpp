/*
 * Converts Instant seconds, counted from the 2001 reference date, to and from QDateTime, and does
 * local calendar arithmetic on them. Out-of-range or non-finite input becomes an invalid QDateTime
 * going one way and NaN going the other, so every helper passes failure on rather than producing a
 * plausible date. The calendar helpers work in QDateTime in the system zone but add back only the
 * difference, keeping the instant's sub-millisecond part.
 */
#include "domain/Instant.h"

#include <cmath>
#include <limits>

namespace tallyvane {

namespace {

// Far beyond any real date, yet well inside both QDateTime's and qint64's range.
constexpr double kMaxMagnitudeSeconds = 1.0e14;

} // namespace

QDateTime dateTimeFromInstant(Instant instant)
{
    // 1e14 seconds is about three million years. Times 1000 that is 1e17 ms, which is below
    // qint64's 9.2e18, so the llround below cannot overflow.
    if (!std::isfinite(instant) || std::fabs(instant) > kMaxMagnitudeSeconds)
        return {};
    // For example, instant 0 gives (0 + 978307200) * 1000 = 978307200000 ms. llround rounds half
    // away from zero, so 0.0005 s becomes 1 ms.
    const auto msecs = static_cast<qint64>(std::llround((instant + kReferenceDateUnixOffset) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

Instant instantFromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateUnixOffset;
}

namespace {

// Moves the local calendar date and adds only the resulting difference to the exact instant.
template <typename Shift> Instant shiftedLocally(Instant instant, Shift shift)
{
    const QDateTime start = dateTimeFromInstant(instant);
    if (!start.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    const QDateTime shifted = shift(start);
    if (!shifted.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // For example, take instant 100.0004 and addDays(1). The start rounds to 100000 ms. On a day
    // with no DST change the difference is 86400000 ms, giving 86500.0004. Across a spring-forward
    // night the difference is 82800 s instead.
    return instant + static_cast<double>(shifted.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

Instant addingCalendarDays(Instant instant, int days)
{
    return shiftedLocally(instant, [days](const QDateTime &start) { return start.addDays(days); });
}

Instant addingCalendarMonths(Instant instant, int months)
{
    return shiftedLocally(instant, [months](const QDateTime &start) { return start.addMonths(months); });
}

Instant startOfLocalDay(Instant instant)
{
    const QDateTime start = dateTimeFromInstant(instant);
    if (!start.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    // If startOfDay gives an invalid QDateTime, instantFromDateTime turns it into NaN. A valid
    // result has only millisecond precision.
    return instantFromDateTime(start.date().startOfDay());
}

} // namespace tallyvane
