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
    RawFile raw(path);
    raw.value(QStringLiteral("PRAGMA journal_mode = WAL"));
    raw.value(QStringLiteral("PRAGMA application_id = 1414952497"));
    raw.value(QStringLiteral(
        "CREATE TABLE ProviderAccount (pk INTEGER PRIMARY KEY, id TEXT NOT NULL, providerRaw TEXT NOT NULL, "
        "label TEXT NOT NULL, accountKindRaw TEXT NOT NULL, planName TEXT NOT NULL, detectedMetadataData BLOB, "
        "identityDetail TEXT, modelScope TEXT, agentScope TEXT, agentRosterText TEXT, agentBudgetsData BLOB, "
        "agentCount INTEGER, renewalDate REAL, connectionModeRaw TEXT NOT NULL, createdAt REAL NOT NULL, "
        "lastRefreshAt REAL, syncStatusRaw TEXT NOT NULL, syncMessage TEXT NOT NULL, snapshotData BLOB, "
        "snapshotHistoryData BLOB, sampleDataEnabled INTEGER NOT NULL)"));
    raw.value(QStringLiteral("PRAGMA user_version = 1"));
    double createdAt = 10.0;
    for (const auto &[label, history] : accounts) {
        const QByteArray current = *JsonCodec::encode(snapshot(createdAt, {}, { point(createdAt, 1.0) }));
        raw.value(QStringLiteral("INSERT INTO ProviderAccount (id, providerRaw, label, accountKindRaw, planName, "
                                 "identityDetail, connectionModeRaw, createdAt, syncStatusRaw, syncMessage, "
                                 "snapshotData, snapshotHistoryData, sampleDataEnabled) "
                                 "VALUES (?, 'openai', ?, 'api', '', NULL, 'apiKey', ?, 'current', 'ok', ?, ?, 0)"),
            { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), label, createdAt++, current, history });
    }
}

TEST_F(StoreMigrationTest, AStoreOfThePreviousLayoutMovesInOneTransactionKeepingEveryEntry)
{
    const Instant day = localInstant(2024, 6, 3, 10, 0);
    const std::vector<UsageSnapshot> readable = {
        snapshot(1.0, {}, { point(day, 1.0), point(day + 86400.0, 2.0) }),
        snapshot(2.0, {}, { point(day + 86400.0, 3.0), point(day + 2 * 86400.0, 4.0) }),
    };
    QByteArray unknown = *JsonCodec::encode(snapshot(1.5, {}, { point(day, 9.0) }));
    unknown.replace("officialAPI", "carrierPigeon");
    const QByteArray history
        = "[" + *JsonCodec::encode(readable[0]) + "," + unknown + "," + *JsonCodec::encode(readable[1]) + "]";
    writeOneBlobHistoryStore(storePath(),
        { { QStringLiteral("full"), history }, { QStringLiteral("none"), QVariant(QMetaType::fromType<QByteArray>()) },
            { QStringLiteral("garbage"), QByteArray("not a list") } });
    const QByteArray oldLayout = fileBytes(storePath());

    // Killed half-way: the old store is untouched and still reads as before.
    for (const int killAfter : { 1, 2 }) {
        SCOPED_TRACE(killAfter);
        const QString path = storePath();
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
        EXPECT_EQ(full->snapshotHistoryData(), std::optional<QByteArray>(history));
        EXPECT_EQ(full->snapshotHistory(), readable);
        expectTrendsDerivedFromHistory(*full);
        EXPECT_EQ(full->trendHistory().size(), 3u);
        EXPECT_FALSE(store->accounts()[1]->snapshotHistoryData().has_value());
        EXPECT_EQ(store->accounts()[2]->snapshotHistoryData(), std::optional<QByteArray>("[not a list]"));
        EXPECT_TRUE(store->accounts()[2]->snapshotHistory().empty());

        ASSERT_TRUE(full->record(snapshot(3.0)));
        ASSERT_TRUE(store->save());
    }
    RawFile raw(storePath());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 3);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('ProviderAccount') "
                                       "WHERE name = 'snapshotHistoryData'")),
        0);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM SnapshotHistory")), 5);
    const auto reopened = openStore(storePath());
    EXPECT_EQ(reopened->accounts()[0]->snapshotHistory().size(), 3u);
}

