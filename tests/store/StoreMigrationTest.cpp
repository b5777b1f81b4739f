/*
 * Builds store files in the layouts that came before this one, with raw SQL through RawFile, then
 * checks what AccountStore::open does to them: it moves them to layout 4, keeps every value, and
 * sets aside rows it cannot move without losing them. Free helpers write a layout-one file, turn a
 * saved store back into layout three or two, plant a row that an earlier migration set aside,
 * force a NULL into a NOT NULL column, and dump columns or values exactly as SQLite holds them.
 * Several tests kill a child process at a named open step through setOpenProbe, then compare the
 * file's bytes. Together with user_version, this shows that each migration commits all at once or
 * not at all.
 */
#include "StoreTestData.h"

#include "domain/JsonCodec.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// Stores of the layouts before this one, moved to it when opened.
class StoreMigrationTest : public StoreTest { };

// A store file as the previous layout wrote it: the whole history of an account as one JSON array in its row.
void writeOneBlobHistoryStore(const QString &path, const std::vector<std::pair<QString, QVariant>> &accounts)
{
    // A plain SQLite connection, outside AccountStore, so the file holds exactly what these
    // statements write and nothing the store would add.
    RawFile raw(path);
    raw.value(QStringLiteral("PRAGMA journal_mode = WAL"));
    // The file gets the same journal mode and application id that store files carry, so it differs
    // from a real file of that layout only in its rows.
    raw.value(QStringLiteral("PRAGMA application_id = 1414952497"));
    // Layout one: the whole history sits in the snapshotHistoryData column of each row, and there
    // are no trendData or snapshotSummary columns.
    raw.value(QStringLiteral(
        "CREATE TABLE ProviderAccount (pk INTEGER PRIMARY KEY, id TEXT NOT NULL, providerRaw TEXT NOT NULL, "
        "label TEXT NOT NULL, accountKindRaw TEXT NOT NULL, planName TEXT NOT NULL, detectedMetadataData BLOB, "
        "identityDetail TEXT, modelScope TEXT, agentScope TEXT, agentRosterText TEXT, agentBudgetsData BLOB, "
        "agentCount INTEGER, renewalDate REAL, connectionModeRaw TEXT NOT NULL, createdAt REAL NOT NULL, "
        "lastRefreshAt REAL, syncStatusRaw TEXT NOT NULL, syncMessage TEXT NOT NULL, snapshotData BLOB, "
        "snapshotHistoryData BLOB, sampleDataEnabled INTEGER NOT NULL)"));
    // user_version 1 is what the migration reads to choose its starting point; the tests expect 4
    // once it is done.
    raw.value(QStringLiteral("PRAGMA user_version = 1"));
    // Each account gets the next creation time (10, 11, 12, ...), so rows load in insertion order,
    // and each current snapshot has a point at its own time.
    double createdAt = 10.0;
    for (const auto &[label, history] : accounts) {
        const QByteArray current = *JsonCodec::encode(snapshot(createdAt, {}, { point(createdAt, 1.0) }));
        // A NULL QVariant in `history` becomes a NULL column, which is how the "none" account is
        // written.
        raw.value(QStringLiteral("INSERT INTO ProviderAccount (id, providerRaw, label, accountKindRaw, planName, "
                                 "identityDetail, connectionModeRaw, createdAt, syncStatusRaw, syncMessage, "
                                 "snapshotData, snapshotHistoryData, sampleDataEnabled) "
                                 "VALUES (?, 'openai', ?, 'api', '', NULL, 'apiKey', ?, 'current', 'ok', ?, ?, 0)"),
            { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), label, createdAt++, current, history });
    }
}

// The account table's columns, as every layout since the history rows names them.
const QString kLayoutThreeColumns = QStringLiteral(
    "id, providerRaw, label, accountKindRaw, planName, detectedMetadataData, identityDetail, modelScope, agentScope, "
    "agentRosterText, agentBudgetsData, agentCount, renewalDate, connectionModeRaw, createdAt, lastRefreshAt, "
    "syncStatusRaw, syncMessage, snapshotData, sampleDataEnabled, trendData, snapshotSummary");

// Rewrites a store of this layout as the one before it laid its account table out: the trends, then the summary,
// after the snapshot and the sample flag.
void toLayoutThree(const QString &path)
{
    // The rows are copied through a renamed table, because SQLite cannot move existing columns to
    // new positions.
    RawFile raw(path);
    raw.value(QStringLiteral("ALTER TABLE ProviderAccount RENAME TO Current"));
    // Layout three's column order: sampleDataEnabled, trendData and snapshotSummary come after
    // snapshotData. In kThisLayout, snapshotSummary comes before snapshotData and trendData comes
    // last.
    raw.value(QStringLiteral(
        "CREATE TABLE ProviderAccount (pk INTEGER PRIMARY KEY, id TEXT NOT NULL, providerRaw TEXT NOT NULL, "
        "label TEXT NOT NULL, accountKindRaw TEXT NOT NULL, planName TEXT NOT NULL, detectedMetadataData BLOB, "
        "identityDetail TEXT, modelScope TEXT, agentScope TEXT, agentRosterText TEXT, agentBudgetsData BLOB, "
        "agentCount INTEGER, renewalDate REAL, connectionModeRaw TEXT NOT NULL, createdAt REAL NOT NULL, "
        "lastRefreshAt REAL, syncStatusRaw TEXT NOT NULL, syncMessage TEXT NOT NULL, snapshotData BLOB, "
        "sampleDataEnabled INTEGER NOT NULL, trendData BLOB, snapshotSummary BLOB)"));
    // The copy goes by column name and carries pk along, so every value stays in its own column
    // and every row keeps the key that its SnapshotHistory rows point at.
    raw.value(
        QStringLiteral("INSERT INTO ProviderAccount (pk, %1) SELECT pk, %1 FROM Current").arg(kLayoutThreeColumns));
    raw.value(QStringLiteral("DROP TABLE Current"));
    raw.value(QStringLiteral("PRAGMA user_version = 3"));
}

