/*
 * Checks the state a ProviderAccount derives from its stored data. The stored sync status ages
 * with the clock and with passed resets. The pulse health combines usage, budgets and status. The
 * snapshot record keeps the latest 90 entries, and the daily trend series are built from the
 * current snapshot and that record. Later checks compare trends that are stored and updated entry
 * by entry with trends derived afresh: across saves, reopened stores, time-zone changes and
 * trimming, and for DailyTrends directly.
 */
#include "StoreTestData.h"

#include "domain/JsonCodec.h"
#include "support/FixedClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// The fixed instant each case reads as the current time.
constexpr Instant kNow = 750000000.0;

struct StatusCase {
    const char *name;
    QString storedStatus;
    std::optional<Instant> lastRefreshAt;
    std::optional<Instant> earliestReset;
    SyncStatus expected;
};

TEST(AccountDerivedStateTest, EffectiveSyncStatusAgesTheStoredStatus)
{
    const QString current = QStringLiteral("current");
    // 21600 s is the freshness limit: exactly 21600 s stays current and 21601 s turns stale. A
    // reset after the refresh and before now makes a current status stale; a reset at now, at the
    // refresh instant or later does not. Stored partial and offline are kept whatever the times,
    // and unrecognised stored text needs attention.
    const std::vector<StatusCase> cases = {
        { "refreshed 21600 s ago", current, kNow - 21600, std::nullopt, SyncStatus::current },
        { "refreshed 21601 s ago", current, kNow - 21601, std::nullopt, SyncStatus::stale },
        { "never refreshed", current, std::nullopt, std::nullopt, SyncStatus::needsAttention },
        { "refresh in the future", current, kNow + 3600, std::nullopt, SyncStatus::current },
        { "reset passed after the refresh", current, kNow - 60, kNow - 2, SyncStatus::stale },
        { "reset passed before the refresh", current, kNow - 60, kNow - 120, SyncStatus::current },
        { "reset still to come", current, kNow - 60, kNow + 600, SyncStatus::current },
        { "reset exactly now", current, kNow - 60, kNow, SyncStatus::current },
        { "reset at the refresh instant", current, kNow - 60, kNow - 60, SyncStatus::current },
        { "stored partial stays", QStringLiteral("partial"), kNow - 99999, kNow - 2, SyncStatus::partial },
        { "stored offline stays", QStringLiteral("offline"), std::nullopt, std::nullopt, SyncStatus::offline },
        { "unknown stored text", QStringLiteral("Rate limited"), kNow, std::nullopt, SyncStatus::needsAttention },
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto account = makeAccount();
        account->setSyncStatusRaw(c.storedStatus);
        account->setLastRefreshAt(c.lastRefreshAt);
        if (c.earliestReset) {
            // The "late" window resets far ahead, so only the case's "early" reset can fall
            // between the refresh and now.
            const UsageSnapshot current = snapshot(kNow - 60,
                { quotaWindow("late", UsageHorizon::weekly, 1, 10, kNow + 9e5),
                    quotaWindow("early", UsageHorizon::historical, std::nullopt, std::nullopt, c.earliestReset) });
            ASSERT_TRUE(account->setSnapshot(current));
        }
        FixedClock clock(kNow);
        EXPECT_EQ(account->effectiveSyncStatus(clock.now()), c.expected);
    }
}

