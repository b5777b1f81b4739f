#include "StoreTestData.h"

#include "store/SnapshotSummary.h"

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// What a loaded account reads from its file on demand (snapshot, trends, history), with another writer on the same
// file, or with the file briefly unable to answer.
class StoreLazyValuesTest : public StoreTest {
protected:
    // One saved account, "work", with a current snapshot and `entries` history entries captured at 1, 2, ... (one
    // point a day each).
    void seedWork(int entries)
    {
        const auto store = openStore(m_file);
        const auto work = makeAccount(QStringLiteral("work"));
        for (int entry = 1; entry <= entries; ++entry)
            ASSERT_TRUE(work->adoptSnapshot(daily(entry), entry));
        store->insert(work);
        ASSERT_TRUE(store->save());
    }

    static UsageSnapshot daily(int day) { return snapshot(day, {}, { point(day * 86400.0, day) }); }

    static std::vector<Instant> capturedAts(const ProviderAccount &account)
    {
        std::vector<Instant> result;
        for (const UsageSnapshot &entry : account.snapshotHistory())
            result.push_back(entry.capturedAt);
        return result;
    }

    QString onDisk(const QString &sql)
    {
        RawFile raw(m_file);
        return raw.value(sql).toString();
    }

    // Another program moves a table aside (and back), so the store's reads of it fail meanwhile.
    void moveAside(const QString &table, bool aside)
    {
        RawFile raw(m_file);
        raw.value(aside ? QStringLiteral("ALTER TABLE %1 RENAME TO %1Aside").arg(table)
                        : QStringLiteral("ALTER TABLE %1Aside RENAME TO %1").arg(table));
    }

    // The file the helpers above use.
    QString m_file = storePath();
};

TEST_F(StoreLazyValuesTest, TwoStoresOnOneFileKeepEachOthersHistoryEntries)
{
    seedWork(1);
    const auto first = openStore(storePath());
    const auto work = first->accounts().front();
    ASSERT_EQ(capturedAts(*work), std::vector<Instant> { 1.0 });
    {
        const auto second = openStore(storePath());
        ASSERT_TRUE(second->accounts().front()->adoptSnapshot(daily(2), 2.0));
        ASSERT_TRUE(second->save());
    }
    // The first store numbers its entries from the file, not from what it read before the other saved.
    for (const int day : { 3, 4 }) {
        ASSERT_TRUE(work->adoptSnapshot(daily(day), day));
        QString error;
        ASSERT_TRUE(first->save(&error)) << error.toStdString();
    }
    EXPECT_EQ(capturedAts(*work), (std::vector<Instant> { 1.0, 2.0, 3.0, 4.0 }));

    const auto reopened = openStore(storePath());
    const auto stored = reopened->accounts().front();
    // The stored trends follow the history on disk, the other store's entry included.
    EXPECT_EQ(stored->trendHistory().size(), 4u);
    EXPECT_EQ(capturedAts(*stored), (std::vector<Instant> { 1.0, 2.0, 3.0, 4.0 }));
    expectTrendsDerivedFromHistory(*stored);
}