// Rewrites a store of this layout as the one before the summaries: that of the trends amid the row, less the summary.
void toLayoutTwo(const QString &path)
{
    // Layout two is layout three without the summary column, so it is built from layout three and
    // then one column is dropped.
    toLayoutThree(path);
    RawFile raw(path);
    raw.value(QStringLiteral("ALTER TABLE ProviderAccount DROP COLUMN snapshotSummary"));
    raw.value(QStringLiteral("PRAGMA user_version = 2"));
}

// Adds what an earlier migration leaves of a row it could not move: a copy of the row labelled `label`, under the key
// `key` (an SQL expression over that row), in a table of their own, with a NULL where the account table takes none.
void keepAsideAsBefore(const QString &path, const QString &key, const QString &label)
{
    // A connection opened inside this function; the caller must not hold other writes open on the
    // file.
    RawFile raw(path);
    // CREATE TABLE ... AS with WHERE 0 copies the column names but no rows, and SQLite keeps
    // neither the NOT NULL constraints nor the primary key. That is why this table can hold the
    // NULL set below, and a pk that another table already uses.
    raw.value(QStringLiteral("CREATE TABLE ProviderAccountKept AS SELECT * FROM ProviderAccount WHERE 0"));
    // `key` is spliced in as SQL: "2" and "77" place the copy under those keys, and "pk" keeps the
    // row's own key.
    raw.value(QStringLiteral("INSERT INTO ProviderAccountKept (pk, %1) SELECT %2, %1 FROM ProviderAccount "
                             "WHERE label = ?")
                  .arg(kLayoutThreeColumns, key),
        { label });
    // syncMessage NULL is the reason that the kept row's notice gives: "(syncMessage is NULL)".
    raw.value(QStringLiteral("UPDATE ProviderAccountKept SET syncMessage = NULL"));
}

// The account table's columns in their order in the file.
QString columnOrder(const QString &path)
{
    RawFile raw(path);
    return raw.value(QStringLiteral("SELECT group_concat(name, ', ') FROM pragma_table_info('ProviderAccount')"))
        .toString();
}

// This layout's expected order, pk included: the snapshot and trend blobs come at the end of the
// row, after the summary.
const QString kThisLayout = QStringLiteral(
    "pk, id, providerRaw, label, accountKindRaw, planName, detectedMetadataData, identityDetail, modelScope, "
    "agentScope, agentRosterText, agentBudgetsData, agentCount, renewalDate, connectionModeRaw, createdAt, "
    "lastRefreshAt, syncStatusRaw, syncMessage, sampleDataEnabled, snapshotSummary, snapshotData, trendData");

// Every value of every row of `table` (with these columns), with its type, exactly as SQLite holds it.
QString everyValue(const QString &path, const QString &table, const QString &columns)
{
    // Each column becomes typeof(...) || ':' || quote(...). Two dumps are equal only if every
    // value has the same storage class and the same literal, so text "1" and integer 1 differ.
    // quote(NULL) returns the text NULL, so a NULL value does not empty the whole row.
    QStringList values;
    for (const QString &column : columns.split(QStringLiteral(", ")))
        values << QStringLiteral("typeof(\"%1\") || ':' || quote(\"%1\")").arg(column);
    // `table` is placed right after FROM, so callers can add a WHERE clause to it. Column names
    // are double-quoted, so "tag count" works even with its space.
    RawFile raw(path);
    return raw
        .value(QStringLiteral("SELECT group_concat(row, ' | ') FROM (SELECT %1 AS row FROM %2 ORDER BY pk)")
                   .arg(values.join(QStringLiteral(" || ', ' || ")), table))
        .toString();
}

