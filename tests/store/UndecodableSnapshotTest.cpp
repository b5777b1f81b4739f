#include "StoreTestData.h"

#include "domain/JsonCodec.h"

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

constexpr Instant kNow = 750000000.0;

// A stored snapshot whose windows read but whose series do not: to the app it is no snapshot, and every state derived
// from it is that of an account without one.
class UndecodableSnapshotTest : public StoreTest {
protected:
    // An urgent window that reset after the last refresh: shown urgent and stale while the snapshot counts.
    static UsageSnapshot urgentAndResetting()
    {
        return snapshot(kNow - 3600.0,
            { quotaWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, 95.0, 100.0, kNow - 600.0) },
            { point(kNow - 86400.0, 1.0, UsageUnit::tokens) });
    }

    // The same account as stored, without a snapshot.
    static std::shared_ptr<ProviderAccount> withoutSnapshot()
    {
        const auto account = makeAccount(QStringLiteral("twin"), 1.0);
        account->setLastRefreshAt(kNow - 3600.0);
        account->setSyncStatus(SyncStatus::current);
        return account;
    }

    void seedAccount()
    {
        const auto store = openStore(storePath());
        const auto account = makeAccount(QStringLiteral("unreadable series"), 1.0);
        ASSERT_TRUE(account->setSnapshot(urgentAndResetting()));
        account->setLastRefreshAt(kNow - 3600.0);
        account->setSyncStatus(SyncStatus::current);
        store->insert(account);
        ASSERT_TRUE(store->save());
    }

    // The stored snapshot with its series' unit changed to one no version knows.
    QByteArray undecodable() const
    {
        RawFile raw(storePath());
        QByteArray bytes = raw.value(QStringLiteral("SELECT snapshotData FROM ProviderAccount")).toByteArray();
        EXPECT_EQ(bytes.count("\"tokens\""), 1);
        bytes.replace("\"tokens\"", "\"parsecs\"");
        return bytes;
    }

    static void expectNoSnapshotState(const ProviderAccount &account)
    {
        const auto twin = withoutSnapshot();
        EXPECT_EQ(account.effectiveSyncStatus(kNow), twin->effectiveSyncStatus(kNow));
        EXPECT_EQ(account.pulse(kNow), twin->pulse(kNow));
        EXPECT_FALSE(account.snapshotSummary().has_value());
        EXPECT_FALSE(account.snapshotWithoutSeries().has_value());
    }
};

TEST_F(UndecodableSnapshotTest, TheWindowsReadWithoutTheSeriesButTheSnapshotDoesNotDecode)
{
    seedAccount();
    const QByteArray bytes = undecodable();
    EXPECT_TRUE(JsonCodec::decodeSnapshotWithoutSeries(bytes).has_value());
    EXPECT_FALSE(JsonCodec::decode<UsageSnapshot>(bytes).has_value());
    // While it counts, the account reads urgent and stale.
    const auto counted = makeAccount();
    ASSERT_TRUE(counted->setSnapshot(urgentAndResetting()));
    counted->setLastRefreshAt(kNow - 3600.0);
    counted->setSyncStatus(SyncStatus::current);
    EXPECT_EQ(counted->effectiveSyncStatus(kNow), SyncStatus::stale);
    EXPECT_EQ(counted->pulse(kNow), UsageHealth::urgent);
    EXPECT_NE(withoutSnapshot()->pulse(kNow), UsageHealth::urgent);
}

TEST_F(UndecodableSnapshotTest, WithoutAStoredSummaryTheAccountHasTheStateOfOneWithoutASnapshot)
{
    seedAccount();
    const QByteArray bytes = undecodable();
    {
        RawFile raw(storePath());
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotData = ?, snapshotSummary = NULL"), { bytes });
    }
    const auto store = openStore(storePath());
    ASSERT_EQ(store->accounts().size(), 1u);
    const auto &account = *store->accounts().front();
    expectNoSnapshotState(account);
    EXPECT_FALSE(account.snapshot().has_value());
    expectNoSnapshotState(account);
}

TEST_F(UndecodableSnapshotTest, AMigrationStoresTheSummaryOfNoSnapshotForIt)
{
    seedAccount();
    const QByteArray bytes = undecodable();
    {
        // The layout before the summaries: its migration works them out.
        RawFile raw(storePath());
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotData = ?"), { bytes });
        raw.value(QStringLiteral("ALTER TABLE ProviderAccount DROP COLUMN snapshotSummary"));
        raw.value(QStringLiteral("PRAGMA user_version = 2"));
    }
    {
        const auto store = openStore(storePath());
        ASSERT_EQ(store->accounts().size(), 1u);
        expectNoSnapshotState(*store->accounts().front());
    }
    // Read from the stored summary alone on the next start.
    const auto store = openStore(storePath());
    ASSERT_EQ(store->accounts().size(), 1u);
    expectNoSnapshotState(*store->accounts().front());
    EXPECT_FALSE(store->accounts().front()->snapshot().has_value());
}

// A summary stored beside bytes that were damaged since: once the snapshot is read and found undecodable, the summary
// goes with it, and the next save stores that.
TEST_F(UndecodableSnapshotTest, AStoredSummaryGivesWayOnceTheSnapshotIsFoundUndecodable)
{
    seedAccount();
    const QByteArray bytes = undecodable();
    {
        RawFile raw(storePath());
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotData = ?"), { bytes });
    }
    {
        const auto store = openStore(storePath());
        ASSERT_EQ(store->accounts().size(), 1u);
        const auto account = store->accounts().front();
        EXPECT_FALSE(account->snapshot().has_value());
        expectNoSnapshotState(*account);
        account->setSyncMessage(QStringLiteral("edited"));
        ASSERT_TRUE(store->save());
    }
    const auto store = openStore(storePath());
    ASSERT_EQ(store->accounts().size(), 1u);
    expectNoSnapshotState(*store->accounts().front());
}

} // namespace
