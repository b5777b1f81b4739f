#pragma once

#include <QDateTime>

namespace tallyvane {

// A moment in time: exact seconds since 2001-01-01 00:00:00 UTC. This is both
// the stored and the JSON form, so it never passes through QDateTime's
// milliseconds on its way to or from disk.
using Instant = double;

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateUnixOffset = 978307200.0;

// For display and calendar work only: rounds to QDateTime's milliseconds, in the system time zone. A value that is
// not finite or beyond QDateTime's range gives an invalid QDateTime.
QDateTime dateTimeFromInstant(Instant instant);

// An invalid QDateTime gives NaN, which the JSON writer refuses, so a bad date never reaches disk as a plausible one.
Instant instantFromDateTime(const QDateTime &dateTime);

// Calendar arithmetic in the system time zone: the time of day is kept (across daylight-saving changes too) and only
// the difference is added back, so the sub-millisecond part of the instant survives.
Instant addingCalendarDays(Instant instant, int days);
Instant addingCalendarMonths(Instant instant, int months);

// Midnight (or the first valid moment) of the instant's day in the system time zone.
Instant startOfLocalDay(Instant instant);

} // namespace tallyvane