// Migration from layout one: history entries that can be read, cannot be read, or are missing must
// all survive, and a kill in the middle must leave the file as it was.
TEST_F(StoreMigrationTest, AStoreOfThePreviousLayoutMovesInOneTransactionKeepingEveryEntry)
{
    // A fixed local time, so the trend's points fall on the days this test expects.
    const Instant day = localInstant(2024, 6, 3, 10, 0);
    const std::vector<UsageSnapshot> readable = {
        snapshot(1.0, {}, { point(day, 1.0), point(day + 86400.0, 2.0) }),
        snapshot(2.0, {}, { point(day + 86400.0, 3.0), point(day + 2 * 86400.0, 4.0) }),
    };
    // The middle history entry has a value in its encoded JSON replaced with one the codec does
    // not know. It cannot be decoded, yet it must still come out of the migration byte for byte.
    QByteArray unknown = *JsonCodec::encode(snapshot(1.5, {}, { point(day, 9.0) }));
    unknown.replace("officialAPI", "carrierPigeon");
    const QByteArray history
        = "[" + *JsonCodec::encode(readable[0]) + "," + unknown + "," + *JsonCodec::encode(readable[1]) + "]";
    // Three accounts: "full" has three entries, "none" has a NULL history, and "garbage" has bytes
    // that are not a JSON array.
    writeOneBlobHistoryStore(storePath(),
        { { QStringLiteral("full"), history }, { QStringLiteral("none"), QVariant(QMetaType::fromType<QByteArray>()) },
            { QStringLiteral("garbage"), QByteArray("not a list") } });
    // The main file's bytes before any open, used to show that killed migrations never committed
    // anything to it.
    const QByteArray oldLayout = fileBytes(storePath());

    // Killed half-way: the old store is untouched and still reads as before.
    for (const int killAfter : { 1, 2 }) {
        SCOPED_TRACE(killAfter);
        const QString path = storePath();
        // The kill happens in a child, so the test process survives. The probe raises SIGKILL
        // after the first or the second migration step. If open returns without the probe firing,
        // the child exits with 3 instead, and the WIFSIGNALED check fails.
        const int status = killedChild([path, killAfter] {
            AccountStore::setOpenProbe([killAfter](const QString &step, int done) {
                if (step == QLatin1String("migration") && done == killAfter)
                    ::raise(SIGKILL);
            });
            AccountStore::open(path);
            ::_exit(3);
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(fileBytes(storePath()), oldLayout);
        RawFile raw(storePath());
        // The version is still 1, and the history blob of "full" is unchanged, so the next open
        // starts over from layout one.
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 1);
        EXPECT_EQ(raw.value(QStringLiteral("SELECT snapshotHistoryData FROM ProviderAccount WHERE label = 'full'"))
                      .toByteArray(),
            history);
    }

    // The next start migrates.
    {
        const auto store = openStore(storePath());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(labels(*store), (std::vector<QString> { "full", "none", "garbage" }));
        const auto full = store->accounts()[0];
        // snapshotHistoryData comes back exactly as written, including the entry that cannot be
        // decoded, while snapshotHistory lists only the two readable entries.
        EXPECT_EQ(full->snapshotHistoryData(), std::optional<QByteArray>(history));
        EXPECT_EQ(full->snapshotHistory(), readable);
        expectTrendsDerivedFromHistory(*full);
        // The readable entries have points on day, day+1, day+1 and day+2, which gives 3 trend
        // points, one for each day.
        EXPECT_EQ(full->trendHistory().size(), 3u);
        EXPECT_FALSE(store->accounts()[1]->snapshotHistoryData().has_value());
        // A blob that is not an array is kept as one entry, and the history is read back as an
        // array around it.
        EXPECT_EQ(store->accounts()[2]->snapshotHistoryData(), std::optional<QByteArray>("[not a list]"));
        EXPECT_TRUE(store->accounts()[2]->snapshotHistory().empty());

        // Recording and saving writes a history row through the new layout, not only the
        // migration's rows.
        ASSERT_TRUE(full->record(snapshot(3.0)));
        ASSERT_TRUE(store->save());
    }
    EXPECT_EQ(columnOrder(storePath()), kThisLayout);
    RawFile raw(storePath());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 4);
    // 5 history rows: the 3 of "full" plus the one recorded above, plus the 1 from "garbage";
    // "none" has none.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM SnapshotHistory")), 5);
    const auto reopened = openStore(storePath());
    // 3 readable entries: the two that were readable before, plus the one just recorded.
    EXPECT_EQ(reopened->accounts()[0]->snapshotHistory().size(), 3u);
}

