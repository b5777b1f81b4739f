/*
 * Tests UsageSnapshot's derived values: the next reset, three health readings, the partial flag
 * and the horizon subsets. snapshotWith builds a snapshot from the official API source captured at
 * a fixed kNow, and quotaWindow gives windows with only id, horizon, used, limit and reset set.
 * health judges short-term and weekly windows, billingHealth judges billing windows, and
 * monitorHealth takes health unless it is unavailable, then falls back to billingHealth.
 */
#include <gtest/gtest.h>

#include "domain/UsageSnapshot.h"

#include "UsageTestData.h"

using namespace tallyvane;
using tallyvane::test::quotaWindow;

namespace {

// Fixed capture time, so reset offsets built from kHour are exact.
constexpr Instant kNow = 760000000.0;
constexpr double kHour = 3600.0;

// Sets only what the derived values read; a warning alone is enough to make isPartial true, as the
// empty-snapshot test shows.
UsageSnapshot snapshotWith(std::vector<UsageWindow> windows, std::vector<QString> warnings = {})
{
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = kNow;
    snapshot.windows = std::move(windows);
    snapshot.warnings = std::move(warnings);
    return snapshot;
}

std::vector<QString> idsOf(const std::vector<UsageWindow> &windows)
{
    std::vector<QString> ids;
    for (const UsageWindow &window : windows)
        ids.push_back(window.id);
    return ids;
}

} // namespace

TEST(UsageSnapshot, EmptySnapshot)
{
    // With no windows there is no reset and all three healths are unavailable.
    const UsageSnapshot empty = snapshotWith({});
    EXPECT_EQ(empty.nextReset(), std::nullopt);
    EXPECT_EQ(empty.health(), UsageHealth::unavailable);
    EXPECT_EQ(empty.billingHealth(), UsageHealth::unavailable);
    EXPECT_EQ(empty.monitorHealth(), UsageHealth::unavailable);
    EXPECT_FALSE(empty.isPartial());
    EXPECT_TRUE(snapshotWith({}, { QStringLiteral("Costs missing") }).isPartial());
}

TEST(UsageSnapshot, NextResetIsTheEarliestOfAnyHorizonPastIncluded)
{
    const UsageSnapshot snapshot = snapshotWith({
        quotaWindow("soon", UsageHorizon::shortTerm, 1, 10, kNow + 2 * kHour),
        quotaWindow("none", UsageHorizon::weekly, 1, 10),
        quotaWindow("yesterday", UsageHorizon::weekly, 1, 10, kNow - 24 * kHour),
    });
    // The earliest reset wins even when it lies in the past, and a window without a reset is
    // skipped.
    EXPECT_EQ(snapshot.nextReset(), kNow - 24 * kHour);

    const UsageSnapshot historical = snapshotWith({
        quotaWindow("quota", UsageHorizon::shortTerm, 1, 10, kNow + 2 * kHour),
        quotaWindow("range", UsageHorizon::historical, 1, std::nullopt, kNow + kHour),
    });
    // Resets of historical windows count too, so the range's earlier reset is chosen.
    EXPECT_EQ(historical.nextReset(), kNow + kHour);
}

TEST(UsageSnapshot, HealthValues)
{
    using H = UsageHealth;
    struct Case {
        const char *name;
        std::vector<UsageWindow> windows;
        H health, billingHealth, monitorHealth;
    };
    // In the first row health is watch from 80 of 100 while billing is urgent, and monitorHealth
    // stays watch because quota health is known; the second and third rows show the fallback to
    // billing when no quota window can be judged.
    const Case cases[] = {
        { "quota at 80, billing at 95",
            { quotaWindow("s", UsageHorizon::shortTerm, 80, 100), quotaWindow("b", UsageHorizon::billing, 95, 100) },
            H::watch, H::urgent, H::watch },
        { "billing only at 95", { quotaWindow("b", UsageHorizon::billing, 95, 100) }, H::unavailable, H::urgent,
            H::urgent },
        { "quota without limit, billing at 10",
            { quotaWindow("s", UsageHorizon::shortTerm, 80, std::nullopt),
                quotaWindow("b", UsageHorizon::billing, 10, 100) },
            H::unavailable, H::healthy, H::healthy },
        { "historical and unspecified only",
            { quotaWindow("h", UsageHorizon::historical, 99, 100),
                quotaWindow("u", UsageHorizon::unspecified, 99, 100) },
            H::unavailable, H::unavailable, H::unavailable },
        { "short healthy, weekly urgent",
            { quotaWindow("s", UsageHorizon::shortTerm, 1, 100), quotaWindow("w", UsageHorizon::weekly, 90, 100) },
            H::urgent, H::unavailable, H::urgent },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const UsageSnapshot snapshot = snapshotWith(testCase.windows);
        EXPECT_EQ(snapshot.health(), testCase.health);
        EXPECT_EQ(snapshot.billingHealth(), testCase.billingHealth);
        EXPECT_EQ(snapshot.monitorHealth(), testCase.monitorHealth);
    }
}

TEST(UsageSnapshot, WindowSubsetsKeepStoredOrder)
{
    const UsageSnapshot snapshot = snapshotWith({
        quotaWindow("b1", UsageHorizon::billing, 1, 2),
        quotaWindow("s1", UsageHorizon::shortTerm, 1, 2),
        quotaWindow("h1", UsageHorizon::historical, 1, 2),
        quotaWindow("w1", UsageHorizon::weekly, 1, 2),
        quotaWindow("u1", UsageHorizon::unspecified, 1, 2),
        quotaWindow("s2", UsageHorizon::shortTerm, 1, 2),
        quotaWindow("b2", UsageHorizon::billing, 1, 2),
    });
    using Ids = std::vector<QString>;
    // Subsets keep the stored order, and additionalWindows holds every window that is neither
    // short-term nor weekly, billing included.
    EXPECT_EQ(idsOf(snapshot.shortTermWindows()), (Ids { "s1", "s2" }));
    EXPECT_EQ(idsOf(snapshot.weeklyWindows()), (Ids { "w1" }));
    EXPECT_EQ(idsOf(snapshot.billingWindows()), (Ids { "b1", "b2" }));
    EXPECT_EQ(idsOf(snapshot.additionalWindows()), (Ids { "b1", "h1", "u1", "b2" }));
}
