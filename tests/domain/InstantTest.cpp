#include <gtest/gtest.h>

#include "domain/Instant.h"
#include "domain/LocalDays.h"
#include "domain/SystemClock.h"
#include "support/FixedClock.h"

#include "support/TestEnvironment.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace tallyvane;

namespace {

Instant localInstant(int year, int month, int day, int hour, int minute)
{
    return instantFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

} // namespace

TEST(Instant, ReferenceDateIsTheStartOf2001InUtc)
{
    EXPECT_EQ(dateTimeFromInstant(0).toUTC(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(
        instantFromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())), -kReferenceDateUnixOffset);
    EXPECT_EQ(dateTimeFromInstant(0.25).toMSecsSinceEpoch(), 978307200250);
}

TEST(Instant, OutOfRangeValuesGiveInvalidDates)
{
    EXPECT_FALSE(dateTimeFromInstant(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(dateTimeFromInstant(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(dateTimeFromInstant(1.0e300).isValid());
    EXPECT_TRUE(std::isnan(instantFromDateTime(QDateTime())));
    EXPECT_TRUE(std::isnan(addingCalendarDays(std::numeric_limits<double>::quiet_NaN(), 1)));
}

TEST(Instant, CalendarDaysKeepTheTimeOfDayAndTheFraction)
{
    struct Case {
        Instant from;
        int days;
        double expectedShift;
    };
    // New York: clocks go forward on 2024-03-10 and back on 2024-11-03.
    const double fraction = 0.123456789;
    const Case cases[] = {
        { localInstant(2024, 3, 9, 12, 0) + fraction, 1, 23 * 3600.0 },
        { localInstant(2024, 11, 2, 12, 0) + fraction, 1, 25 * 3600.0 },
        { localInstant(2024, 3, 17, 9, 30) + fraction, -30, -30 * 86400.0 + 3600.0 },
        { localInstant(2024, 6, 1, 0, 0), 7, 7 * 86400.0 },
        { localInstant(2024, 6, 1, 0, 0), 0, 0 },
    };
    for (const Case &testCase : cases) {
        const Instant shifted = addingCalendarDays(testCase.from, testCase.days);
        EXPECT_EQ(shifted, testCase.from + testCase.expectedShift);
        EXPECT_EQ(dateTimeFromInstant(shifted).time(), dateTimeFromInstant(testCase.from).time());
    }
}

TEST(Instant, CalendarMonths)
{
    const Instant january31 = localInstant(2024, 1, 31, 8, 0);
    EXPECT_EQ(dateTimeFromInstant(addingCalendarMonths(january31, 1)).date(), QDate(2024, 2, 29));
    EXPECT_EQ(dateTimeFromInstant(addingCalendarMonths(january31, 1)).time(), QTime(8, 0));
}

TEST(Instant, StartOfLocalDayFollowsTheSystemTimeZone)
{
    const Instant afternoon = localInstant(2024, 3, 10, 15, 30) + 0.5;
    EXPECT_EQ(startOfLocalDay(afternoon), localInstant(2024, 3, 10, 0, 0));
    // 23:30 UTC on the 10th is still the 10th in New York but already the 11th in Berlin.
    const Instant instant = instantFromDateTime(QDateTime(QDate(2024, 3, 10), QTime(23, 30), QTimeZone::utc()));
    const Instant newYorkStart = startOfLocalDay(instant);
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    EXPECT_EQ(startOfLocalDay(instant), instantFromDateTime(QDateTime(QDate(2024, 3, 11), QTime(0, 0))));
    EXPECT_NE(startOfLocalDay(instant), newYorkStart);
}

TEST(Instant, LocalDaysGiveTheStartsOfLocalDayOfTheSystemZoneAndFollowItsChanges)
{
    // Zones with daylight-saving changes at 2:00, at midnight (Sao Paulo, Santiago: some days start at 1:00), at
    // 2:00 on a half-hour change (Lord Howe), none at all, and a day left out (Apia, 2011-12-30). A midnight that
    // happens twice is left out: which one the C library gives depends on what it was asked before.
    const char *const zones[] = { "America/New_York", "America/Sao_Paulo", "America/Santiago", "Australia/Lord_Howe",
        "Asia/Kolkata", "Pacific/Apia" };
    const Instant from = instantFromDateTime(QDateTime(QDate(2011, 1, 1), QTime(0, 0), QTimeZone::utc()));
    for (const char *zone : zones) {
        SCOPED_TRACE(zone);
        tallyvane::test::ScopedEnvironment env(zone, "en_US");
        LocalDays &days = LocalDays::current();
        EXPECT_EQ(days.zoneId(), QByteArray(zone));
        // About every hour over two years, and just before midnights, where rounding to the millisecond moves to
        // the next day.
        for (Instant instant = from; instant < from + 2 * 366 * 86400.0; instant += 3599.9997) {
            ASSERT_EQ(days.startOfDay(instant), startOfLocalDay(instant)) << instant;
            const Instant edge = startOfLocalDay(instant);
            for (const double before : { 0.0004, 0.0006 })
                ASSERT_EQ(days.startOfDay(edge - before), startOfLocalDay(edge - before)) << edge;
        }
        for (const Instant odd : { std::numeric_limits<double>::quiet_NaN(), 1.0e15 })
            EXPECT_TRUE(std::isnan(days.startOfDay(odd)));
    }
    EXPECT_EQ(LocalDays::current().zoneId(), QByteArray(tallyvane::test::kDefaultTimeZone));
}

TEST(Clock, FixedClockMovesOnlyWhenTold)
{
    FixedClock clock(100.5);
    const Clock &asClock = clock;
    EXPECT_EQ(asClock.now(), 100.5);
    clock.advance(60);
    EXPECT_EQ(asClock.now(), 160.5);
    clock.set(-1);
    EXPECT_EQ(asClock.now(), -1);
}

TEST(Clock, SystemClockTellsTheRealTime)
{
    const SystemClock clock;
    const Instant fromQt = instantFromDateTime(QDateTime::currentDateTimeUtc());
    EXPECT_NEAR(clock.now(), fromQt, 5.0);
}