// Leaves a NULL in a column of the account table that the table declares NOT NULL, as every layout's does: SQLite never
// writes one there, but a hand edit or damage can.
void nullInRequiredColumn(const QString &path, const QString &column, const QString &where)
{
    // The column must be declared exactly as "<column> TEXT NOT NULL"; the assertion below stops
    // the test if not, because the replace would otherwise change nothing.
    const QString required = column + QStringLiteral(" TEXT NOT NULL");
    QString declared;
    {
        RawFile raw(path);
        declared = raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ProviderAccount'")).toString();
        ASSERT_TRUE(declared.contains(required)) << declared.toStdString();
        // writable_schema lets the CREATE statement in sqlite_master be edited, here to drop NOT
        // NULL for a moment.
        raw.value(QStringLiteral("PRAGMA writable_schema = ON"));
        raw.value(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE name = 'ProviderAccount'"),
            { QString(declared).replace(required, column + QStringLiteral(" TEXT")) });
    }
    {
        // A fresh connection, because a connection keeps the schema it read when it opened. Only a
        // new one sees the relaxed column and lets the NULL in; the original declaration is then
        // put back.
        RawFile raw(path);
        raw.value(QStringLiteral("UPDATE ProviderAccount SET %1 = NULL WHERE %2").arg(column, where));
        raw.value(QStringLiteral("PRAGMA writable_schema = ON"));
        raw.value(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE name = 'ProviderAccount'"), { declared });
    }
    // The file now declares the column NOT NULL again, and exactly one row breaks that rule.
    RawFile raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ProviderAccount'")), declared);
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount WHERE typeof(%1) = 'null'").arg(column)), 1);
}

// The account table's columns, as the file declares them.
QString declaredColumns(const QString &path, const QString &table)
{
    // Unlike columnOrder, this reads any table, such as the kept table or one with extra columns.
    RawFile raw(path);
    return raw.value(QStringLiteral("SELECT group_concat(name, ', ') FROM pragma_table_info('%1')").arg(table))
        .toString();
}

// One row of each older layout cannot be moved because its label is NULL. That row is kept aside
// unchanged and reported. The other rows move, and columns added by another tool are kept.
TEST_F(
    StoreMigrationTest, ARowOfAnEarlierLayoutThatCannotMoveIsKeptAsItIsAndNamedWhileTheOthersMoveWithColumnsOfTheirOwn)
{
    struct Layout {
        const char *name;
        int version;
        // A row an earlier migration kept aside under the primary key of the row kept now.
        bool keptBefore = false;
    };
    // Layouts one, two and three, plus layout three with a row that an earlier migration already
    // set aside.
    for (const Layout layout : { Layout { "one history blob", 1 }, Layout { "without the summary", 2 },
             Layout { "trends amid the row", 3 }, Layout { "trends amid the row, with a row kept before", 3, true } }) {
        SCOPED_TRACE(layout.name);
        const QString path = m_directory.filePath(QString::fromLatin1(layout.name) + QStringLiteral(".store"));
        if (layout.version == 1) {
            // In layout one the rows get keys 1, 2 and 3 in the order first, lacking, last.
            writeOneBlobHistoryStore(path,
                { { QStringLiteral("first"), QByteArray("[]") }, { QStringLiteral("lacking"), QByteArray("[1]") },
                    { QStringLiteral("last"), QVariant(QMetaType::fromType<QByteArray>()) } });
        } else {
            {
                // Rows for layouts two and three are saved with this layout, then rewritten in the
                // older form.
                const auto store = openStore(path);
                store->insert(makeAccount(QStringLiteral("first"), 1.0));
                store->insert(makeAccount(QStringLiteral("lacking"), 2.0));
                store->insert(makeAccount(QStringLiteral("last"), 3.0));
                ASSERT_TRUE(store->save());
            }
            if (layout.version == 2)
                toLayoutTwo(path);
            else
                toLayoutThree(path);
        }
        {
            // Columns another tool added, with values of their own.
            RawFile raw(path);
            // The extra columns have an odd type and a name with a space in it. They must stay
            // after this layout's columns and keep their values.
            raw.value(QStringLiteral("ALTER TABLE ProviderAccount ADD COLUMN note VARCHAR(40)"));
            raw.value(QStringLiteral("ALTER TABLE ProviderAccount ADD COLUMN \"tag count\" INTEGER"));
            // "tag count" is pk * 7: 7 for first (pk 1), 14 for lacking (pk 2), 21 for last (pk
            // 3).
            raw.value(QStringLiteral("UPDATE ProviderAccount SET note = 'note of ' || label, \"tag count\" = pk * 7"));
        }
        // The copy of "first" is kept under key 2, which "lacking" also uses, so the row kept now
        // has to go under a key after every other one: 4.
        if (layout.keptBefore)
            keepAsideAsBefore(path, QStringLiteral("2"), QStringLiteral("first"));
        nullInRequiredColumn(path, QStringLiteral("label"), QStringLiteral("label = 'lacking'"));
        // The row's values but its primary key, which a row kept before may have taken.
        QString oldColumns = declaredColumns(path, QStringLiteral("ProviderAccount"));
        oldColumns.remove(QStringLiteral("pk, "));
        const QString keptRow
            = everyValue(path, QStringLiteral("ProviderAccount WHERE typeof(label) = 'null'"), oldColumns);
        // Exactly the lacking row, so there is a value set to compare after the move.
        ASSERT_FALSE(keptRow.isEmpty());

        // 2 is the row's own key, and 4 is the key it gets when an earlier kept row already holds
        // 2.
        const QString keptNow = QStringLiteral("Row %1 of the earlier layout could not be moved to this one and was "
                                               "kept in the file as it was (label is NULL).")
                                    .arg(layout.keptBefore ? 4 : 2);
        // Rows kept earlier are reported first, with their own reason.
        const QString named = layout.keptBefore
            ? QStringLiteral("Row 2 of the earlier layout could not be moved to this one and was kept in the file as "
                             "it was (syncMessage is NULL). ")
                + keptNow
            : keptNow;
        // The second open finds the file already migrated and must report the same kept rows. It
        // must also read the rename saved by the first open.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            QString error;
            const auto store = AccountStore::open(path, &error);
            ASSERT_NE(store, nullptr) << error.toStdString();
            // "lacking" is not among the loaded accounts.
            EXPECT_EQ(labels(*store), (std::vector<QString> { start == 0 ? "first" : "first, renamed", "last" }));
            EXPECT_EQ(store->errorText(), named);
            // Renaming and saving shows that moved rows can be written under this layout.
            store->accounts().front()->setLabel(QStringLiteral("first, renamed"));
            ASSERT_TRUE(store->save());
        }
        EXPECT_EQ(columnOrder(path), kThisLayout + QStringLiteral(", note, tag count"));
        RawFile raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 4);
        // The moved rows keep their keys 1 and 3 and the extra columns' values; the lacking row,
        // 14, is no longer in the account table.
        EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(pk || ':' || note || ':' || \"tag count\", ' | ') "
                                           "FROM ProviderAccount")),
            QStringLiteral("1:note of first:7 | 3:note of last:21"));
        // The kept table holds the lacking row with every value it had, by type and literal.
        EXPECT_EQ(
            everyValue(path, QStringLiteral("ProviderAccountKept WHERE typeof(label) = 'null'"), oldColumns), keptRow);
        // One kept row, or two when an earlier migration had already kept one.
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccountKept")), layout.keptBefore ? 2 : 1);
    }
}