TEST(AccountDerivedStateTest, PulseCombinesHealthAndStatus)
{
    struct Case {
        const char *name;
        SyncStatus stored;
        std::optional<double> used;
        std::optional<double> budgetUsed;
        Instant lastRefreshAt;
        UsageHealth expected;
        bool hasSnapshot = true;
    };
    // fresh is 60 s old, and aged is one second past the 21600 s limit.
    const Instant fresh = kNow - 60;
    const Instant aged = kNow - 21601;
    // The base comes from the snapshot's window, 10 or 95 of 100, and any budget's short use of
    // 10. Examples: 10 is healthy, 75 and 8 of 10 are watch, 95 and 9 of 10 are urgent. An aged
    // refresh raises healthy to watch, and a partial status also gives watch. Rate-limited,
    // offline and unauthorized statuses are urgent even when healthy, and unsupported is
    // unavailable even at 95.
    const std::vector<Case> cases = {
        { "current healthy", SyncStatus::current, 10, std::nullopt, fresh, UsageHealth::healthy },
        { "current urgent", SyncStatus::current, 95, std::nullopt, fresh, UsageHealth::urgent },
        { "current, nothing known", SyncStatus::current, std::nullopt, std::nullopt, fresh, UsageHealth::unavailable },
        { "needs attention, nothing known", SyncStatus::needsAttention, std::nullopt, std::nullopt, fresh,
            UsageHealth::watch },
        { "aged healthy", SyncStatus::current, 10, std::nullopt, aged, UsageHealth::watch },
        { "aged urgent", SyncStatus::current, 95, std::nullopt, aged, UsageHealth::urgent },
        { "partial healthy", SyncStatus::partial, 10, std::nullopt, fresh, UsageHealth::watch },
        { "rate limited healthy", SyncStatus::rateLimited, 10, std::nullopt, fresh, UsageHealth::urgent },
        { "offline healthy", SyncStatus::offline, 10, std::nullopt, fresh, UsageHealth::urgent },
        { "unauthorized, nothing known", SyncStatus::unauthorized, std::nullopt, std::nullopt, fresh,
            UsageHealth::urgent },
        { "unsupported urgent", SyncStatus::unsupported, 95, std::nullopt, fresh, UsageHealth::unavailable },
        { "budget drives the base", SyncStatus::current, std::nullopt, 9, fresh, UsageHealth::urgent },
        { "worst of usage and budget", SyncStatus::current, 75, 1, fresh, UsageHealth::watch },
        { "current, no snapshot", SyncStatus::current, std::nullopt, std::nullopt, fresh, UsageHealth::unavailable,
            false },
        { "needs attention, no snapshot", SyncStatus::needsAttention, std::nullopt, std::nullopt, fresh,
            UsageHealth::watch, false },
        { "budget alone, no snapshot", SyncStatus::current, std::nullopt, 8, fresh, UsageHealth::watch, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto account = makeAccount();
        account->setSyncStatus(c.stored);
        account->setLastRefreshAt(c.lastRefreshAt);
        if (c.hasSnapshot) {
            ASSERT_TRUE(account->setSnapshot(
                snapshot(c.lastRefreshAt, { quotaWindow("w", UsageHorizon::shortTerm, c.used, 100) })));
        }
        if (c.budgetUsed) {
            AgentBudget budget;
            budget.name = QStringLiteral("agent");
            budget.shortUsed = c.budgetUsed;
            budget.shortLimit = 10;
            ASSERT_TRUE(account->setAgentBudgets({ budget }));
        }
        EXPECT_EQ(account->pulse(kNow), c.expected);
    }

    // An unreadable snapshot counts as unavailable.
    const auto account = makeAccount();
    account->setSyncStatus(SyncStatus::current);
    account->setLastRefreshAt(fresh);
    // An unknown source makes the stored snapshot undecodable, which counts the same as having no
    // data.
    account->setSnapshotData(QByteArray("{\"source\":\"carrier pigeon\"}"));
    EXPECT_EQ(account->pulse(kNow), UsageHealth::unavailable);
}

TEST(AccountDerivedStateTest, RecordKeepsTheLatest90Snapshots)
{
    const auto account = makeAccount();
    const UsageSnapshot current = snapshot(-1.0);
    ASSERT_TRUE(account->setSnapshot(current));
    // Records capturedAt 0 through 90, 91 entries, so the oldest is dropped and 1 through 90
    // remain.
    for (int index = 0; index < 91; ++index)
        ASSERT_TRUE(account->record(snapshot(index)));

    const std::vector<UsageSnapshot> history = account->snapshotHistory();
    ASSERT_EQ(history.size(), 90u);
    EXPECT_EQ(history.front().capturedAt, 1.0);
    EXPECT_EQ(history.back().capturedAt, 90.0);
    EXPECT_EQ(account->snapshot(), current) << "recording never changes the current snapshot";

    // An unreadable history is kept, as one entry, beside the new snapshot.
    account->setSnapshotHistoryData(QByteArray("garbage"));
    ASSERT_TRUE(account->record(snapshot(500.0)));
    EXPECT_EQ(account->snapshotHistory(), std::vector<UsageSnapshot> { snapshot(500.0) });
    // The unreadable text is kept raw in the stored array, so it is never lost, while
    // snapshotHistory returns only the entries it can decode.
    EXPECT_EQ(account->snapshotHistoryData(), "[garbage," + *JsonCodec::encode(snapshot(500.0)) + "]");
}

// Records each past list as one snapshot whose usage and billing series are the same points, then
// sets the current snapshot from current, so both trend kinds see the same data.
std::shared_ptr<ProviderAccount> accountWithHistory(
    const std::vector<UsagePoint> &current, const std::vector<std::vector<UsagePoint>> &past)
{
    const auto account = makeAccount();
    for (const auto &points : past)
        EXPECT_TRUE(account->record(snapshot(0.0, {}, points, points)));
    EXPECT_TRUE(account->setSnapshot(snapshot(0.0, {}, current, current)));
    return account;
}

std::vector<Instant> dates(const std::vector<UsagePoint> &points)
{
    std::vector<Instant> result;
    for (const UsagePoint &p : points)
        result.push_back(p.date);
    return result;
}

TEST(AccountDerivedStateTest, TrendKeepsTheLatestPointOfEachDay)
{
    const Instant nine = localInstant(2024, 5, 14, 9, 0);
    const Instant five = localInstant(2024, 5, 14, 17, 0);
    const Instant nextDay = localInstant(2024, 5, 15, 8, 0);
    // nine and five fall on one local day, and five also appears in a second entry with 3.0. At
    // nextDay the record holds a dollars point and a 5.0 point, and the current snapshot holds
    // 1.0.
    const auto account = accountWithHistory({ point(nextDay, 1.0) },
        { { point(nine, 1.0), point(five, 2.0) }, { point(five, 3.0) },
            { point(nextDay, 4.0, UsageUnit::dollars), point(nextDay, 5.0) } });

    for (const auto &trend : { account->trendHistory(), account->billingTrendHistory() }) {
        ASSERT_EQ(trend.size(), 2u);
        // The trend keeps the day's latest instant (five, not nine), and at a shared instant the
        // first value met.
        EXPECT_EQ(trend[0], point(five, 2.0)) << "of two points at one instant the first met stays";
        // The current snapshot's 1.0 at nextDay does not replace the recorded 5.0, and the dollars
        // point is left out.
        EXPECT_EQ(trend[1], point(nextDay, 5.0)) << "points of another unit are left out";
    }
}

TEST(AccountDerivedStateTest, TrendFallbacks)
{
    const UsagePoint tokens = point(100.0, 7.0, UsageUnit::tokens);
    const std::vector<UsagePoint> current = { point(200.0, 1.0), tokens };

    EXPECT_TRUE(makeAccount()->trendHistory().empty()) << "no snapshot";
    EXPECT_TRUE(accountWithHistory({}, { { point(50.0, 1.0) } })->trendHistory().empty()) << "empty current series";
    // When the record holds nothing in the current unit, the current series comes back unchanged,
    // its tokens point included.
    EXPECT_EQ(accountWithHistory(current, { { tokens } })->trendHistory(), current) << "nothing of the current unit";
    EXPECT_EQ(accountWithHistory(current, {})->trendHistory(), current) << "no stored history";
}

TEST(AccountDerivedStateTest, TrendShowsThe90LatestDaysThatHavePoints)
{
    std::vector<UsagePoint> points;
    // Points two days apart, so counting calendar days would give fewer than 90 points.
    for (int day = 0; day < 100; ++day)
        points.push_back(point(addingCalendarDays(localInstant(2024, 1, 1, 12, 0), day * 2), day));
    // The record holds all 100 points in reverse order. The trend still comes out in date order,
    // keeping the 90 newest days that have a point: points[10] through points[99].
    const auto account = accountWithHistory({ points.back() }, { { points.rbegin(), points.rend() } });

    const std::vector<UsagePoint> trend = account->trendHistory();
    ASSERT_EQ(trend.size(), 90u);
    EXPECT_EQ(trend.front(), points[10]);
    EXPECT_EQ(trend.back(), points[99]);
}

TEST(AccountDerivedStateTest, TrendGroupsByLocalDayAcrossDaylightSavingChanges)
{
    struct Case {
        const char *zone;
        QDate date;
    };
    // Spring forward (23-hour day) and fall back (25-hour day) in two zones.
    const std::vector<Case> cases = {
        { "America/New_York", QDate(2024, 3, 10) },
        { "America/New_York", QDate(2024, 11, 3) },
        { "Europe/Berlin", QDate(2024, 3, 31) },
        { "Europe/Berlin", QDate(2024, 10, 27) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString());
        ScopedEnvironment environment(c.zone, "en_US");
        const Instant dayBefore = localInstant(c.date.addDays(-1), 23, 30);
        const Instant early = localInstant(c.date, 0, 30);
        const Instant late = localInstant(c.date, 23, 30);
        const Instant dayAfter = localInstant(c.date.addDays(1), 0, 30);
        // 00:30 to 23:30 spans 22 real hours on a 23-hour spring day and 24 on a 25-hour autumn
        // day. This proves each case's date is the day of a clock change.
        ASSERT_EQ(late - early, c.date.month() == 3 ? 22 * 3600 : 24 * 3600) << "the day has a clock change";
        const auto account = accountWithHistory({ point(late, 1.0) },
            { { point(dayBefore, 1.0), point(late, 2.0) }, { point(early, 3.0), point(dayAfter, 4.0) } });

        // early and late share a local day, and only the later instant survives; the points just
        // before midnight and just after it keep their own days.
        EXPECT_EQ(dates(account->trendHistory()), (std::vector<Instant> { dayBefore, late, dayAfter }));
    }
}

} // namespace

