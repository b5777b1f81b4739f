#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

#include "domain/Instant.h"
#include "domain/UsageUnit.h"

namespace tallyvane {

struct UsageWindow;

// The one place where amounts, dates, relative times and reset countdowns become text.
// Numbers and dates go through ICU in the format locale (FormatLocale), so ties round half to even (0.125 USD reads
// "0.12 USD"); relative times are worded in the messages locale, ICU's default.
// Dates and relative times use the system time zone as Qt reads it at each call, so they agree with the day
// arithmetic of the rest of the app even after the zone changes while the app runs.
class DisplayFormatters {
public:
    DisplayFormatters() = delete;

    static QString metric(std::optional<double> amount, UsageUnit unit);
    // A count of things (accounts, agents, signals), in the same locale's digits and grouping as every amount.
    static QString count(qint64 count);
    // A plain number with this many decimals, grouped as the locale groups (a chart's value labels).
    static QString number(double amount, int fractionDigits);
    // The name of the locale numbers are shown in ("de_DE"), so numbers the user types are read the same way.
    static QString numberLocaleName();
    static QString remaining(const UsageWindow &window);
    // In the current system time zone.
    static QString dateTime(std::optional<Instant> date);
    static QString dateTime(std::optional<Instant> date, const QTimeZone &timeZone);
    // The day and month, without the year, the month named ("Mar 3") or by number ("3/3") in the format locale's own
    // order (a chart's date labels); in the current system time zone.
    static QString monthDay(Instant date, bool monthNamed);
    static QString relative(std::optional<Instant> date, Instant now);
    static QString resetCountdown(std::optional<Instant> resetAt, Instant now);

    // Formats one of each kind and drops the texts: ICU reads its locale, calendar, zone and number data on first
    // use and keeps it for every later caller, on any thread. Start-up calls this on a spare core.
    static void readLocaleData(Instant now);
};

} // namespace tallyvane