// A column of this layout that a hand edit or another tool took out of the table is added back when the store opens,
// so that saves work again; every value the table still has stays.
TEST_F(StoreMigrationTest, AColumnTheFileLacksIsAddedBackAndTheStoreSavesAgain)
{
    // A store whose file lacks one of this layout's columns must open, load its rows and save
    // again.
    const Instant day = localInstant(2024, 6, 3, 10, 0);
    for (const char *column : { "trendData", "snapshotSummary" }) {
        SCOPED_TRACE(column);
        const QString path = m_directory.filePath(QString::fromLatin1(column) + QStringLiteral(".store"));
        {
            const auto store = openStore(path);
            const auto tracked = makeAccount(QStringLiteral("tracked"), 1.0);
            for (int index = 0; index < 2; ++index) {
                const Instant at = day + index * 86400.0;
                ASSERT_TRUE(tracked->adoptSnapshot(snapshot(at, {}, { point(at, index + 1.0) }), at));
            }
            store->insert(tracked);
            ASSERT_TRUE(store->save());
        }
        {
            RawFile raw(path);
            // DROP COLUMN removes the column together with its values.
            raw.value(QStringLiteral("ALTER TABLE ProviderAccount DROP COLUMN %1").arg(QLatin1String(column)));
        }
        {
            QString error;
            const auto store = AccountStore::open(path, &error);
            ASSERT_NE(store, nullptr) << error.toStdString();
            ASSERT_EQ(labels(*store), (std::vector<QString> { "tracked" }));
            const Instant at = day + 2 * 86400.0;
            // A third snapshot, saved with adoptSnapshot, writes to the column that was put back.
            ASSERT_TRUE(store->accounts()[0]->adoptSnapshot(snapshot(at, {}, { point(at, 3.0) }), at));
            EXPECT_TRUE(store->save(&error)) << error.toStdString();
        }
        const QStringList columns = columnOrder(path).split(QStringLiteral(", "));
        // The column count matches this layout's count, so the missing column was added once, with
        // no duplicate.
        EXPECT_EQ(columns.size(), kThisLayout.split(QStringLiteral(", ")).size());
        EXPECT_TRUE(columns.contains(QLatin1String(column))) << columnOrder(path).toStdString();
        const auto reopened = openStore(path);
        ASSERT_EQ(reopened->accounts().size(), 1u);
        // Three history entries: two saved before the column was dropped and one after.
        EXPECT_EQ(reopened->accounts()[0]->snapshotHistory().size(), 3u);
        expectTrendsDerivedFromHistory(*reopened->accounts()[0]);
        EXPECT_TRUE(reopened->accounts()[0]->snapshotSummary().has_value());
    }
}