TEST_F(StoreMigrationTest, ARowOfThePreviousLayoutThatCannotMoveIsKeptAsItIsAndNamedWhileTheOthersMove)
{
    writeOneBlobHistoryStore(storePath(),
        { { QStringLiteral("first"), QByteArray("[]") }, { QStringLiteral("lacking"), QByteArray("[1]") },
            { QStringLiteral("last"), QVariant(QMetaType::fromType<QByteArray>()) } });
    QString keptRow;
    {
        // A hand-made layout that lets a required text be NULL.
        RawFile raw(storePath());
        const QString create
            = raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ProviderAccount'")).toString();
        raw.value(QStringLiteral("ALTER TABLE ProviderAccount RENAME TO Strict"));
        raw.value(
            QString(create).replace(QStringLiteral("syncMessage TEXT NOT NULL"), QStringLiteral("syncMessage TEXT")));
        raw.value(QStringLiteral("INSERT INTO ProviderAccount SELECT * FROM Strict"));
        raw.value(QStringLiteral("DROP TABLE Strict"));
        raw.value(QStringLiteral("UPDATE ProviderAccount SET syncMessage = NULL, label = CAST(x'FF' AS TEXT) "
                                 "WHERE label = 'lacking'"));
        keptRow = raw.value(QStringLiteral("SELECT quote(id) || quote(label) || quote(snapshotHistoryData) FROM "
                                           "ProviderAccount WHERE pk = 2"))
                      .toString();
    }
    const QString named
        = QStringLiteral("Row 2 of the earlier layout could not be moved to this one and was kept in the "
                         "file as it was (syncMessage is NULL).");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        QString error;
        const auto store = AccountStore::open(storePath(), &error);
        ASSERT_NE(store, nullptr) << error.toStdString();
        EXPECT_EQ(labels(*store), (std::vector<QString> { start == 0 ? "first" : "first, renamed", "last" }));
        EXPECT_EQ(store->errorText(), named);
        store->accounts().front()->setLabel(QStringLiteral("first, renamed"));
        ASSERT_TRUE(store->save());
    }
    RawFile raw(storePath());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 3);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount")), 2);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT quote(id) || quote(label) || quote(snapshotHistoryData) FROM "
                                       "ProviderAccountKept WHERE pk = 2"))
                  .toString(),
        keptRow);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccountKept")), 1);
}

TEST_F(StoreMigrationTest, SnapshotSummariesAreStoredByAMigrationInOneTransactionAndStatusesReadThemAlone)
{
    constexpr Instant kNow = 750000000.0;
    const Instant reset = kNow - 600.0;
    UsageWindow spend = quotaWindow(QStringLiteral("spend"), UsageHorizon::billing, 12.5, std::nullopt);
    spend.unit = UsageUnit::dollars;
    const UsageSnapshot resetting = snapshot(kNow - 3600.0,
        { quotaWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, 95.0, 100.0, reset), spend },
        { point(kNow - 86400.0, 1.0) });
    // The store as the layout before kept it: written now, then the summaries' column taken out again.
    {
        const auto store = openStore(storePath());
        const auto withSnapshot = makeAccount(QStringLiteral("resetting"), 1.0);
        ASSERT_TRUE(withSnapshot->setSnapshot(resetting));
        withSnapshot->setLastRefreshAt(kNow - 3600.0);
        withSnapshot->setSyncStatus(SyncStatus::current);
        const auto unreadable = makeAccount(QStringLiteral("unreadable"), 2.0);
        unreadable->setSnapshotData(QByteArray("{\"source\": 12}"));
        store->insert(withSnapshot);
        store->insert(unreadable);
        store->insert(makeAccount(QStringLiteral("none"), 3.0));
        ASSERT_TRUE(store->save());
    }
    {
        RawFile raw(storePath());
        raw.value(QStringLiteral("ALTER TABLE ProviderAccount DROP COLUMN snapshotSummary"));
        raw.value(QStringLiteral("PRAGMA user_version = 2"));
    }
    const QByteArray oldLayout = fileBytes(storePath());

    // Killed half-way: the old store is untouched.
    const QString path = storePath();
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
        EXPECT_EQ(store->accounts()[0]->effectiveSyncStatus(kNow), SyncStatus::stale);
    }
    using Stored = std::optional<std::optional<SnapshotSummary>>;
    const auto storedSummary = [this](const char *label) -> Stored {
        RawFile raw(storePath());
        const QVariant bytes = raw.value(QStringLiteral("SELECT snapshotSummary FROM ProviderAccount WHERE label = ?"),
            { QString::fromLatin1(label) });
        return bytes.isNull() ? std::nullopt : SnapshotSummary::decode(bytes.toByteArray());
    };
    {
        RawFile raw(storePath());
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 3);
    }
    const std::optional<SnapshotSummary> expected = SnapshotSummary::of(resetting);
    EXPECT_EQ(storedSummary("resetting"), Stored(expected));
    EXPECT_EQ(expected->nextReset, std::optional<Instant>(reset));
    EXPECT_TRUE(expected->hasSpend);
    EXPECT_EQ(expected->spendUsed, std::optional<double>(12.5));
    EXPECT_EQ(expected->monitorHealth, UsageHealth::urgent);
    EXPECT_EQ(storedSummary("unreadable"), Stored(std::optional<SnapshotSummary>()));
    // The account without a snapshot has none to sum up, before the migration or after.
    EXPECT_FALSE(storedSummary("none").has_value());

    // Statuses and pulses read the stored summary, not the snapshot: a summary that says otherwise is believed...
    SnapshotSummary calm = *expected;
    calm.nextReset.reset();
    calm.monitorHealth = UsageHealth::healthy;
    {
        RawFile raw(storePath());
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotSummary = ? WHERE label = 'resetting'"),
            { SnapshotSummary::encode(calm) });
    }
    {
        const auto store = openStore(storePath());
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
        EXPECT_EQ(account->effectiveSyncStatus(kNow), SyncStatus::stale);
        EXPECT_EQ(account->pulse(kNow), UsageHealth::urgent);
        account->setSyncMessage(QStringLiteral("Saved again with ") + odd.toString());
        ASSERT_TRUE(store->save());
        EXPECT_EQ(storedSummary("resetting"), Stored(expected));
    }
}

} // namespace