namespace {

// Three refreshes a day, each with 30 daily points: most instants repeat from one refresh to the next with new
// values, some move within their day, and some billing points use another unit.
UsageSnapshot refreshAt(int index)
{
    const Instant start = localInstant(2024, 1, 1, 9, 0);
    std::vector<UsagePoint> usage;
    std::vector<UsagePoint> billing;
    for (int day = 30; day > 0; --day) {
        // Each point moves one day per three refreshes. On odd days it also moves (index % 3)
        // hours. For example, index 4 on day 1 gives Jan 1 at 10:00: zero days shifted, plus one
        // hour.
        const Instant date = addingCalendarDays(start, index / 3 - day) + (index % 3) * 3600.0 * (day % 2);
        usage.push_back(point(date, index * 100 + day));
        // Every seventh day's billing point is in credits rather than dollars.
        billing.push_back(point(date, index + day * 0.5, day % 7 == 0 ? UsageUnit::credits : UsageUnit::dollars));
    }
    // The snapshot is captured 8 hours after the previous one, so three refreshes fall on each
    // day.
    return snapshot(start + index * 8 * 3600.0, {}, usage, billing);
}

TEST(AccountDerivedStateTest, StoredTrendsAreTheDerivationFromTheFullHistory)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("trends.store"));
    QByteArray unreadable = *JsonCodec::encode(refreshAt(0));
    // Changing the source makes this entry undecodable. It starts the record, so trend upkeep must
    // work past an entry it cannot read.
    unreadable.replace("officialAPI", "carrierPigeon");
    {
        const auto store = openStore(path);
        const auto account = makeAccount();
        account->setSnapshotHistoryData("[" + unreadable + "]");
        store->insert(account);
        for (int index = 0; index < 100; ++index) {
            SCOPED_TRACE(index);
            ASSERT_TRUE(account->setSnapshot(refreshAt(index)));
            ASSERT_TRUE(account->record(refreshAt(index)));
            // Checks after the first refresh, midway, and around the 90th entry, where trimming of
            // the record begins, then at the end.
            if (index == 0 || index == 45 || index == 89 || index == 90 || index == 99) {
                expectTrendsDerivedFromHistory(*account);
                ASSERT_TRUE(store->save());
            }
        }
        ASSERT_TRUE(store->save());
    }

    // A save of an account whose trends were never read keeps them as they are.
    {
        const auto untouched = openStore(path);
        // Only the label changes. The trends, never read in this store, must be saved back as they
        // were loaded.
        untouched->accounts().front()->setLabel(QStringLiteral("Relabelled"));
        ASSERT_TRUE(untouched->save());
    }

    // Read back with the stored trends, then recorded on: each trim derives them from the points kept on disk.
    const auto store = openStore(path);
    const auto account = store->accounts().front();
    const std::vector<UsagePoint> stored = account->trendHistory();
    // The trends loaded from disk must already equal a fresh derivation from the loaded snapshot
    // and record.
    EXPECT_EQ(stored, derivedTrend(account->snapshot(), account->snapshotHistory(), &UsageSnapshot::history));
    for (int index = 100; index < 104; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(account->setSnapshot(refreshAt(index)));
        ASSERT_TRUE(account->record(refreshAt(index)));
        ASSERT_TRUE(store->save());
        // Each reopened store must hold trends matching its own record after the trims.
        const auto reopened = openStore(path);
        expectTrendsDerivedFromHistory(*reopened->accounts().front());
    }
    EXPECT_EQ(account->snapshotHistory().size(), 90u);
    expectTrendsDerivedFromHistory(*account);

    // Days are those of the zone in force when the trend is read; refreshes under the new zone go on from there.
    const std::vector<UsagePoint> newYork = account->trendHistory();
    ScopedEnvironment tokyo("Asia/Tokyo", "en_US");
    // Local days differ in the new zone, so the same data gives a different trend, still equal to
    // a fresh derivation.
    EXPECT_NE(account->trendHistory(), newYork);
    expectTrendsDerivedFromHistory(*account);
    for (int index = 104; index < 110; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(account->setSnapshot(refreshAt(index)));
        ASSERT_TRUE(account->record(refreshAt(index)));
        expectTrendsDerivedFromHistory(*account);
    }
    ASSERT_TRUE(store->save());
    expectTrendsDerivedFromHistory(*openStore(path)->accounts().front());
}