// Summaries are computed by a migration in one transaction, and from then on statuses and pulses
// read the stored summary, not the snapshot.
TEST_F(StoreMigrationTest, SnapshotSummariesAreStoredByAMigrationInOneTransactionAndStatusesReadThemAlone)
{
    // An arbitrary current time. The reset is ten minutes before it, and the snapshot is taken an
    // hour before it.
    constexpr Instant kNow = 750000000.0;
    const Instant reset = kNow - 600.0;
    // A billing window with no limit, counted in dollars, which gives the summary its spend
    // fields.
    UsageWindow spend = quotaWindow(QStringLiteral("spend"), UsageHorizon::billing, 12.5, std::nullopt);
    spend.unit = UsageUnit::dollars;
    // The rate window is at 95 of 100, with a reset that has already passed by kNow.
    const UsageSnapshot resetting = snapshot(kNow - 3600.0,
        { quotaWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, 95.0, 100.0, reset), spend },
        { point(kNow - 86400.0, 1.0) });
    // The store as the layout before kept it: written now, then the summaries' column taken out again.
    {
        const auto store = openStore(storePath());
        const auto withSnapshot = makeAccount(QStringLiteral("resetting"), 1.0);
        // setSnapshot gives the account its current snapshot directly, with no history entry.
        ASSERT_TRUE(withSnapshot->setSnapshot(resetting));
        withSnapshot->setLastRefreshAt(kNow - 3600.0);
        withSnapshot->setSyncStatus(SyncStatus::current);
        const auto unreadable = makeAccount(QStringLiteral("unreadable"), 2.0);
        // Snapshot bytes the codec cannot read, so the migration has no summary to compute for
        // this account.
        unreadable->setSnapshotData(QByteArray("{\"source\": 12}"));
        store->insert(withSnapshot);
        store->insert(unreadable);
        store->insert(makeAccount(QStringLiteral("none"), 3.0));
        ASSERT_TRUE(store->save());
    }
    // Turning the file into layout two removes the summaries. The migration has to compute them
    // again, from layout two up to 4.
    toLayoutTwo(storePath());
    const QByteArray oldLayout = fileBytes(storePath());

    // Killed half-way: the old store is untouched.
    const QString path = storePath();
    // The child is killed after the first summary is written, before the migration commits.
    const int status = killedChild([path] {
        AccountStore::setOpenProbe([](const QString &step, int done) {
            if (step == QLatin1String("summaries") && done == 1)
                ::raise(SIGKILL);
        });
        AccountStore::open(path);
        ::_exit(3);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(fileBytes(storePath()), oldLayout);

    // The next start stores every row's summary.
    {
        const auto store = openStore(storePath());
        ASSERT_EQ(labels(*store), (std::vector<QString> { "resetting", "unreadable", "none" }));
        // With the stored summary, the status at kNow is stale. A calm summary below, without
        // nextReset, makes it current.
        EXPECT_EQ(store->accounts()[0]->effectiveSyncStatus(kNow), SyncStatus::stale);
    }
    using Stored = std::optional<std::optional<SnapshotSummary>>;
    // The outer optional tells whether the column holds bytes at all; the inner one holds what
    // those bytes decode to.
    const auto storedSummary = [this](const char *label) -> Stored {
        RawFile raw(storePath());
        const QVariant bytes = raw.value(QStringLiteral("SELECT snapshotSummary FROM ProviderAccount WHERE label = ?"),
            { QString::fromLatin1(label) });
        // A NULL column gives std::nullopt; otherwise the result of decode is used.
        return bytes.isNull() ? std::nullopt : SnapshotSummary::decode(bytes.toByteArray());
    };
    {
        RawFile raw(storePath());
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 4);
    }
    EXPECT_EQ(columnOrder(storePath()), kThisLayout);
    // The summary of the original snapshot, computed in memory, is what the migration must have
    // stored.
    const std::optional<SnapshotSummary> expected = SnapshotSummary::of(resetting);
    EXPECT_EQ(storedSummary("resetting"), Stored(expected));
    EXPECT_EQ(expected->nextReset, std::optional<Instant>(reset));
    EXPECT_TRUE(expected->hasSpend);
    EXPECT_EQ(expected->spendUsed, std::optional<double>(12.5));
    EXPECT_EQ(expected->monitorHealth, UsageHealth::urgent);
    // The snapshot cannot be read, so the stored value is an empty summary, not NULL.
    EXPECT_EQ(storedSummary("unreadable"), Stored(std::optional<SnapshotSummary>()));
    // The account without a snapshot has none to sum up, before the migration or after.
    EXPECT_FALSE(storedSummary("none").has_value());

    // Statuses and pulses read the stored summary, not the snapshot: a summary that says otherwise is believed...
    SnapshotSummary calm = *expected;
    // Unlike the real summary, this one has no reset and is healthy; the snapshot still says
    // otherwise.
    calm.nextReset.reset();
    calm.monitorHealth = UsageHealth::healthy;
    {
        RawFile raw(storePath());
        // Written straight to the file, so only the summary disagrees with the snapshot.
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotSummary = ? WHERE label = 'resetting'"),
            { SnapshotSummary::encode(calm) });
    }
    {
        const auto store = openStore(storePath());
        // Both results follow the planted summary, which shows that the snapshot is not read for
        // them.
        EXPECT_EQ(store->accounts()[0]->effectiveSyncStatus(kNow), SyncStatus::current);
        EXPECT_EQ(store->accounts()[0]->pulse(kNow), UsageHealth::healthy);
    }
    // ...and one that is missing or unreadable is worked out from the snapshot, and stored with the next save.
    for (const QVariant &odd : { QVariant(QMetaType::fromType<QByteArray>()), QVariant(QByteArray("SUM1")) }) {
        {
            RawFile raw(storePath());
            raw.value(
                QStringLiteral("UPDATE ProviderAccount SET snapshotSummary = ? WHERE label = 'resetting'"), { odd });
        }
        const auto store = openStore(storePath());
        const auto account = store->accounts()[0];
        // Computed from the snapshot again: stale and urgent, as with the true summary.
        EXPECT_EQ(account->effectiveSyncStatus(kNow), SyncStatus::stale);
        EXPECT_EQ(account->pulse(kNow), UsageHealth::urgent);
        // A change to the row, so the save writes it and stores the recomputed summary. A NULL
        // QVariant gives empty text here.
        account->setSyncMessage(QStringLiteral("Saved again with ") + odd.toString());
        ASSERT_TRUE(store->save());
        // After the save, the file holds the same summary that the migration had stored.
        EXPECT_EQ(storedSummary("resetting"), Stored(expected));
    }
}

