/*
 * Builds a SidebarEntry from one account at a fixed instant and checks the copied and derived
 * fields. A label of only spaces falls back to the provider's name, and the plan name is trimmed.
 * An account refreshed a minute earlier reads current, while the same account seven hours later
 * reads stale. A later change to the account shows in the next entry built from it.
 */
#include "ui/shell/SidebarEntry.h"

#include "store/ProviderAccount.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A fixed instant keeps the status checks independent of the clock.
constexpr Instant kNow = 762523200.0;

TEST(SidebarEntryTest, ReadsTheAccountsDerivedValuesAsOfNow)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::gemini;
    // A label of only spaces counts as empty, which is why the display name expected below is the
    // provider's name.
    parameters.label = QStringLiteral("   ");
    parameters.planName = QStringLiteral("  Pro  ");
    parameters.identityDetail = QStringLiteral("me@example.com");
    parameters.modelScope = QStringLiteral("2.5 Pro");
    parameters.agentScope = QStringLiteral("Research");
    parameters.agentCount = 4;
    parameters.connectionMode = ConnectionMode::manual;
    parameters.syncStatus = SyncStatus::current;
    parameters.syncMessage = QStringLiteral("Refresh completed");
    parameters.lastRefreshAt = kNow - 60.0;
    const auto account = ProviderAccount::create(parameters);

    const SidebarEntry fresh = SidebarEntry::from(*account, kNow);
    EXPECT_EQ(fresh.id, account->id());
    EXPECT_EQ(fresh.provider, AIProvider::gemini);
    EXPECT_EQ(fresh.displayName, QStringLiteral("Google Gemini"));
    EXPECT_EQ(fresh.effectivePlanName, QStringLiteral("Pro"));
    EXPECT_EQ(fresh.identityText, QStringLiteral("me@example.com"));
    EXPECT_EQ(fresh.modelScopeText, QStringLiteral("2.5 Pro"));
    EXPECT_EQ(fresh.agentScopeText, QStringLiteral("Research"));
    EXPECT_EQ(fresh.shortIdentifier, account->shortIdentifier());
    EXPECT_EQ(fresh.agentCount, 4);
    EXPECT_EQ(fresh.effectiveSyncStatus, SyncStatus::current);
    EXPECT_EQ(fresh.connectionMode, ConnectionMode::manual);
    EXPECT_EQ(fresh.syncMessage, QStringLiteral("Refresh completed"));

    // Seven hours on, the same account reads stale.
    EXPECT_EQ(SidebarEntry::from(*account, kNow + 7 * 3600.0).effectiveSyncStatus, SyncStatus::stale);

    account->setAgentCount(std::nullopt);
    // The next entry built from the account sees the cleared count, so the value is read again on
    // each call to from.
    EXPECT_FALSE(SidebarEntry::from(*account, kNow).agentCount.has_value());
}

} // namespace
} // namespace tallyvane