TEST_F(StoreLazyValuesTest, AHistoryThatCannotBeReadWhenRecordingIsNeitherEmptiedNorNumberedAfresh)
{
    struct Case {
        const char *name;
        int entries;
        // How far the rows are moved up, as a trimmed history leaves them.
        int shift;
    };
    const std::vector<Case> cases = { { "three entries", 3, 0 }, { "trimmed: positions 5 to 94", 90, 5 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_file = path(c.name);
        seedWork(c.entries);
        {
            RawFile raw(m_file);
            // In two steps, so no row meets another's position on the way.
            raw.value(QStringLiteral("UPDATE SnapshotHistory SET position = position + 1000"));
            raw.value(QStringLiteral("UPDATE SnapshotHistory SET position = position - 1000 + %1").arg(c.shift));
        }
        const qint64 highest = c.entries - 1 + c.shift;
        {
            const auto store = openStore(m_file);
            const auto work = store->accounts().front();
            moveAside(QStringLiteral("SnapshotHistory"), true);
            ASSERT_TRUE(work->adoptSnapshot(daily(c.entries + 1), c.entries + 1));
            EXPECT_TRUE(store->errorText().contains(QStringLiteral("The history of \"work\"")))
                << store->errorText().toStdString();
            moveAside(QStringLiteral("SnapshotHistory"), false);
            QString error;
            ASSERT_TRUE(store->save(&error)) << error.toStdString();
        }
        EXPECT_EQ(onDisk(QStringLiteral("SELECT max(position) FROM SnapshotHistory")), QString::number(highest + 1));
        const auto reopened = openStore(m_file);
        const auto work = reopened->accounts().front();
        // Every entry there was and the new one last; past the limit the oldest went.
        std::vector<Instant> expected;
        for (int day = std::max(1, c.entries + 2 - ProviderAccount::kHistoryLimit); day <= c.entries + 1; ++day)
            expected.push_back(day);
        EXPECT_EQ(capturedAts(*work), expected);
        expectTrendsDerivedFromHistory(*work);
    }
}

TEST_F(StoreLazyValuesTest, TrendsThatCannotBeReadAreNeitherSavedAsEmptyNorKeptFromBeingReadAgain)
{
    seedWork(5);
    const QString trendsBefore = onDisk(QStringLiteral("SELECT quote(trendData) FROM ProviderAccount"));
    ASSERT_NE(trendsBefore, QStringLiteral("NULL"));
    const auto store = openStore(storePath());
    const auto work = store->accounts().front();
    ASSERT_TRUE(work->snapshot().has_value());
    moveAside(QStringLiteral("ProviderAccount"), true);
    (void)work->trendHistory();
    EXPECT_TRUE(store->errorText().contains(QStringLiteral("The trends of \"work\"")))
        << store->errorText().toStdString();
    moveAside(QStringLiteral("ProviderAccount"), false);

    work->setSyncMessage(QStringLiteral("Refresh completed"));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(onDisk(QStringLiteral("SELECT quote(trendData) FROM ProviderAccount")), trendsBefore);
    // Asked for again, they are read.
    EXPECT_EQ(work->trendHistory().size(), 5u);
    EXPECT_FALSE(store->errorText().contains(QStringLiteral("trends"))) << store->errorText().toStdString();
    const auto reopened = openStore(storePath());
    EXPECT_EQ(reopened->accounts().front()->trendHistory().size(), 5u);
    expectTrendsDerivedFromHistory(*reopened->accounts().front());
}

TEST_F(StoreLazyValuesTest, TheSummaryFollowsASnapshotReadAfterAnotherWriterChangedIt)
{
    const auto at = [](double used) {
        return snapshot(10.0, { quotaWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, used, 100.0) });
    };
    {
        const auto store = openStore(storePath());
        const auto work = makeAccount(QStringLiteral("work"));
        ASSERT_TRUE(work->adoptSnapshot(at(10.0), 10.0));
        store->insert(work);
        ASSERT_TRUE(store->save());
    }
    const auto store = openStore(storePath());
    const auto work = store->accounts().front();
    ASSERT_TRUE(work->snapshotSummary().has_value());
    EXPECT_EQ(work->snapshotSummary()->monitorHealth, SnapshotSummary::of(at(10.0)).monitorHealth);
    {
        const auto other = openStore(storePath());
        ASSERT_TRUE(other->accounts().front()->adoptSnapshot(at(99.0), 20.0));
        ASSERT_TRUE(other->save());
    }
    ASSERT_EQ(work->snapshot(), std::optional<UsageSnapshot>(at(99.0)));
    ASSERT_NE(SnapshotSummary::of(at(99.0)), SnapshotSummary::of(at(10.0)));
    EXPECT_EQ(work->snapshotSummary(), std::optional<SnapshotSummary>(SnapshotSummary::of(at(99.0))));
}

TEST_F(StoreLazyValuesTest, ReleasedTrendsAreReadAgainUnlessTheyHoldAnUnsavedChange)
{
    seedWork(2);
    const auto first = openStore(storePath());
    const auto work = first->accounts().front();
    ASSERT_EQ(work->trendHistory().size(), 2u);
    {
        const auto second = openStore(storePath());
        ASSERT_TRUE(second->accounts().front()->adoptSnapshot(daily(3), 3.0));
        ASSERT_TRUE(second->save());
    }
    // Kept until let go of, then read again.
    EXPECT_EQ(work->trendHistory().size(), 2u);
    work->releaseTrends();
    EXPECT_EQ(work->trendHistory().size(), 3u);

    // Trends holding an entry not saved yet stay, and are saved with it.
    ASSERT_TRUE(work->adoptSnapshot(daily(4), 4.0));
    work->releaseTrends();
    EXPECT_EQ(work->trendHistory().size(), 4u);
    ASSERT_TRUE(first->save());
    const auto reopened = openStore(storePath());
    EXPECT_EQ(reopened->accounts().front()->trendHistory().size(), 4u);
    expectTrendsDerivedFromHistory(*reopened->accounts().front());
}

} // namespace
