#include "domain/MockDataFactory.h"
#include "workspace/StubUsageProvider.h"
#include "workspace/WorkspaceFixture.h"

#include <limits>
#include <optional>

namespace tallyvane::test {
namespace {

// Counts the refreshes each tick starts; the stub answers at once.
class AutoRefreshTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        for (const AIProvider provider : { AIProvider::openAI, AIProvider::anthropic, AIProvider::gemini })
            addAccount(provider, ConnectionMode::mock);
        m_controller->refresh().setProviderMaker([this](const std::shared_ptr<ProviderAccount> &account) {
            ++m_refreshes;
            return std::make_unique<StubUsageProvider>(
                [account] { return MockDataFactory::snapshot(account->id(), account->provider(), kNow); });
        });
        m_controller->startUp();
        m_settings->setAutoRefreshEnabled(true);
    }

    // The refreshes one tick at `secondsAfterBaseline` starts.
    int tick(double secondsAfterBaseline)
    {
        m_refreshes = 0;
        m_controller->refresh().autoRefreshTick(kNow + secondsAfterBaseline);
        EXPECT_TRUE(waitForRefreshes());
        return m_refreshes;
    }

    int m_refreshes = 0;
};

TEST_F(AutoRefreshTest, StartUpSetsTheBaselineToNow)
{
    EXPECT_EQ(m_controller->refresh().lastAutoRefreshAt(), kNow);
}

TEST_F(AutoRefreshTest, RefreshesEveryAccountOnceAWholeIntervalHasPassed)
{
    EXPECT_EQ(tick(60.0), 0);
    EXPECT_EQ(tick(1799.9), 0);
    EXPECT_EQ(m_controller->refresh().lastAutoRefreshAt(), kNow);

    EXPECT_EQ(tick(1800.0), 3);
    EXPECT_EQ(m_controller->refresh().lastAutoRefreshAt(), kNow + 1800.0);
    for (const auto &account : m_store->accounts())
        EXPECT_EQ(account->syncMessage(), QStringLiteral("Refresh completed"));

    // The next one is due a whole interval after that tick.
    EXPECT_EQ(tick(1860.0), 0);
    EXPECT_EQ(tick(3599.0), 0);
    EXPECT_EQ(tick(3600.0), 3);
}

TEST_F(AutoRefreshTest, NothingWhileTheSettingIsOff)
{
    m_settings->setAutoRefreshEnabled(false);

    EXPECT_EQ(tick(1800.0), 0);
    EXPECT_EQ(tick(86400.0), 0);
    EXPECT_EQ(m_controller->refresh().lastAutoRefreshAt(), kNow);

    // Switched on long after: the next tick refreshes.
    m_settings->setAutoRefreshEnabled(true);
    EXPECT_EQ(tick(86460.0), 3);
}

TEST_F(AutoRefreshTest, ManualRefreshesDoNotMoveTheBaseline)
{
    m_controller->refresh().refreshAllAccounts();
    ASSERT_TRUE(waitForRefreshes());

    EXPECT_EQ(m_controller->refresh().lastAutoRefreshAt(), kNow);
    EXPECT_EQ(tick(1800.0), 3);
}

TEST_F(AutoRefreshTest, IntervalFollowsTheStoredMinutes)
{
    struct Case {
        // What the settings file holds, or nothing.
        std::optional<qint64> stored;
        int minutes;
    };
    // Only the offered intervals count; anything else (written by hand) is the default half hour, so a bad value
    // cannot refresh every account at every tick.
    const Case cases[] = {
        { std::nullopt, 30 },
        { 15, 15 },
        { 30, 30 },
        { 60, 60 },
        { 0, 30 },
        { -5, 30 },
        { 1, 30 },
        { 45, 30 },
        { std::numeric_limits<qint64>::max(), 30 },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.stored.value_or(-1));
        if (testCase.stored)
            m_settings->setValue(UserSettings::kAutoRefreshMinutes, *testCase.stored);
        else
            m_settings->remove(UserSettings::kAutoRefreshMinutes);
        m_controller->refresh().setLastAutoRefreshAt(kNow);

        EXPECT_EQ(m_controller->refresh().autoRefreshMinutes(), testCase.minutes);
        EXPECT_EQ(tick(testCase.minutes * 60.0 - 0.5), 0);
        EXPECT_EQ(tick(testCase.minutes * 60.0), 3);
    }
}

} // namespace
} // namespace tallyvane::test