// One day's points of a series in one unit, as a table of date and value.
std::vector<std::pair<Instant, double>> dayTable(const DailyTrends &trends, DailyTrends::Series series, UsageUnit unit)
{
    std::vector<std::pair<Instant, double>> table;
    for (const UsagePoint &day : trends.points(series, unit))
        table.emplace_back(day.date, day.value);
    return table;
}

TEST(AccountDerivedStateTest, TrendsKeptEntryByEntryEqualTrendsDerivedFromTheEntriesHeld)
{
    // Entries whose points revise, repeat, move later or earlier within their day, or leave a day out, with a few
    // entries of no points at all; held in windows of several lengths, read back from their bytes between steps.
    const Instant start = localInstant(2024, 3, 8, 22, 0);
    const auto entry = [start](int index) {
        DailyTrends::Contribution points;
        // Every entry with index % 11 == 5 has no points at all.
        if (index % 11 == 5)
            return points;
        for (int day = 0; day < 6; ++day) {
            if ((index + day) % 5 == 0)
                continue;
            // A point lies at 01:30 or at 00:00, 04:00 or 08:00. The start at 22:00 on 8 March,
            // with Berlin's clock change at the end of that month, lets offsets cross day
            // boundaries.
            const double hour = (index * 7 + day * 3) % 5 == 0 ? 1.5 : (index % 3) * 4.0;
            const Instant date = addingCalendarDays(start, index / 4 + day) + hour * 3600.0;
            // Entries with index % 4 == 1 repeat the value 1.0; the others revise values per
            // index.
            points.usage.push_back(point(date, index % 4 == 1 ? 1.0 : index * 10.0 + day));
            points.billing.push_back(point(date, day, day == 2 ? UsageUnit::credits : UsageUnit::dollars));
        }
        return points;
    };
    for (const int window : { 1, 2, 5, 13 }) {
        SCOPED_TRACE(window);
        DailyTrends kept;
        for (int index = 0; index < 60; ++index) {
            SCOPED_TRACE(index);
            if (index == 30)
                setTimeZone("Europe/Berlin"); // days of a new zone: what is kept is derived again in it
            // Days depend on the zone, so after a zone change the kept trends are rebuilt from the
            // entries still held. For example, with window 5 at index 30, the rebuild adds 25 to
            // 29.
            if (kept.zone() != DailyTrends::currentZone()) {
                kept = DailyTrends();
                for (int held = std::max(0, index - window); held < index; ++held)
                    kept.add(entry(held));
            }
            kept.add(entry(index));
            // Once the window is full, each add is paired with a removeOldest, so kept always
            // covers the latest window entries. Window 1 keeps just the entry being added.
            if (index >= window)
                kept.removeOldest();
            // A round trip through bytes after every step means the encoded form must carry all
            // that later adds and removals need.
            std::optional<DailyTrends> read = DailyTrends::decode(kept.encode());
            ASSERT_TRUE(read.has_value());
            kept = std::move(*read);

            DailyTrends derived;
            for (int held = std::max(0, index + 1 - window); held <= index; ++held)
                derived.add(entry(held));
            // derived is built from scratch from the same entries that kept should now cover.
            ASSERT_EQ(kept.entryCount(), derived.entryCount());
            for (const auto &[series, unit] : { std::pair { DailyTrends::Series::usage, UsageUnit::requests },
                     std::pair { DailyTrends::Series::billing, UsageUnit::dollars },
                     std::pair { DailyTrends::Series::billing, UsageUnit::credits } })
                ASSERT_EQ(dayTable(kept, series, unit), dayTable(derived, series, unit));
        }
        // The zone is restored so the next window size starts again in the default zone.
        setTimeZone(kDefaultTimeZone);
    }
}

} // namespace