// Layout three puts trendData and snapshotSummary in the middle of the row. The migration moves
// them to the end and keeps every value, key, kept row and history row.
TEST_F(StoreMigrationTest, TheLayoutWithTheTrendsAmidTheRowMovesThemLastInOneTransactionKeepingEveryValue)
{
    // Four captures twelve hours apart, each with a rate window at 0, 10, 20 and 30 of 100, a
    // reset nine days out, a trend point and a billing point.
    const Instant day = localInstant(2024, 6, 3, 10, 0);
    std::vector<UsageSnapshot> recorded;
    for (int index = 0; index < 4; ++index) {
        recorded.push_back(snapshot(day + index * 43200.0,
            { quotaWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, 10.0 * index, 100.0, day + 86400.0 * 9) },
            { point(day + index * 43200.0, index + 1.0) }, { point(day + index * 43200.0, 0.5 * index) }));
    }
    // Everything an account must read back after the move, recorded right after the save with this
    // layout.
    struct Expected {
        QString label;
        ProviderAccountValues values;
        std::vector<UsageSnapshot> history;
        std::vector<UsagePoint> trend;
        std::vector<UsagePoint> billingTrend;
        std::optional<SnapshotSummary> summary;
    };
    std::vector<Expected> expected;
    {
        const auto store = openStore(storePath());
        const auto tracked = makeAccount(QStringLiteral("tracked"), 1.0);
        for (const UsageSnapshot &value : recorded)
            ASSERT_TRUE(tracked->adoptSnapshot(value, value.capturedAt));
        store->insert(tracked);
        store->insert(makeAccount(QStringLiteral("new"), 2.0));
        ASSERT_TRUE(store->save());
        for (const auto &account : store->accounts()) {
            expected.push_back({ account->label(), account->storedValues(), account->snapshotHistory(),
                account->trendHistory(), account->billingTrendHistory(), account->snapshotSummary() });
        }
    }
    // Four history entries. The captures at 10:00 and 22:00 on two days give 2 trend points.
    ASSERT_EQ(expected[0].history.size(), 4u);
    ASSERT_EQ(expected[0].trend.size(), 2u);
    ASSERT_TRUE(expected[0].summary.has_value());
    toLayoutThree(storePath());
    {
        // This row gets key 3, after "tracked" and "new", and the notice names it as Row 3.
        RawFile raw(storePath());
        // A row of values of other types than their columns', as another program may write: unreadable, and kept
        // exactly as it is.
        raw.value(QStringLiteral("INSERT INTO ProviderAccount (%1) VALUES ('5D4C7A36-95D8-4F86-A1B2-8A0C3E2F1B44', "
                                 "'openai', x'FF00', 'api', '', NULL, NULL, NULL, NULL, NULL, NULL, 2.5, 'soon', "
                                 "'apiKey', 'yesterday', NULL, 'current', 'ok', 12.5, 1, 'trends in words', 42)")
                      .arg(kLayoutThreeColumns));
    }
    // A copy of "new" is kept under key 77, a key no account uses.
    keepAsideAsBefore(storePath(), QStringLiteral("77"), QStringLiteral("new"));
    // Dumps in layout three's column names, compared after the move. Columns are matched by name,
    // so the new order does not matter.
    const QString accountValues = everyValue(storePath(), QStringLiteral("ProviderAccount"), kLayoutThreeColumns);
    const QString keptValues = everyValue(storePath(), QStringLiteral("ProviderAccountKept"), kLayoutThreeColumns);
    // The full history table, ordered by account and position, so that the migration must leave it
    // untouched.
    const auto historyValues = [this] {
        RawFile raw(storePath());
        return raw
            .value(QStringLiteral(
                "SELECT group_concat(quote(account) || quote(position) || quote(data) || quote(points), ' | ') FROM "
                "(SELECT * FROM SnapshotHistory ORDER BY account, position)"))
            .toString();
    };
    const QString historyBefore = historyValues();
    ASSERT_FALSE(historyBefore.isEmpty());
    // Two separators, so three rows: tracked, new, and the mistyped row.
    ASSERT_EQ(accountValues.count(QStringLiteral(" | ")), 2);
    const QByteArray oldLayout = fileBytes(storePath());

    // Killed with the rows copied, or with the old table gone and the new one renamed: the old store is untouched.
    for (const char *killedAt : { "reordered", "renamed" }) {
        SCOPED_TRACE(killedAt);
        const QString path = storePath();
        const QString step = QString::fromLatin1(killedAt);
        const int status = killedChild([path, step] {
            AccountStore::setOpenProbe([step](const QString &at, int) {
                if (at == step)
                    ::raise(SIGKILL);
            });
            AccountStore::open(path);
            ::_exit(3);
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(fileBytes(storePath()), oldLayout);
        EXPECT_EQ(everyValue(storePath(), QStringLiteral("ProviderAccount"), kLayoutThreeColumns), accountValues);
    }

    // The next start moves every row, every value as it was, under its own primary key.
    {
        const auto store = openStore(storePath());
        // The mistyped row is reported column by column and left alone. The kept row from the
        // earlier layout is reported with its own reason.
        EXPECT_EQ(store->errorText(),
            QStringLiteral("Row 3 could not be read and was left as it is (label holds bytes, not text; agentCount "
                           "holds a number, not an integer; renewalDate holds text, not a date; createdAt holds text, "
                           "not a date; snapshotData holds a number, not "
                           "bytes). Row 77 of the earlier layout could not be moved to this one and was kept in the "
                           "file as it was (syncMessage is NULL)."));
        // Only tracked and new are loaded; the unreadable row 3 is not an account.
        ASSERT_EQ(store->accounts().size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index) {
            SCOPED_TRACE(index);
            const auto &account = store->accounts()[index];
            EXPECT_EQ(account->label(), expected[index].label);
            EXPECT_EQ(account->storedValues(), expected[index].values);
            EXPECT_EQ(account->snapshotSummary(), expected[index].summary);
            EXPECT_EQ(account->trendHistory(), expected[index].trend);
            EXPECT_EQ(account->billingTrendHistory(), expected[index].billingTrend);
            EXPECT_EQ(account->snapshotHistory(), expected[index].history);
        }
    }
    EXPECT_EQ(columnOrder(storePath()), kThisLayout);
    // Every value of every row, the unreadable one included, is the same after the move, and so is
    // the kept table.
    EXPECT_EQ(everyValue(storePath(), QStringLiteral("ProviderAccount"), kLayoutThreeColumns), accountValues);
    EXPECT_EQ(everyValue(storePath(), QStringLiteral("ProviderAccountKept"), kLayoutThreeColumns), keptValues);
    // The history table is not touched by this migration.
    EXPECT_EQ(historyValues(), historyBefore);
    {
        RawFile raw(storePath());
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 4);
    }

    // The moved rows are saved to as any others.
    {
        const auto store = openStore(storePath());
        // A new snapshot, saved into a row that was moved, brings the history to 5 entries.
        ASSERT_TRUE(store->accounts()[0]->adoptSnapshot(snapshot(day + 3 * 86400.0), day + 3 * 86400.0));
        ASSERT_TRUE(store->save());
    }
    const auto reopened = openStore(storePath());
    EXPECT_EQ(reopened->accounts()[0]->snapshotHistory().size(), 5u);
    expectTrendsDerivedFromHistory(*reopened->accounts()[0]);
}

