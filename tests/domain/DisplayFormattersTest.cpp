/*
 * Pins the texts DisplayFormatters gives for amounts, remaining quota, dates, relative times and
 * reset countdowns, together with the tint picked for each sync status and usage health and the
 * fixed command names. Most tests run in the process's default setting, whose expected texts are
 * US English at New York time. ScopedEnvironment switches zone and locale for a block and puts
 * them back on leaving it, and the tests that use it show the formatters read locale and zone
 * again at each call. `utc` builds instants from UTC fields so each expected local text can be
 * traced by hand.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

#include "domain/CommandNames.h"
#include "domain/DisplayFormatters.h"
#include "domain/Tint.h"
#include "domain/UsageWindow.h"
#include "support/TestEnvironment.h"

using namespace tallyvane;

namespace {

// For example utc(2024, 3, 5, 14, 7) is 14:07 UTC, which New York shows as 9:07 AM (UTC−5 in early
// March) and Tokyo as 11:07 PM (UTC+9).
Instant utc(int year, int month, int day, int hour, int minute)
{
    return instantFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
}

// ICU 72 puts a narrow no-break space between the time and its day period.
const QString kNarrowSpace = QString(QChar(0x202F));

// An absent amount reads "Not available" whatever the unit.
struct MetricCase {
    std::optional<double> amount;
    UsageUnit unit;
    const char *expected;
};

} // namespace

TEST(DisplayFormatters, MetricInUSEnglish)
{
    // Dollars always get two decimals; other units get none when whole and one otherwise, so 42
    // stays "42" but 2.96 rounds to "3.0", not "3".
    const MetricCase cases[] = {
        { std::nullopt, UsageUnit::messages, "Not available" },
        { std::nullopt, UsageUnit::dollars, "Not available" },
        { std::nullopt, UsageUnit::tokens, "Not available" },
        { 84.32, UsageUnit::dollars, "84.32 USD" },
        { 5, UsageUnit::dollars, "5.00 USD" },
        { 42, UsageUnit::requests, "42 requests" },
        { 42.4, UsageUnit::requests, "42.4 requests" },
        { 2.96, UsageUnit::messages, "3.0 messages" },
        { 68240, UsageUnit::tokens, "68,240 tokens" },
        // Ties round half to even.
        { 0.125, UsageUnit::dollars, "0.12 USD" },
        { 0.375, UsageUnit::dollars, "0.38 USD" },
        { 2.45, UsageUnit::messages, "2.4 messages" },
        { 2.25, UsageUnit::credits, "2.2 credits" },
        { 0, UsageUnit::items, "0 items" },
        { 1234567.5, UsageUnit::credits, "1,234,567.5 credits" },
    };
    for (const MetricCase &c : cases) {
        EXPECT_EQ(DisplayFormatters::metric(c.amount, c.unit), QString::fromUtf8(c.expected))
            << (c.amount ? *c.amount : -1.0) << " " << rawValue(c.unit).toStdString();
    }
}

// Grouping and decimal marks follow the German locale while the unit words stay English.
TEST(DisplayFormatters, MetricFollowsTheCurrentLocale)
{
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    EXPECT_EQ(DisplayFormatters::metric(68240, UsageUnit::tokens), QStringLiteral("68.240 tokens"));
    EXPECT_EQ(DisplayFormatters::metric(84.32, UsageUnit::dollars), QStringLiteral("84,32 USD"));
    EXPECT_EQ(DisplayFormatters::metric(2.45, UsageUnit::messages), QStringLiteral("2,4 messages"));
}

// Even in a locale whose own format has no grouping, thousands are grouped; remaining() goes the
// same way, since 150000 − 81660 = 68340.
TEST(DisplayFormatters, MetricKeepsGroupingInTheCLocale)
{
    // ICU reads LANG=C.UTF-8 (and C, POSIX) as en_US_POSIX, whose own format has no grouping.
    for (const char *locale : { "en_US_POSIX", "C" }) {
        tallyvane::test::ScopedEnvironment env("America/New_York", locale);
        EXPECT_EQ(DisplayFormatters::metric(68340, UsageUnit::tokens), QStringLiteral("68,340 tokens")) << locale;
        EXPECT_EQ(DisplayFormatters::metric(1234.5, UsageUnit::dollars), QStringLiteral("1,234.50 USD")) << locale;
        EXPECT_EQ(DisplayFormatters::metric(0.125, UsageUnit::dollars), QStringLiteral("0.12 USD")) << locale;
        UsageWindow window;
        window.used = 81660;
        window.limit = 150000;
        window.unit = UsageUnit::tokens;
        EXPECT_EQ(DisplayFormatters::remaining(window), QStringLiteral("68,340 tokens remaining")) << locale;
    }
}

TEST(DisplayFormatters, RemainingWordsTheSignAndHidesIt)
{
    struct Case {
        std::optional<double> used;
        std::optional<double> limit;
        std::optional<double> reportedRemaining;
        UsageUnit unit;
        const char *expected;
    };
    // Traced: with nothing reported, 90 − 91 = −1 reads "1 tokens over" and 100 − 40 = 60 reads
    // "60 tokens remaining"; −0.0 reads as remaining, not over; if used or limit is missing,
    // nothing can be worked out.
    const Case cases[] = {
        { std::nullopt, std::nullopt, -3, UsageUnit::messages, "3 messages over" },
        { std::nullopt, std::nullopt, 0, UsageUnit::messages, "0 messages remaining" },
        { std::nullopt, std::nullopt, -0.0, UsageUnit::messages, "0 messages remaining" },
        { std::nullopt, std::nullopt, -0.5, UsageUnit::dollars, "0.50 USD over" },
        // The reported value wins over limit minus used.
        { 95, 100, 10, UsageUnit::requests, "10 requests remaining" },
        { 91, 90, std::nullopt, UsageUnit::tokens, "1 tokens over" },
        { 40, 100, std::nullopt, UsageUnit::tokens, "60 tokens remaining" },
        { std::nullopt, 100, std::nullopt, UsageUnit::messages, "Not available from provider" },
        { 5, std::nullopt, std::nullopt, UsageUnit::messages, "Not available from provider" },
    };
    for (const Case &c : cases) {
        UsageWindow window;
        window.id = QStringLiteral("w");
        window.unit = c.unit;
        window.used = c.used;
        window.limit = c.limit;
        window.reportedRemaining = c.reportedRemaining;
        EXPECT_EQ(DisplayFormatters::remaining(window), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(DisplayFormatters, DateTimeIsMediumDateAndShortTime)
{
    const Instant date = utc(2024, 3, 5, 14, 7);
    EXPECT_EQ(DisplayFormatters::dateTime(std::nullopt), QStringLiteral("Not available"));
    EXPECT_EQ(DisplayFormatters::dateTime(std::nullopt, QTimeZone("Asia/Tokyo")), QStringLiteral("Not available"));
    EXPECT_EQ(DisplayFormatters::dateTime(date), QStringLiteral("Mar 5, 2024, 9:07") + kNarrowSpace + "AM");
    EXPECT_EQ(DisplayFormatters::dateTime(date, QTimeZone("Asia/Tokyo")),
        QStringLiteral("Mar 5, 2024, 11:07") + kNarrowSpace + "PM");
    // A fixed offset of +5:30 moves 14:07 UTC to 19:37, shown as 7:37 PM.
    EXPECT_EQ(DisplayFormatters::dateTime(date, QTimeZone(3600 * 5 + 1800)),
        QStringLiteral("Mar 5, 2024, 7:37") + kNarrowSpace + "PM");
}

TEST(DisplayFormatters, DateTimeFollowsTheCurrentLocaleAndZone)
{
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    // Berlin is UTC+1 in early March, so 14:07 UTC shows as 15:07.
    EXPECT_EQ(DisplayFormatters::dateTime(utc(2024, 3, 5, 14, 7)), QStringLiteral("05.03.2024, 15:07"));
    EXPECT_EQ(DisplayFormatters::dateTime(std::nullopt), QStringLiteral("Not available"));
}

TEST(DisplayFormatters, DatesFollowASystemZoneChangedWhileRunning)
{
    // Restores the pinned zone afterwards; in between the zone changes only where the system changes it, in the
    // process environment, and ICU's own default is left as it was first read.
    tallyvane::test::ScopedEnvironment env(tallyvane::test::kDefaultTimeZone, tallyvane::test::kDefaultLocale);
    // In New York this is 15:00 on 31 January; `now` is 22:00 on 29 February there.
    const Instant date = utc(2024, 1, 31, 20, 0);
    // A month back from 29 February is 29 January in New York, but 1 February in Tokyo.
    const Instant now = utc(2024, 3, 1, 3, 0);
    EXPECT_EQ(DisplayFormatters::dateTime(date), QStringLiteral("Jan 31, 2024, 3:00") + kNarrowSpace + "PM");
    EXPECT_EQ(DisplayFormatters::relative(date, now), QStringLiteral("4 wk. ago"));
    // Midnight of 31 January in New York is 05:00 UTC.
    EXPECT_EQ(startOfLocalDay(date), utc(2024, 1, 31, 5, 0));

    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
    // Only TZ and tzset changed, yet the same call now gives Tokyo time: 20:00 UTC plus nine hours
    // is 05:00 on 1 February.
    EXPECT_EQ(DisplayFormatters::dateTime(date), QStringLiteral("Feb 1, 2024, 5:00") + kNarrowSpace + "AM");
    EXPECT_EQ(DisplayFormatters::relative(date, now), QStringLiteral("1 mo. ago"));
    // Qt's day arithmetic agrees with the texts.
    EXPECT_EQ(startOfLocalDay(date), utc(2024, 1, 31, 15, 0));
}

TEST(DisplayFormatters, RelativeNamesTheLargestUnit)
{
    // The cases show whole units counted downward: 2 h 59 min ago reads "2 hr. ago", and fourteen
    // months back reads "1 yr. ago".
    const Instant now = utc(2024, 3, 5, 14, 7);
    struct Case {
        std::optional<Instant> date;
        const char *expected;
    };
    const Case cases[] = {
        { std::nullopt, "Never" },
        { now, "now" },
        { now - 0.4, "now" },
        { now + 0.4, "now" },
        { now - 1, "1 sec. ago" },
        { now - 30, "30 sec. ago" },
        { now + 90, "in 1 min." },
        { now - 2 * 3600 - 59 * 60, "2 hr. ago" },
        { now + 3 * 86400, "in 3 days" },
        { now - 14 * 86400, "2 wk. ago" },
        { utc(2023, 1, 5, 14, 7), "1 yr. ago" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayFormatters::relative(c.date, now), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(DisplayFormatters, RelativeFollowsTheCurrentLocale)
{
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    const Instant now = utc(2024, 3, 5, 14, 7);
    EXPECT_EQ(DisplayFormatters::relative(now - 2 * 3600, now), QStringLiteral("vor 2 Std."));
    EXPECT_EQ(DisplayFormatters::relative(now, now), QStringLiteral("jetzt"));
    EXPECT_EQ(DisplayFormatters::relative(std::nullopt, now), QStringLiteral("Never"));
}

// Formatters are kept between calls; one made in one locale is not used in another, either way.
TEST(DisplayFormatters, FollowTheLocaleWhenItChangesBetweenCalls)
{
    // Texts are taken once before, once inside and once after the German block, so a formatter
    // reused in the wrong locale shows up in either direction.
    const Instant now = utc(2024, 3, 5, 14, 7);
    const auto texts = [now] {
        return QStringList { DisplayFormatters::metric(84.32, UsageUnit::dollars),
            DisplayFormatters::metric(2.45, UsageUnit::messages), DisplayFormatters::dateTime(now),
            DisplayFormatters::relative(now - 2 * 3600, now) };
    };
    const QStringList english = texts();
    {
        tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
        EXPECT_EQ(texts(), QStringList({ "84,32 USD", "2,4 messages", "05.03.2024, 15:07", "vor 2 Std." }));
    }
    EXPECT_EQ(texts(), english);
    EXPECT_EQ(english.front(), QStringLiteral("84.32 USD"));
}

TEST(DisplayFormatters, ResetCountdown)
{
    // The quarter second checks that offsets are measured from `now` itself and not from a whole
    // second.
    const Instant now = utc(2024, 3, 5, 14, 7) + 0.25;
    struct Case {
        std::optional<double> offset;
        const char *expected;
    };
    // Under an hour, whole minutes are counted downward with one minute at least (0.5 s and 119 s
    // both read "in 1m"); hours and minutes run up to 24h 59m; from 25 hours on, days and hours
    // are shown.
    const Case cases[] = {
        { std::nullopt, "Reset not provided" },
        { 0, "Reset due" },
        { -3600, "Reset due" },
        { 0.5, "in 1m" },
        { 30, "in 1m" },
        { 59, "in 1m" },
        { 119, "in 1m" },
        { 59 * 60 + 59, "in 59m" },
        { 3600, "in 1h 0m" },
        { 3600 + 59.9, "in 1h 0m" },
        { 24 * 3600, "in 24h 0m" },
        { 24 * 3600 + 59 * 60 + 59, "in 24h 59m" },
        { 24 * 3600 + 30 * 60, "in 24h 30m" },
        { 25 * 3600, "in 1d 1h" },
        { 25 * 3600 + 10 * 60, "in 1d 1h" },
        { 48 * 3600 + 59 * 60, "in 2d 0h" },
        { 1000 * 24 * 3600.0 + 5 * 3600, "in 1000d 5h" },
    };
    for (const Case &c : cases) {
        const std::optional<Instant> resetAt = c.offset ? std::optional<Instant>(now + *c.offset) : std::nullopt;
        EXPECT_EQ(DisplayFormatters::resetCountdown(resetAt, now), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(DisplayFormatters, ResetCountdownIgnoresLocaleAndSurvivesAbsurdDates)
{
    tallyvane::test::ScopedEnvironment env("Europe/Berlin", "de_DE");
    // No grouping mark appears even under German, so 1234 days is never written "1.234d".
    EXPECT_EQ(DisplayFormatters::resetCountdown(1234.0 * 86400, 0), QStringLiteral("in 1234d 0h"));
    // Too far away for any count of hours to mean something.
    EXPECT_EQ(DisplayFormatters::resetCountdown(1e30, 0), QStringLiteral("Reset not provided"));
}

// NaN and both infinities, given as the date or as the reference instant, fall back to the same
// texts as an absent date.
TEST(DisplayFormatters, NonFiniteDatesReadAsAbsent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double date : { nan, infinity, -infinity }) {
        SCOPED_TRACE(testing::Message() << date);
        // Not "Reset due": a corrupt date is not a reset long past.
        EXPECT_EQ(DisplayFormatters::resetCountdown(date, 0), QStringLiteral("Reset not provided"));
        EXPECT_EQ(DisplayFormatters::relative(date, 0), QStringLiteral("Never"));
        EXPECT_EQ(DisplayFormatters::dateTime(date), QStringLiteral("Not available"));
        // Nothing can be told relative to a reference instant that is no instant either.
        EXPECT_EQ(DisplayFormatters::resetCountdown(0.0, date), QStringLiteral("Reset not provided"));
        EXPECT_EQ(DisplayFormatters::relative(0.0, date), QStringLiteral("Never"));
    }
}

TEST(Tint, StatusColor)
{
    const std::pair<SyncStatus, Tint> cases[] = {
        { SyncStatus::current, Tint::green },
        { SyncStatus::stale, Tint::orange },
        { SyncStatus::partial, Tint::orange },
        { SyncStatus::offline, Tint::red },
        { SyncStatus::unauthorized, Tint::red },
        { SyncStatus::unsupported, Tint::secondary },
        { SyncStatus::rateLimited, Tint::red },
        { SyncStatus::needsAttention, Tint::red },
    };
    // Ties the table to the count allCases reports, so a status added there without a row here
    // fails the test.
    ASSERT_EQ(std::size(cases), allCases<SyncStatus>().size());
    for (const auto &[status, tint] : cases)
        EXPECT_EQ(statusColor(status), tint) << rawValue(status).toStdString();
}

TEST(Tint, HealthColor)
{
    const std::pair<UsageHealth, Tint> cases[] = {
        { UsageHealth::healthy, Tint::green },
        { UsageHealth::watch, Tint::orange },
        { UsageHealth::urgent, Tint::red },
        { UsageHealth::unavailable, Tint::secondary },
    };
    for (const auto &[health, tint] : cases)
        EXPECT_EQ(healthColor(health), tint);
}

TEST(CommandNames, AreTheFixedTexts)
{
    // These texts are compared as written, so renaming a command breaks this test.
    EXPECT_EQ(QString(CommandNames::kAddAccount), QStringLiteral("Tallyvane.addAccount"));
    EXPECT_EQ(QString(CommandNames::kRefreshAccounts), QStringLiteral("Tallyvane.refreshAccounts"));
    EXPECT_EQ(QString(CommandNames::kDeleteSelectedAccount), QStringLiteral("Tallyvane.deleteSelectedAccount"));
}
