/*
 * Checks that a store file changed by hand or by another program still opens and keeps saving. The
 * cases include history rows with unexpected SQLite types, positions at the integer limit, a
 * dropped history table, a trigger that refuses one account, and texts whose bytes are not UTF-8.
 * Each test seeds a store, alters it through RawFile with plain SQL, opens it with openStore,
 * changes accounts and saves. It then checks what a reopened store reads, the raw rows, or both.
 * Raw comparisons use quote, typeof or hex, so a changed SQLite type fails a test just as a
 * changed value would.
 */
#include "StoreTestData.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// Rows other programs or hand edits leave in a store: each stays on disk as it is, and keeps neither its own account
// nor any other from being saved.
class StoreOddRowsTest : public StoreTest {
protected:
    // Saved accounts with these labels, each with `entries` history entries (snapshots captured at 1, 2, ...).
    void seed(std::initializer_list<const char *> labels, int entries)
    {
        // Each label gets a later creation time (100, 101, ...), and the tests read accounts()[0]
        // as the first label and accounts()[1] as the second.
        const auto store = openStore(storePath());
        Instant createdAt = 100.0;
        for (const char *label : labels) {
            auto account = makeAccount(QString::fromUtf8(label), createdAt++);
            // Entry n is a snapshot captured at n with one point at 86400 × n of value n, so three
            // entries give captured times 1, 2, 3. With zero entries the loop does not run.
            for (int entry = 1; entry <= entries; ++entry)
                ASSERT_TRUE(account->record(snapshot(entry, {}, { point(entry * 86400.0, entry) })));
            store->insert(account);
        }
        ASSERT_TRUE(store->save());
    }

    // Keeps the order snapshotHistory gives, so expectations compare the whole sequence, order
    // included.
    static std::vector<Instant> capturedAts(const ProviderAccount &account)
    {
        std::vector<Instant> result;
        for (const UsageSnapshot &entry : account.snapshotHistory())
            result.push_back(entry.capturedAt);
        return result;
    }

    // Every history row of the account of this label, as SQLite holds it (types included), in position order.
    static QString historyOnDisk(RawFile &raw, const QString &label)
    {
        // Sorting by typeof(position) first groups rows by SQLite type name, and position then
        // orders rows within each group.
        return raw
            .value(QStringLiteral("SELECT group_concat(quote(position) || ':' || quote(data) || ':' || quote(points), "
                                  "'|') FROM (SELECT * FROM SnapshotHistory WHERE account = (SELECT pk FROM "
                                  "ProviderAccount WHERE label = ?) ORDER BY typeof(position), position)"),
                { label })
            .toString();
    }
};

TEST_F(StoreOddRowsTest, HistoryRowsThatCannotBeReadStayOnDiskOutOfTheHistoryAndNewPositionsPassThem)
{
    seed({ "work", "home" }, 3);
    struct Case {
        const char *name;
        const char *change;
    };
    // Each turns the work account's second entry into a row this version cannot read.
    const std::vector<Case> cases = {
        { "a text position", "UPDATE SnapshotHistory SET position = 'second' WHERE position = 1" },
        { "a fractional position", "UPDATE SnapshotHistory SET position = 1.5 WHERE position = 1" },
        { "data held as text", "UPDATE SnapshotHistory SET data = CAST(data AS TEXT) WHERE position = 1" },
        { "data held as a number", "UPDATE SnapshotHistory SET data = 7 WHERE position = 1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy named after the case, so one case's edit never reaches
        // the next and the seeded file stays as saved.
        const QString path = m_directory.filePath(QString::fromLatin1(c.name) + QStringLiteral(".store"));
        ASSERT_TRUE(QFile::copy(storePath(), path));
        QString oddRow;
        {
            RawFile raw(path);
            // The appended condition limits the edit to the work account's row; the test takes
            // work as pk 1 because it was inserted first, and home keeps all three entries.
            raw.value(QString::fromLatin1(c.change) + QStringLiteral(" AND account = 1"));
            // Taken before the store opens the file, so the end of the case can show the odd row
            // comes back exactly as it was.
            oddRow = raw.value(QStringLiteral("SELECT quote(position) || quote(data) || quote(points) FROM "
                                              "SnapshotHistory WHERE account = 1 AND NOT (typeof(position) = "
                                              "'integer' AND typeof(data) = 'blob')"))
                         .toString();
            ASSERT_FALSE(oddRow.isEmpty());
        }
        {
            const auto store = openStore(path);
            const auto work = store->accounts()[0];
            // The unreadable row is left out of the history: from 1, 2, 3 only 1 and 3 load.
            EXPECT_EQ(capturedAts(*work), (std::vector<Instant> { 1.0, 3.0 }));
            // Two refreshes of every account, saved together.
            for (const Instant capturedAt : { 4.0, 5.0 }) {
                for (const auto &account : store->accounts())
                    ASSERT_TRUE(account->adoptSnapshot(snapshot(capturedAt), capturedAt));
                QString error;
                ASSERT_TRUE(store->save(&error)) << error.toStdString();
            }
            EXPECT_EQ(capturedAts(*work), (std::vector<Instant> { 1.0, 3.0, 4.0, 5.0 }));
            expectTrendsDerivedFromHistory(*work);
        }
        // A fresh open reads only the file. Work gains 4 and 5 after 3, and home, whose rows were
        // never edited, has all five.
        const auto reopened = openStore(path);
        EXPECT_EQ(capturedAts(*reopened->accounts()[0]), (std::vector<Instant> { 1.0, 3.0, 4.0, 5.0 }));
        EXPECT_EQ(capturedAts(*reopened->accounts()[1]), (std::vector<Instant> { 1.0, 2.0, 3.0, 4.0, 5.0 }));
        RawFile raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("SELECT quote(position) || quote(data) || quote(points) FROM "
                                           "SnapshotHistory WHERE account = 1 AND NOT (typeof(position) = "
                                           "'integer' AND typeof(data) = 'blob')"))
                      .toString(),
            oddRow);
    }
}