// A row kept aside keeps its history rows: new accounts take keys past every key a kept row or a history row uses, so
// their saves never replace that history.
TEST_F(StoreMigrationTest, ARowKeptAsideKeepsItsHistoryWhileNewAccountsAreAdded)
{
    // A row kept aside together with its history rows: accounts added later must not take its key,
    // or their history would land on top of it.
    struct Layout {
        const char *name;
        int version;
        // A row an earlier migration kept aside under the key of the row kept now.
        bool keptBefore = false;
    };
    for (const Layout layout : { Layout { "without the summary", 2 }, Layout { "trends amid the row", 3 },
             Layout { "with a row kept before under its key", 3, true } }) {
        SCOPED_TRACE(layout.name);
        const QString path = m_directory.filePath(QString::fromLatin1(layout.name) + QStringLiteral(".store"));
        {
            // Three accounts, each with three recorded entries, get keys 1, 2 and 3; "lacking" is
            // key 3.
            const auto store = openStore(path);
            Instant createdAt = 1.0;
            for (const char *label : { "first", "second", "lacking" }) {
                auto account = makeAccount(QString::fromLatin1(label), createdAt++);
                for (int entry = 0; entry < 3; ++entry)
                    ASSERT_TRUE(account->record(snapshot(entry, {}, { point(entry * 86400.0, entry + 1.0) })));
                store->insert(account);
            }
            ASSERT_TRUE(store->save());
        }
        if (layout.version == 2)
            toLayoutTwo(path);
        else
            toLayoutThree(path);
        // With "pk", the earlier kept copy of "lacking" holds key 3, the key the lacking row
        // itself would keep.
        if (layout.keptBefore)
            keepAsideAsBefore(path, QStringLiteral("pk"), QStringLiteral("lacking"));
        nullInRequiredColumn(path, QStringLiteral("label"), QStringLiteral("label = 'lacking'"));
        // A history read by account key, using positions and hex data, so any change to those rows
        // shows up.
        const auto historyOf = [&path](qint64 key) {
            RawFile raw(path);
            return raw
                .value(QStringLiteral("SELECT group_concat(position || ':' || hex(data), ' | ') FROM (SELECT * FROM "
                                      "SnapshotHistory WHERE account = ? ORDER BY position)"),
                    { key })
                .toString();
        };
        // Three history rows for key 3, which must still be there after accounts are added.
        const QString keptHistory = historyOf(3);
        ASSERT_EQ(keptHistory.count(QLatin1Char('|')), 2) << "three history rows";
        // The row kept now: under its own key, or past every other when a row kept before holds it.
        const qint64 keptKey = layout.keptBefore ? 4 : 3;

        // Two opens, each adding and saving an account. This checks both the first key handed out
        // after the move and the key after it.
        for (int added = 0; added < 2; ++added) {
            SCOPED_TRACE(added);
            QString error;
            const auto store = AccountStore::open(path, &error);
            ASSERT_NE(store, nullptr) << error.toStdString();
            EXPECT_TRUE(store->errorText().contains(
                QStringLiteral("Row %1 of the earlier layout could not be moved to this one").arg(keptKey)))
                << store->errorText().toStdString();
            auto account = makeAccount(QStringLiteral("new %1").arg(added), 10.0 + added);
            ASSERT_TRUE(account->record(snapshot(50.0, {}, { point(50.0, 9.0) })));
            store->insert(account);
            ASSERT_TRUE(store->save(&error)) << error.toStdString();
        }
        // The kept row's history is byte for byte what it was.
        EXPECT_EQ(historyOf(keptKey), keptHistory);
        RawFile raw(path);
        // Without a row kept before, the new accounts get keys 4 and 5, after key 3 that the kept
        // row and its history use. With one, the lacking row is kept under 4, so the new accounts
        // get 5 and 6.
        EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(pk, ', ') FROM (SELECT pk FROM ProviderAccount "
                                           "ORDER BY pk)"))
                      .toString(),
            layout.keptBefore ? QStringLiteral("1, 2, 5, 6") : QStringLiteral("1, 2, 4, 5"));
        // One history row for each new account, both under their own keys.
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM SnapshotHistory WHERE account IN (SELECT pk FROM "
                                           "ProviderAccount WHERE label LIKE 'new %')")),
            2);
    }
}

} // namespace
