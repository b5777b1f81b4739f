/*
 * Tests the refresh interval choices: three fixed rows with titles and minutes, and index, which
 * maps stored minutes back to a row or to -1.
 */
#include "domain/RefreshInterval.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(RefreshIntervalTest, IntervalChoicesStoreMinutes)
{
    const auto &choices = RefreshInterval::choices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].title, QStringLiteral("Every 15 minutes"));
    EXPECT_EQ(choices[0].minutes, 15);
    EXPECT_EQ(choices[1].title, QStringLiteral("Every 30 minutes"));
    EXPECT_EQ(choices[1].minutes, 30);
    EXPECT_EQ(choices[2].title, QStringLiteral("Every hour"));
    EXPECT_EQ(choices[2].minutes, 60);
}

TEST(RefreshIntervalTest, StoredIntervalFindsItsRowOrNone)
{
    // Only the exact stored values find a row; any other minutes, zero and negatives included,
    // give -1.
    const std::vector<std::pair<int, int>> cases { { 15, 0 }, { 30, 1 }, { 60, 2 }, { 1, -1 }, { 45, -1 }, { 0, -1 },
        { -30, -1 } };
    for (const auto &[minutes, index] : cases)
        EXPECT_EQ(RefreshInterval::index(minutes), index) << minutes;
}

} // namespace
} // namespace tallyvane