TEST_F(StoreOddRowsTest, HistoryPositionsNeverOverflowAndTheOrderIsKept)
{
    seed({ "work" }, 3);
    {
        // The last entry sits at the highest position SQLite has; an unreadable row holds a low one.
        RawFile raw(storePath());
        // The entry captured at 3 moves to 2^63 − 1, the largest SQLite integer, so a new position
        // taken as the last one plus one would overflow.
        raw.value(QStringLiteral("UPDATE SnapshotHistory SET position = 9223372036854775807 WHERE position = 2"));
        // A fractional position with blob data makes a row that cannot be read.
        raw.value(QStringLiteral("INSERT INTO SnapshotHistory (account, position, data) VALUES (1, 0.5, x'00')"));
        // Text data at position 1 makes the entry captured at 2 unreadable too, leaving 1 at
        // position 0 and 3 at the top.
        raw.value(QStringLiteral("UPDATE SnapshotHistory SET data = 'kept' WHERE position = 1"));
    }
    {
        const auto store = openStore(storePath());
        const auto work = store->accounts().front();
        EXPECT_EQ(capturedAts(*work), (std::vector<Instant> { 1.0, 3.0 }));
        // Each record is saved on its own, so both saves must find a free position without going
        // past the limit.
        ASSERT_TRUE(work->record(snapshot(4.0)));
        QString error;
        ASSERT_TRUE(store->save(&error)) << error.toStdString();
        ASSERT_TRUE(work->record(snapshot(5.0)));
        ASSERT_TRUE(store->save(&error)) << error.toStdString();
        EXPECT_EQ(capturedAts(*work), (std::vector<Instant> { 1.0, 3.0, 4.0, 5.0 }));
    }
    const auto reopened = openStore(storePath());
    EXPECT_EQ(capturedAts(*reopened->accounts().front()), (std::vector<Instant> { 1.0, 3.0, 4.0, 5.0 }));
    RawFile raw(storePath());
    // The rows that cannot be read are where they were; the others are numbered around them.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(quote(position) || typeof(data), ' ') FROM (SELECT * FROM "
                                       "SnapshotHistory ORDER BY position)"))
                  .toString(),
        QStringLiteral("0blob 0.5blob 1text 2blob 3blob 4blob"));
}

TEST_F(StoreOddRowsTest, AMissingHistoryTableIsMadeAgainAndEveryAccountStillSaves)
{
    seed({ "work", "home" }, 2);
    {
        RawFile raw(storePath());
        // The accounts stay and every history row goes with the table.
        raw.value(QStringLiteral("DROP TABLE SnapshotHistory"));
    }
    {
        const auto store = openStore(storePath());
        ASSERT_EQ(store->accounts().size(), 2u);
        EXPECT_TRUE(store->accounts().front()->snapshotHistory().empty());
        for (const auto &account : store->accounts())
            ASSERT_TRUE(account->adoptSnapshot(snapshot(7.0), 7.0));
        QString error;
        // A successful save here shows the table is created again when it is written.
        ASSERT_TRUE(store->save(&error)) << error.toStdString();
    }
    const auto reopened = openStore(storePath());
    for (const auto &account : reopened->accounts()) {
        // Only the new entry survives; the seeded entries were lost with the dropped table.
        EXPECT_EQ(capturedAts(*account), std::vector<Instant> { 7.0 });
        EXPECT_EQ(account->lastRefreshAt(), std::optional<Instant>(7.0));
    }
}

