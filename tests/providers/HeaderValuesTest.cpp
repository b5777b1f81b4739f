/*
 * Checks how HeaderValues reads rate-limit header text. Durations become seconds, plain numbers
 * are accepted only in a strict decimal form, field names match whatever their case, and a reset
 * date is a given instant plus a header's duration. Each table-driven test runs every case and
 * tags any failure with the input text, so the broken case is named in the output.
 */
#include "providers/HeaderValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tallyvane {
namespace {

// Units are d, h, m, s and ms, and parts add up: 1h2m3.5s is 3600 + 120 + 3.5 = 3723.5. A space
// may sit between parts but not between a number and its unit. Uppercase units and bare numbers
// are refused, and a leading minus is read past, so -5s gives 5.
TEST(HeaderValuesTest, DurationReadings)
{
    struct Case {
        const char *text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        { "1m30s", 90.0 },
        { "6m0s", 360.0 },
        { "1h2m3.5s", 3723.5 },
        { "250ms", 0.25 },
        { "20ms", 0.02 },
        { "1ms", 0.001 }, // a millisecond, not a minute
        { "1.5h", 5400.0 },
        { "2d", 2 * 86400.0 },
        { "0s", 0.0 },
        { "1m 30s", 90.0 },
        { "-5s", 5.0 },
        { "5 s", std::nullopt },
        { "5S", std::nullopt },
        { "30", std::nullopt },
        { "", std::nullopt },
        { "inf s", std::nullopt },
    };
    for (const Case &c : cases) {
        const std::optional<double> seconds = HeaderValues::duration(QString::fromLatin1(c.text));
        // Asserting presence first stops the loop before it dereferences an empty expected or
        // actual value.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.text;
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *c.seconds) << c.text;
        }
    }
}

TEST(HeaderValuesTest, DurationThatOverflowsIsAbsent)
{
    // Four hundred nines exceed the largest double on their own, so the number itself fails to
    // read.
    EXPECT_EQ(HeaderValues::duration(QString(400, u'9') + u's'), std::nullopt);
    // Each number reads, but times its unit it leaves the range of a double.
    EXPECT_EQ(HeaderValues::duration(QString(305, u'9') + u'd'), std::nullopt);
}

// Only plain signed decimals with an optional exponent are numbers. Whitespace, separators,
// suffixes, hex, inf, nan and values out of range such as 1e999 all read as absent, and every
// spelling of zero comes back as positive zero.
TEST(HeaderValuesTest, NumberReadings)
{
    struct Case {
        const char *value;
        std::optional<double> number;
    };
    const Case cases[] = {
        { "500", 500.0 },
        { "-2.5", -2.5 },
        { "+7", 7.0 },
        { "1e3", 1000.0 },
        { ".5", 0.5 },
        { "10k", std::nullopt },
        { "1,000", std::nullopt },
        { "1 000", std::nullopt },
        { " 5", std::nullopt },
        { "5\n", std::nullopt },
        { "", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "infinity", std::nullopt },
        { "0x10", std::nullopt },
        { "1e999", std::nullopt },
        { "-000", 0.0 },
        { "-0", 0.0 },
        { "-0.0e5", 0.0 },
        { "+0", 0.0 },
    };
    for (const Case &c : cases) {
        // A single field under the same name that is looked up, so any absence comes from the
        // value, not the name.
        const HeaderValues headers(HeaderValues::Fields { { "x-ratelimit-limit-requests", c.value } });
        const std::optional<double> number = headers.number(QStringLiteral("x-ratelimit-limit-requests"));
        EXPECT_EQ(number, c.number) << c.value;
        // Zero is never negative zero, which would show with its sign.
        if (number && *number == 0) {
            // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign of a zero has to be checked on
            // its own.
            EXPECT_FALSE(std::signbit(*number)) << c.value;
        }
    }
}

// Lookups ignore case in both number and string, and a name with no field gives nullopt rather
// than an empty string.
TEST(HeaderValuesTest, NamesMatchWithoutRegardToCase)
{
    const HeaderValues headers(HeaderValues::Fields { { "X-RateLimit-Limit-Requests", "500" } });
    EXPECT_EQ(headers.number(QStringLiteral("x-ratelimit-limit-requests")), 500.0);
    EXPECT_EQ(headers.string(QStringLiteral("X-RATELIMIT-LIMIT-REQUESTS")), QStringLiteral("500"));
    EXPECT_EQ(headers.string(QStringLiteral("x-ratelimit-limit-tokens")), std::nullopt);
}

TEST(HeaderValuesTest, ResetDateCountsFromNow)
{
    // The fractional part shows that the sub-second offset survives the addition: 700000000.25 +
    // 0.02.
    const Instant now = 700000000.25;
    const HeaderValues headers(
        HeaderValues::Fields { { "x-ratelimit-reset-tokens", "20ms" }, { "x-ratelimit-reset-requests", "30" } });
    EXPECT_EQ(headers.resetDate(QStringLiteral("x-ratelimit-reset-tokens"), now), now + 0.02);
    // "30" has no unit, so it fails as a duration and gives the same nullopt as a missing header.
    EXPECT_EQ(headers.resetDate(QStringLiteral("x-ratelimit-reset-requests"), now), std::nullopt);
    EXPECT_EQ(headers.resetDate(QStringLiteral("x-ratelimit-reset-missing"), now), std::nullopt);
}

} // namespace
} // namespace tallyvane