TEST_F(StoreOddRowsTest, AnAccountSQLiteRefusesIsNamedAndKeptPendingWhileTheOthersAreSaved)
{
    seed({ "work", "home", "team" }, 1);
    {
        // Another program's rule that refuses one account's rows.
        RawFile raw(storePath());
        // The trigger aborts updates only; inserts still run, so the account added below is
        // written.
        raw.value(QStringLiteral("CREATE TRIGGER refuseHome BEFORE UPDATE ON ProviderAccount WHEN NEW.label = 'home' "
                                 "BEGIN SELECT RAISE(ABORT, 'home is read-only'); END"));
    }
    const auto store = openStore(storePath());
    // Counts saveFailed emissions and keeps their arguments.
    QSignalSpy failures(store.get(), &AccountStore::saveFailed);
    const auto added = makeAccount(QStringLiteral("added"), 900.0);
    store->insert(added);
    for (const auto &account : store->accounts()) {
        ASSERT_TRUE(account->adoptSnapshot(snapshot(2.0), 2.0));
        account->setSyncMessage(QStringLiteral("Refresh completed"));
    }
    const auto home = store->accounts()[1];
    ASSERT_EQ(home->label(), QStringLiteral("home"));

    QString error;
    // The save reports failure, yet the other accounts are written, as the second store opened
    // below shows.
    EXPECT_FALSE(store->save(&error));
    // The message names the label in quotes and gives the trigger's RAISE text in parentheses.
    EXPECT_EQ(error, QStringLiteral("\"home\" could not be saved (home is read-only)."));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.front().front().toString(), error);
    // Only home stays pending. The added and work accounts were written, so they have no changes
    // left.
    EXPECT_TRUE(store->hasChanges());
    EXPECT_TRUE(store->hasChanges(*home));
    EXPECT_FALSE(store->hasChanges(*added));
    EXPECT_FALSE(store->hasChanges(*store->accounts()[0]));
    EXPECT_EQ(capturedAts(*home), (std::vector<Instant> { 1.0, 2.0 }));

    {
        // A second store reads the file on its own, showing what the failed save actually wrote.
        const auto other = openStore(storePath());
        ASSERT_EQ(other->accounts().size(), 4u);
        for (const auto &account : other->accounts()) {
            const bool refused = account->label() == QLatin1String("home");
            // Home's update was aborted, so its row still holds the message it had when seeded.
            EXPECT_EQ(account->syncMessage(),
                refused ? QStringLiteral("Not refreshed yet") : QStringLiteral("Refresh completed"));
            // The added account has only the new entry; the refused one only the old.
            std::vector<Instant> expected = { 1.0, 2.0 };
            if (refused)
                expected = { 1.0 };
            else if (account->label() == QLatin1String("added"))
                expected = { 2.0 };
            EXPECT_EQ(capturedAts(*account), expected) << account->label().toStdString();
        }
    }

    // Once the rule is gone the pending change is saved with the next save.
    {
        RawFile raw(storePath());
        // Removing the trigger lets the same store retry home, which still has changes.
        raw.value(QStringLiteral("DROP TRIGGER refuseHome"));
    }
    ASSERT_TRUE(store->save(&error)) << error.toStdString();
    EXPECT_FALSE(store->hasChanges());
    {
        RawFile raw(storePath());
        // Prints the history's account:position pairs for inspection only; nothing is asserted on
        // it.
        qDebug() << raw.value(
            QStringLiteral("SELECT group_concat(account || ':' || position, ' ') FROM SnapshotHistory"));
    }
    const auto reopened = openStore(storePath());
    EXPECT_EQ(capturedAts(*reopened->accounts()[1]), (std::vector<Instant> { 1.0, 2.0 }));
    EXPECT_EQ(reopened->accounts()[1]->syncMessage(), QStringLiteral("Refresh completed"));
}

TEST_F(StoreOddRowsTest, TextsThatAreNotUtf8SurviveASaveOfTheirRowByteForByte)
{
    // Zero entries gives an account with no history rows.
    seed({ "work" }, 0);
    {
        RawFile raw(storePath());
        // Casting a blob to TEXT stores bytes that are not valid UTF-8 as a text value.
        raw.value(QStringLiteral("UPDATE ProviderAccount SET label = CAST(x'41FF42C3' AS TEXT), "
                                 "identityDetail = CAST(x'C0AF' AS TEXT), planName = CAST(x'E282' AS TEXT)"));
    }
    {
        const auto store = openStore(storePath());
        const auto work = store->accounts().front();
        // Each invalid sequence reads as U+FFFD: 0x41 is A, 0xFF is invalid, 0x42 is B, and 0xC3
        // is a lead byte with nothing after it.
        EXPECT_EQ(work->label(), QStringLiteral("A\uFFFDB\uFFFD"));
        // The message change makes the save write this row, so the untouched label and
        // identityDetail must survive a real write.
        work->setSyncMessage(QStringLiteral("Refresh completed"));
        // A text that is written is stored as what it now is.
        work->setPlanName(QStringLiteral("Team"));
        ASSERT_TRUE(store->save());
    }
    RawFile raw(storePath());
    // hex compares bytes exactly, and typeof confirms the label is still stored as text.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT typeof(label) || hex(label) || ' ' || hex(identityDetail) || ' ' || "
                                       "planName || ' ' || syncMessage FROM ProviderAccount")),
        QStringLiteral("text41FF42C3 C0AF Team Refresh completed"));
}

} // namespace
