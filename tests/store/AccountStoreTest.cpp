/*
 * Tests the SQLite-backed AccountStore from end to end. Each test seeds or builds a store file,
 * changes accounts through the store's live list and saves. It then checks the result twice: by
 * opening a new store on the file, and by querying the file directly through RawFile. The areas
 * covered are attribute round trips, list order and change signals, failed and killed saves, rows
 * the store cannot read, text encoding, and when snapshots and trends are read or released.
 * Fork-based tests judge only what the parent process finds on disk after the child dies.
 */
#include "StoreTestData.h"

#include "domain/JsonCodec.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <dlfcn.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// Adds nothing to StoreTest; the tests use its per-test directory m_directory and the helpers
// reached through it.
class AccountStoreTest : public StoreTest { };

// For as long as it lives, every new connection of the SQLite that QtSql's driver loaded starts at synchronous NORMAL,
// as on a SQLite built with that default.
class ConnectionsStartAtNormal {
public:
    // Acts only on a library that is already in the process. RTLD_NOLOAD makes dlopen return null
    // instead of loading a second copy. In that case active() stays false, and the test stops at
    // its assertion rather than checking a SQLite the driver never uses.
    ConnectionsStartAtNormal()
    {
        // The library is the one the driver loaded, found by its entry points rather than linked a second time.
        void *library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr)
            return;
        // Kept static because SQLite calls the registered entry point as a plain function, with no
        // object to reach. The pointer is not reset in the destructor.
        s_exec = reinterpret_cast<Exec>(::dlsym(library, "sqlite3_exec"));
        m_register = reinterpret_cast<Register>(::dlsym(library, "sqlite3_auto_extension"));
        m_cancel = reinterpret_cast<Register>(::dlsym(library, "sqlite3_cancel_auto_extension"));
        // Active only if all three entry points resolved and registration returned 0 (SQLITE_OK).
        // When registration fails, there is nothing for the destructor to cancel.
        m_active = s_exec != nullptr && m_register != nullptr && m_cancel != nullptr
            && m_register(reinterpret_cast<void (*)()>(&startAtNormal)) == 0;
    }
    // Cancels the registration so that connections opened after this object ends start at SQLite's
    // own default again. The result of the cancel call is not checked.
    ~ConnectionsStartAtNormal()
    {
        if (m_active)
            m_cancel(reinterpret_cast<void (*)()>(&startAtNormal));
    }
    // Copying is deleted because two copies would each cancel the one registration.
    ConnectionsStartAtNormal(const ConnectionsStartAtNormal &) = delete;
    ConnectionsStartAtNormal &operator=(const ConnectionsStartAtNormal &) = delete;
    bool active() const { return m_active; }

private:
    using Exec = int (*)(void *, const char *, void *, void *, char **);
    using Register = int (*)(void (*)());
    static int startAtNormal(void *db, char **, const void *)
    {
        return s_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    // Shared with the static callback, which receives only the connection handle and no pointer to
    // this guard.
    static inline Exec s_exec = nullptr;
    Register m_register = nullptr;
    Register m_cancel = nullptr;
    bool m_active = false;
};

// The synchronous level of the store's own connection.
std::optional<qint64> storeSynchronous()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("tallyvane-store-")))
            continue;
        // Passing false fetches the connection without opening it. A closed connection therefore
        // fails the exec and is skipped instead of being reopened at the default level.
        QSqlQuery query(QSqlDatabase::database(name, false));
        if (query.exec(QStringLiteral("PRAGMA synchronous")) && query.next())
            return query.value(0).toLongLong();
    }
    return std::nullopt;
}

// Chooses values at the edges of their types, so that any lossy text or number conversion on the
// way to disk would show. These are non-ASCII text, a line break, the largest qint64, a double
// just off a round value, the inexact sum 0.1 + 0.2 and a negative fractional time.
ProviderAccountValues fullyPopulated()
{
    ProviderAccountValues values;
    values.id = QUuid::createUuid();
    values.providerRaw = QStringLiteral("anthropic");
    values.label = QStringLiteral("Claude · Personal ✓");
    values.accountKindRaw = QStringLiteral("consumer");
    values.planName = QStringLiteral("Max");
    // The JSON text null stored as bytes: a present value, which must stay distinct from an absent
    // one.
    values.detectedMetadataData = QByteArray("null");
    values.identityDetail = QStringLiteral("proj_1");
    values.modelScope = QStringLiteral("gpt-4o, o3");
    values.agentScope = QStringLiteral("builder");
    values.agentRosterText = QStringLiteral("a, b");
    values.agentBudgetsData = QByteArray("[]");
    values.agentCount = std::numeric_limits<qint64>::max();
    // nextafter gives the largest double below 760000000.0. A conversion through text with too few
    // digits would round it back to the round number.
    values.renewalDate = std::nextafter(760000000.0, 0.0);
    values.connectionModeRaw = QStringLiteral("manual");
    values.createdAt = 0.1 + 0.2;
    values.lastRefreshAt = -978307200.123456789;
    values.syncStatusRaw = QStringLiteral("current");
    values.syncMessage = QStringLiteral("Refreshed\nwith a line break");
    // 1e-300 and 1e308 lie near the two ends of double's range, so the JSON inside the blob must
    // keep both exponents exactly.
    values.snapshotData = JsonCodec::encode(snapshot(1e-300, { quotaWindow("w", UsageHorizon::billing, 0.1, 1e308) }));
    values.sampleDataEnabled = false;
    return values;
}

// Present but empty everywhere a value can be: empty texts and zero-length blobs, never NULL.
ProviderAccountValues presentButEmpty()
{
    ProviderAccountValues values;
    values.id = QUuid::createUuid();
    values.createdAt = 7.0;
    // A non-null QByteArray of size zero. It must reach disk as a zero-length blob, not as NULL.
    values.detectedMetadataData = QByteArray("", 0);
    // Assigning a default QString still makes the optional present. The first test expects it on
    // disk as '' rather than NULL.
    values.identityDetail = QString();
    values.modelScope = QString();
    values.agentScope = QString();
    values.agentRosterText = QString();
    values.agentBudgetsData = QByteArray("", 0);
    // Zeros are present values as well; they must not be read back as absent.
    values.agentCount = 0;
    values.renewalDate = 0.0;
    values.lastRefreshAt = 0.0;
    values.snapshotData = QByteArray("", 0);
    values.sampleDataEnabled = true;
    return values;
}

// Every optional attribute absent (NULL on disk).
ProviderAccountValues allAbsent()
{
    // Only id and createdAt are set; every other member keeps whatever ProviderAccountValues gives
    // by default.
    ProviderAccountValues values;
    values.id = QUuid::createUuid();
    values.createdAt = 8.0;
    return values;
}

// Calls sameBits only when both instants are present. If presence differs, the ASSERT returns from
// this helper, not from the calling test; the test then goes on, with the failure already
// recorded.
void expectSameBits(const std::optional<Instant> &left, const std::optional<Instant> &right)
{
    ASSERT_EQ(left.has_value(), right.has_value());
    if (left) {
        EXPECT_TRUE(sameBits(*left, *right)) << *left << " vs " << *right;
    }
}

// Goes through AccountStore::create, which takes its path from the environment variable, rather
// than through openStore with an explicit path.
TEST_F(AccountStoreTest, EveryAttributeSurvivesSaveCloseAndReopenThroughTheEnvironment)
{
    // The variable points at this test's file for the whole test body, so both create() calls
    // below open the same path.
    const ScopedVariable path(AccountStore::kPathVariable, storePath().toUtf8());
    const std::vector<ProviderAccountValues> rows = { fullyPopulated(), presentButEmpty(), allAbsent() };
    {
        QString error;
        const auto store = AccountStore::create(&error);
        ASSERT_NE(store, nullptr) << error.toStdString();
        EXPECT_EQ(store->path(), storePath());
        for (const ProviderAccountValues &values : rows)
            store->insert(std::make_shared<ProviderAccount>(values));
        ASSERT_TRUE(store->save(&error)) << error.toStdString();
    }
    QString error;
    const auto reopened = AccountStore::create(&error);
    ASSERT_NE(reopened, nullptr) << error.toStdString();
    // The order on reopening matches rows because their createdAt values ascend (about
    // 0.30000000000000004, then 7.0, then 8.0) and the live list is sorted by creation.
    ASSERT_EQ(reopened->accounts().size(), rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        const ProviderAccountValues &read = reopened->accounts()[index]->storedValues();
        // Beyond equality of the whole value set, the three instants are compared again through
        // sameBits below.
        EXPECT_EQ(read, rows[index]);
        EXPECT_TRUE(sameBits(read.createdAt, rows[index].createdAt));
        expectSameBits(read.renewalDate, rows[index].renewalDate);
        expectSameBits(read.lastRefreshAt, rows[index].lastRefreshAt);
    }
    // A freshly loaded store must report nothing to save.
    EXPECT_FALSE(reopened->hasChanges());

    // NULL and "" are kept apart on disk too.
    RawFile raw(storePath());
    // Exactly one row (allAbsent) has NULL identityDetail and one (presentButEmpty) has ''. Only
    // allAbsent has NULL snapshotData, because presentButEmpty's is a zero-length blob.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount WHERE identityDetail IS NULL")), 1);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount WHERE identityDetail = ''")), 1);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount WHERE snapshotData IS NULL")), 1);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")), 4);
    // The large values come last, the trends (the largest) at the very end: reading the others never walks them.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('ProviderAccount')")),
        QStringLiteral("pk id providerRaw label accountKindRaw planName detectedMetadataData identityDetail modelScope "
                       "agentScope agentRosterText agentBudgetsData agentCount renewalDate connectionModeRaw createdAt "
                       "lastRefreshAt syncStatusRaw syncMessage sampleDataEnabled snapshotSummary snapshotData "
                       "trendData"));
}

// Each save is flushed before it returns, so only the save in flight can be torn: the store's own connection runs at
// synchronous FULL (2), set up or opened again, whatever level SQLite's connections start at.
TEST_F(AccountStoreTest, TheStoresConnectionFlushesEachSave)
{
    {
        // The driver, and SQLite with it, is loaded.
        RawFile scratch(path("scratch.sqlite"));
    }
    // Installed only after the scratch file has loaded the driver, because the constructor looks
    // only for a library already present.
    const ConnectionsStartAtNormal normal;
    ASSERT_TRUE(normal.active());
    {
        // A plain connection opened with the guard active proves the guard works. The 1 here means
        // the store's 2 below can only be set by the store itself.
        RawFile other(path("other.sqlite"));
        ASSERT_EQ(other.value(QStringLiteral("PRAGMA synchronous")), 1) << "connections start at NORMAL";
    }
    // Two passes on one path: the first creates the file and the second opens an existing file, so
    // both ways of opening must set the level.
    for (const char *step : { "set up", "opened again" }) {
        SCOPED_TRACE(step);
        const auto store = openStore(storePath());
        ASSERT_NE(store, nullptr);
        store->insert(makeAccount());
        ASSERT_TRUE(store->save());
        // Queried while the store is still alive, so its connection is still listed and open.
        EXPECT_EQ(storeSynchronous(), 2);
    }
}

TEST_F(AccountStoreTest, StorePathComesFromTheEnvironmentOrTheAppDataLocation)
{
    // AppDataLocation depends on the application's names, so the expected default is computed the
    // same way instead of being written out.
    const QString appData
        = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/default.store");
    {
        const ScopedVariable path(AccountStore::kPathVariable, QByteArray());
        EXPECT_EQ(AccountStore::defaultPath(), appData) << "an empty value means the default";
    }
    {
        const ScopedVariable path(AccountStore::kPathVariable, QByteArray("/tmp/elsewhere.store"));
        EXPECT_EQ(AccountStore::defaultPath(), QStringLiteral("/tmp/elsewhere.store"));
    }
    // nullopt unsets the variable for the rest of the test, the third case beside empty and set.
    const ScopedVariable unset(AccountStore::kPathVariable, std::nullopt);
    EXPECT_EQ(AccountStore::defaultPath(), appData);
}

TEST_F(AccountStoreTest, UnreadableValuesReadAsDocumentedAndTheirBytesStayUntilWritten)
{
    seed({ "odd", "plain" });
    // JSON cut off after a key, so it cannot decode at all.
    const QByteArray corrupt("{\"source\":\"officialAPI\",\"capturedAt\":");
    QByteArray unknownEnum = *JsonCodec::encode(snapshot(3.0));
    // The same valid encoding with one enum value replaced by a name no version knows. The entry
    // is well-formed JSON but still unreadable.
    unknownEnum.replace("officialAPI", "carrierPigeon");
    {
        RawFile raw(storePath());
        // Every value is one the typed accessors cannot map: truncated JSON, a budget list that
        // reads as empty, free texts in enum columns and an empty provider.
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotData = ?, agentBudgetsData = ?, "
                                 "connectionModeRaw = ?, syncStatusRaw = ?, providerRaw = ? WHERE label = 'odd'"),
            { corrupt, QByteArray("[{\"id\":\"x\"}]"), QStringLiteral("Manual tracking"),
                QStringLiteral("Rate limited"), QStringLiteral("") });
        // A history entry written by a later version, with a source this one does not know.
        raw.value(QStringLiteral("INSERT INTO SnapshotHistory (account, position, data) "
                                 "SELECT pk, 7, ? FROM ProviderAccount WHERE label = 'odd'"),
            { unknownEnum });
    }
    // A lambda, so the first store is gone before the second opens. It returns what that store
    // held right after its save.
    const ProviderAccountValues onDisk = [&] {
        const auto store = openStore(storePath());
        const auto odd = store->accounts().front();
        // Each accessor answers with a fixed fallback rather than failing: no snapshot, empty
        // lists, mock, needsAttention, openAI for the empty provider text, and watch for the
        // pulse.
        EXPECT_FALSE(odd->snapshot().has_value());
        EXPECT_TRUE(odd->snapshotHistory().empty());
        EXPECT_TRUE(odd->agentBudgets().empty());
        EXPECT_EQ(odd->connectionMode(), ConnectionMode::mock);
        EXPECT_EQ(odd->syncStatus(), SyncStatus::needsAttention);
        EXPECT_EQ(odd->provider(), AIProvider::openAI);
        EXPECT_EQ(odd->trendHistory(), std::vector<UsagePoint> {});
        EXPECT_EQ(odd->pulse(0.0), UsageHealth::watch);

        // Reading and saving other changes rewrite none of the odd bytes.
        odd->setLabel(QStringLiteral("odd, renamed"));
        // Both the odd account's label and another account's plan change. The save therefore
        // rewrites the odd row itself, and every raw value except the label must come through
        // unchanged.
        store->accounts().back()->setPlanName(QStringLiteral("Team"));
        EXPECT_TRUE(store->save());
        return odd->storedValues();
    }();

    const auto store = openStore(storePath());
    const auto odd = store->accounts().front();
    EXPECT_EQ(odd->storedValues(), onDisk);
    EXPECT_EQ(odd->snapshotData(), std::optional<QByteArray>(corrupt));
    // History entries live as separate rows but read back as one JSON array of their bytes; here
    // it holds the single unreadable entry.
    EXPECT_EQ(odd->snapshotHistoryData(), std::optional<QByteArray>("[" + unknownEnum + "]"));
    EXPECT_EQ(odd->connectionModeRaw(), QStringLiteral("Manual tracking"));
    EXPECT_EQ(odd->syncStatusRaw(), QStringLiteral("Rate limited"));
    // QString() compares equal to the empty text written above.
    EXPECT_EQ(odd->providerRaw(), QString());

    // Writing the view is what replaces a raw text; recording keeps the unreadable entry and appends after it.
    odd->setConnectionMode(ConnectionMode::manual);
    // Recording succeeds even though the existing entry cannot be decoded. The decoded view then
    // holds only the new snapshot.
    ASSERT_TRUE(odd->record(snapshot(4.0)));
    EXPECT_EQ(odd->snapshotHistory(), std::vector<UsageSnapshot> { snapshot(4.0) });
    ASSERT_TRUE(store->save());
    RawFile raw(storePath());
    // The row is found by binding secretReference() to the id column.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT connectionModeRaw FROM ProviderAccount WHERE id = ?"),
                  { odd->secretReference() }),
        QStringLiteral("manual"));
    // Positions are checked as well. The new entry gets 8, directly after the unreadable entry's
    // 7, and both blobs are compared as hex.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(position || ':' || hex(data), ' ') FROM "
                                       "(SELECT position, data FROM SnapshotHistory ORDER BY position)"))
                  .toString(),
        QStringLiteral("7:%1 8:%2")
            .arg(QString::fromLatin1(unknownEnum.toHex().toUpper()),
                QString::fromLatin1(JsonCodec::encode(snapshot(4.0))->toHex().toUpper())));
}

TEST_F(AccountStoreTest, LiveListIsSortedByCreationWithTiesInInsertionOrder)
{
    const auto store = openStore(storePath());
    int listChanges = 0;
    std::vector<QUuid> changed;
    // List-level and per-account signals are counted separately, so each kind of change can be
    // matched with the signal it should raise.
    QObject::connect(store.get(), &AccountStore::accountsChanged, [&] { ++listChanges; });
    QObject::connect(store.get(), &AccountStore::accountChanged, [&](const QUuid &id) { changed.push_back(id); });

    const auto late = makeAccount(QStringLiteral("late"), 30.0);
    const auto tieA = makeAccount(QStringLiteral("tie A"), 10.0);
    const auto middle = makeAccount(QStringLiteral("middle"), 20.0);
    const auto tieB = makeAccount(QStringLiteral("tie B"), 10.0);
    // Four distinct inserts raise four list signals. Inserting late again below adds none.
    for (const auto &account : { late, tieA, middle, tieB })
        store->insert(account);
    store->insert(late);
    EXPECT_EQ(listChanges, 4) << "a second insertion does nothing";
    // Sorted by createdAt (10, 10, 20, 30). The two ties keep insertion order, so tie A comes
    // before tie B regardless of the later insert of middle.
    EXPECT_EQ(labels(*store), (std::vector<QString> { "tie A", "tie B", "middle", "late" }));
    EXPECT_EQ(store->account(middle->id()), middle);
    EXPECT_EQ(store->account(QUuid::createUuid()), nullptr);
    ASSERT_TRUE(store->save());

    // Moving late to 5.0 re-sorts the list and raises one more list signal, 5 in all. It also
    // sends one accountChanged for late.
    late->setCreatedAt(5.0);
    EXPECT_EQ(listChanges, 5);
    EXPECT_EQ(labels(*store), (std::vector<QString> { "late", "tie A", "tie B", "middle" }));
    // The second, identical message raises nothing, so middle appears only once in changed.
    middle->setSyncMessage(QStringLiteral("Refreshed"));
    middle->setSyncMessage(QStringLiteral("Refreshed"));
    EXPECT_EQ(changed, (std::vector<QUuid> { late->id(), middle->id() })) << "an unchanged value tells no one";

    // Removing raises the sixth list signal and cuts tieA off from the store. Its label change
    // below reaches no handler.
    store->remove(tieA);
    EXPECT_EQ(listChanges, 6);
    tieA->setLabel(QStringLiteral("detached"));
    EXPECT_EQ(changed.size(), 2u) << "a deleted account no longer reports to the store";
    ASSERT_TRUE(store->save());

    // The saved state holds late first at 5.0, no tieA, and middle's message.
    const auto reopened = openStore(storePath());
    EXPECT_EQ(labels(*reopened), (std::vector<QString> { "late", "tie B", "middle" }));
    EXPECT_EQ(reopened->accounts()[2]->syncMessage(), QStringLiteral("Refreshed"));
}

// The same object is removed and inserted again before one save. The file must end with a single
// row carrying the new label, next to the untouched second row.
TEST_F(AccountStoreTest, DeletingAndInsertingAgainBeforeASaveKeepsOneRow)
{
    seed({ "one", "two" });
    {
        const auto store = openStore(storePath());
        const auto one = store->accounts().front();
        store->remove(one);
        one->setLabel(QStringLiteral("one again"));
        store->insert(one);
        ASSERT_TRUE(store->save());
    }
    RawFile raw(storePath());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount")), 2);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM ProviderAccount WHERE label = 'one again'")), 1);
}

// The stores are opened fresh, so the account's trends were never read into memory when it moves.
// The second file must still end up with the same trend bytes.
TEST_F(AccountStoreTest, AnAccountMovedToAnotherStoreTakesItsStoredTrendsAlong)
{
    seed({ "one" });
    {
        const auto store = openStore(storePath());
        // Two recordings, at 10 and 90000. The check below requires trendData to be non-NULL once
        // they are saved.
        ASSERT_TRUE(store->accounts().front()->record(snapshot(10.0, {}, { point(10.0, 1.0) })));
        ASSERT_TRUE(store->accounts().front()->record(snapshot(90000.0, {}, { point(90000.0, 2.0) })));
        QString error;
        ASSERT_TRUE(store->save(&error)) << error.toStdString();
    }
    const auto trendsIn = [](const QString &path) {
        RawFile raw(path);
        // quote() renders a blob as a hex literal and NULL as the word NULL, so comparing the
        // texts compares both bytes and presence.
        return raw.value(QStringLiteral("SELECT quote(trendData) FROM ProviderAccount"));
    };
    const QVariant trends = trendsIn(storePath());
    ASSERT_NE(trends.toString(), QStringLiteral("NULL"));
    const QString otherPath = m_directory.filePath(QStringLiteral("other.store"));
    {
        // Loaded afresh, so the trends were never read when the account leaves its store.
        const auto store = openStore(storePath());
        const auto other = openStore(otherPath);
        const auto one = store->accounts().front();
        store->remove(one);
        other->insert(one);
        ASSERT_TRUE(other->save());
    }
    // The moved row's trend blob in the other file is byte-for-byte the one in the first file.
    EXPECT_EQ(trendsIn(otherPath).toString(), trends.toString());
}

TEST_F(AccountStoreTest, AFailedSaveChangesNothingOnDiskAndKeepsTheChangesInMemory)
{
    seed({ "one", "two", "three" });
    const auto store = openStore(storePath());
    const auto one = store->accounts()[0];
    const auto two = store->accounts()[1];
    const auto added = makeAccount(QStringLiteral("four"), 500.0);
    one->setLabel(QStringLiteral("one, renamed"));
    store->remove(two);
    store->insert(added);
    // Both files are captured before any attempt. A failed save must leave the main file and the
    // write-ahead log exactly as they were.
    const QByteArray mainBefore = fileBytes(storePath());
    const QByteArray walBefore = fileBytes(storePath() + QStringLiteral("-wal"));

    for (const int failAt : { 1, 2, 3 }) {
        SCOPED_TRACE(failAt);
        // The callback receives the count of rows written so far and stops the save once that
        // count reaches failAt. This covers failing at the first row and at later rows.
        store->setSaveInterruption([failAt](int rowsWritten) { return rowsWritten < failAt; });
        QString error;
        EXPECT_FALSE(store->save(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(fileBytes(storePath()), mainBefore);
        EXPECT_EQ(fileBytes(storePath() + QStringLiteral("-wal")), walBefore);
        EXPECT_TRUE(store->hasChanges());
        // All three in-memory changes survive each failure: the rename, the removal and the
        // insert, with four's 500.0 placing it last.
        EXPECT_EQ(labels(*store), (std::vector<QString> { "one, renamed", "three", "four" }));

        // A second store on the file still sees the three seeded rows, so nothing was committed.
        const auto other = openStore(storePath());
        EXPECT_EQ(labels(*other), (std::vector<QString> { "one", "two", "three" }));
    }

    // An empty function removes the interruption, and the same pending changes then save in one
    // go.
    store->setSaveInterruption({});
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(store->hasChanges());
    const auto other = openStore(storePath());
    EXPECT_EQ(labels(*other), (std::vector<QString> { "one, renamed", "three", "four" }));
}

TEST_F(AccountStoreTest, ASaveSQLiteRefusesSaysWhyKeepsTheChangesAndAWithdrawnAccountLeavesNothing)
{
    seed({ "one" });
    const auto store = openStore(storePath());
    const auto added = makeAccount(QStringLiteral("two"), 500.0);
    store->insert(added);
    store->accounts().front()->setPlanName(QStringLiteral("Team"));
    {
        RawFile raw(storePath());
        // The table is renamed behind the store's back, so SQLite itself refuses the save. The
        // error text quotes SQLite's message in parentheses.
        raw.value(QStringLiteral("ALTER TABLE ProviderAccount RENAME TO Elsewhere"));
    }
    QString error;
    EXPECT_FALSE(store->save(&error));
    EXPECT_EQ(error, QStringLiteral("The accounts could not be saved (no such table: ProviderAccount)."));
    EXPECT_TRUE(store->hasChanges());
    EXPECT_EQ(labels(*store), (std::vector<QString> { "one", "two" }));

    // Account creation takes its account out again after a failed save; the next save must not write it.
    store->remove(added);
    {
        // The table is restored so that the next save can succeed.
        RawFile raw(storePath());
        raw.value(QStringLiteral("ALTER TABLE Elsewhere RENAME TO ProviderAccount"));
    }
    // This save must write the plan change but not two, which was withdrawn before its insert was
    // ever committed.
    ASSERT_TRUE(store->save(&error)) << error.toStdString();
    EXPECT_FALSE(store->hasChanges());
    const auto reopened = openStore(storePath());
    EXPECT_EQ(labels(*reopened), std::vector<QString> { "one" });
    EXPECT_EQ(reopened->accounts().front()->planName(), QStringLiteral("Team"));
}

// Every column of one row as SQLite holds it, type included.
QString rowOnDisk(RawFile &raw, qint64 pk)
{
    // quote() keeps each value's storage class visible: quoted text, X'' blob literals, bare
    // numbers and the word NULL. Two rows' texts are equal only when bytes and types both match;
    // the columns are joined with '|'.
    QStringList quoted;
    for (const char *column : { "id", "providerRaw", "label", "accountKindRaw", "planName", "detectedMetadataData",
             "identityDetail", "modelScope", "agentScope", "agentRosterText", "agentBudgetsData", "agentCount",
             "renewalDate", "connectionModeRaw", "createdAt", "lastRefreshAt", "syncStatusRaw", "syncMessage",
             "snapshotData", "trendData", "sampleDataEnabled" })
        quoted << QStringLiteral("quote(%1)").arg(QLatin1String(column));
    return raw
        .value(QStringLiteral("SELECT %1 FROM ProviderAccount WHERE pk = ?")
                   .arg(quoted.join(QStringLiteral(" || '|' || "))),
            { pk })
        .toString();
}

TEST_F(AccountStoreTest, UnreadableRowsStayOnDiskUntouchedOutOfTheListAndNamedInTheErrorText)
{
    // Each row is changed as another program or a later version might; rows 5 and 8 stay readable.
    struct Case {
        const char *label;
        const char *change;
        const char *problems;
    };
    // The loops below take pk n to be cases[n - 1]. The accounts get ascending createdAt in this
    // order and are saved into an empty store.
    const std::vector<Case> cases = {
        { "bad id", "id = 'not a uuid'", "id is not a UUID" },
        { "empty id", "id = ''", "id is not a UUID" },
        { "zero id", "id = '00000000-0000-0000-0000-000000000000'", "id is not a UUID" },
        { "bytes id", "id = x'41'", "id holds bytes, not text" },
        { "first of its id", nullptr, nullptr },
        { "same id", "id = (SELECT id FROM ProviderAccount WHERE pk = 5)", "id is also row 5's" },
        { "wrong types",
            "label = x'00ff', agentCount = 'many', createdAt = 'yesterday', snapshotData = 'plain text', "
            "sampleDataEnabled = 2.5",
            "label holds bytes, not text; agentCount holds text, not an integer; createdAt holds text, not a date; "
            "snapshotData holds text, not bytes; sampleDataEnabled holds a number, not an integer" },
        { "plain", nullptr, nullptr },
        { "gone", nullptr, nullptr },
        { "snapshot of a number", "snapshotData = 12", "snapshotData holds an integer, not bytes" },
    };
    {
        const auto store = openStore(storePath());
        // createdAt++ hands out 100, 101 and so on, while the snapshot is taken at the already
        // incremented value. The first account, for example, is created at 100 with a snapshot at
        // 101.
        Instant createdAt = 100.0;
        for (const Case &c : cases) {
            const auto account = makeAccount(QString::fromUtf8(c.label), createdAt++);
            ASSERT_TRUE(account->record(snapshot(createdAt)));
            store->insert(account);
        }
        ASSERT_TRUE(store->save());
    }
    QString expectedError;
    {
        RawFile raw(storePath());
        // Each change is applied by pk while the expected error text grows by one sentence per
        // changed row. The sentences are joined by single spaces, in pk order.
        for (qint64 pk = 1; pk <= qint64(cases.size()); ++pk) {
            const Case &c = cases[size_t(pk - 1)];
            if (!c.change)
                continue;
            raw.value(
                QStringLiteral("UPDATE ProviderAccount SET %1 WHERE pk = ?").arg(QLatin1String(c.change)), { pk });
            expectedError += QStringLiteral("%1Row %2 could not be read and was left as it is (%3).")
                                 .arg(expectedError.isEmpty() ? QString() : QStringLiteral(" "))
                                 .arg(pk)
                                 .arg(QLatin1String(c.problems));
        }
    }
    // The unreadable rows and their history, byte for byte and type for type.
    const auto unreadableOnDisk = [&] {
        RawFile raw(storePath());
        std::vector<QString> rows;
        for (qint64 pk = 1; pk <= qint64(cases.size()); ++pk) {
            if (!cases[size_t(pk - 1)].change)
                continue;
            rows.push_back(rowOnDisk(raw, pk));
            rows.push_back(raw.value(QStringLiteral("SELECT group_concat(position || ':' || hex(data) || ':' || "
                                                    "hex(points), ' ') FROM SnapshotHistory WHERE account = ?"),
                                  { pk })
                               .toString());
        }
        return rows;
    };
    const std::vector<QString> before = unreadableOnDisk();
    {
        const auto store = openStore(storePath());
        ASSERT_NE(store, nullptr);
        // Only the three unchanged rows load, in createdAt order 104, 107 and 108. Row 5 loads,
        // and the row copying its id is the one rejected.
        EXPECT_EQ(labels(*store), (std::vector<QString> { "first of its id", "plain", "gone" }));
        EXPECT_EQ(store->errorText().toStdString(), expectedError.toStdString());
        // Every kind of write the other accounts can cause: a changed row with a new history entry, a new row and
        // a removed row.
        const auto plain = store->accounts()[1];
        plain->setPlanName(QStringLiteral("Team"));
        ASSERT_TRUE(plain->record(snapshot(500.0)));
        // accounts()[2] is gone. Removing it makes the save issue a delete while unreadable rows
        // sit around it.
        store->remove(store->accounts()[2]);
        store->insert(makeAccount(QStringLiteral("new"), 900.0));
        ASSERT_TRUE(store->save());
    }
    EXPECT_EQ(unreadableOnDisk(), before);
    const auto reopened = openStore(storePath());
    EXPECT_EQ(labels(*reopened), (std::vector<QString> { "first of its id", "plain", "new" }));
    EXPECT_EQ(reopened->accounts()[1]->planName(), QStringLiteral("Team"));
    // Two entries: the one recorded when the account was built and the one recorded at 500.
    EXPECT_EQ(reopened->accounts()[1]->snapshotHistory().size(), 2u);
    // The error text is produced again on this load, and it is the same because the unreadable
    // rows are the same.
    EXPECT_EQ(reopened->errorText().toStdString(), expectedError.toStdString());
}

TEST_F(AccountStoreTest, LoneSurrogatesInStoredTextsReadBackExactly)
{
    // A lone high surrogate and a lone low surrogate, which a strict UTF-16 to UTF-8 conversion
    // would replace or reject.
    const QString high(QChar(0xD800));
    const QString low(QChar(0xDC00));
    ProviderAccount::Parameters parameters;
    parameters.label = QStringLiteral("a") + high + QStringLiteral("b");
    parameters.identityDetail = low + QStringLiteral("x");
    parameters.planName = QStringLiteral("Pro") + high;
    // U+FEFF is a character here, at the start and after a lone surrogate alike.
    const QChar bom(0xFEFF);
    parameters.modelScope = bom + QStringLiteral("gpt") + high + bom + QStringLiteral("o");
    // Mixes a valid emoji pair, a low surrogate followed by a high one that do not form a pair,
    // and an embedded NUL. Nothing may stop at the zero or join the two halves.
    parameters.syncMessage = QStringLiteral("ok \U0001F600 ") + low + high + QChar(0) + QStringLiteral("end");
    parameters.createdAt = 5.0;
    const auto account = ProviderAccount::create(parameters);
    UsagePoint odd = point(100.0, 1.0);
    // The surrogates also travel inside JSON: in a point's model name, in a quota window's name
    // and in the detected metadata.
    odd.modelName = high + QStringLiteral("model") + low;
    const UsageSnapshot current
        = snapshot(100.0, { quotaWindow(QStringLiteral("w") + high, UsageHorizon::shortTerm, 1, 2) }, { odd }, { odd });
    ASSERT_TRUE(account->setSnapshot(current));
    ASSERT_TRUE(account->record(current));
    ProviderConnectionMetadata metadata;
    metadata.sourceDescription = low;
    metadata.displayName = QStringLiteral("Team ") + high;
    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    {
        const auto store = openStore(storePath());
        store->insert(account);
        // A second account with valid non-ASCII text. Its planName is later overwritten outside
        // the store.
        store->insert(makeAccount(QStringLiteral("Claude · Personal ✓"), 6.0));
        ASSERT_TRUE(store->save());
    }
    // Earlier builds bound texts as UTF-16 for SQLite to convert: such a text still reads as it was.
    const QString earlier = QStringLiteral("Équipe ✓ \U0001F600");
    {
        RawFile raw(storePath());
        // The new planName is written through RawFile rather than through the store, and must read
        // back unchanged.
        raw.value(QStringLiteral("UPDATE ProviderAccount SET planName = ? WHERE pk = 2"), { earlier });
    }

    const auto store = openStore(storePath());
    ASSERT_EQ(store->accounts().size(), 2u);
    EXPECT_EQ(store->accounts().back()->planName(), earlier);
    const auto read = store->accounts().front();
    // The reread stored values must equal those of the very object that was inserted and saved.
    EXPECT_EQ(read->storedValues(), account->storedValues());
    EXPECT_EQ(read->label(), parameters.label);
    EXPECT_EQ(read->syncMessage(), parameters.syncMessage);
    EXPECT_EQ(read->snapshot(), current);
    EXPECT_EQ(read->snapshotHistory(), std::vector<UsageSnapshot> { current });
    EXPECT_EQ(read->detectedMetadata(), metadata);
    EXPECT_EQ(read->trendHistory(), std::vector<UsagePoint> { odd });

    // Valid text is plain UTF-8 on disk, for any other reader; only the lone surrogate takes its three-byte form.
    RawFile raw(storePath());
    // typeof must be text: the surrogate form is kept as a text value, not turned into a blob.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT typeof(label) || ' ' || hex(label) FROM ProviderAccount WHERE pk = 1")),
        QStringLiteral("text 61EDA08062"));
    EXPECT_EQ(raw.value(QStringLiteral("SELECT label FROM ProviderAccount WHERE pk = 2")),
        QStringLiteral("Claude · Personal ✓"));
}

TEST_F(AccountStoreTest, AProcessKilledInTheMiddleOfASaveLeavesTheOldState)
{
    seed({ "one", "two", "three" });
    const QString path = storePath();
    // The lambda runs in a child process. The parent judges only the child's wait status and the
    // file it leaves behind.
    const int status = killedChild([path] {
        auto store = AccountStore::open(path);
        // An ordinary exit with 3 marks a failed open, which then fails the WIFSIGNALED check
        // below.
        if (!store)
            ::_exit(3);
        for (const auto &account : store->accounts())
            account->setSyncMessage(QStringLiteral("new"));
        store->insert(makeAccount(QStringLiteral("four"), 900.0));
        // The child kills itself once two rows are written, leaving the updates to three rows and
        // the new insert only partly done.
        store->setSaveInterruption([](int rowsWritten) {
            if (rowsWritten == 2)
                ::raise(SIGKILL);
            return true;
        });
        store->save();
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    const auto store = openStore(path);
    ASSERT_NE(store, nullptr);
    // The three seeded labels with their seeded message: neither the partial updates nor the
    // insert survived.
    EXPECT_EQ(labels(*store), (std::vector<QString> { "one", "two", "three" }));
    for (const auto &account : store->accounts())
        EXPECT_EQ(account->syncMessage(), QStringLiteral("Not refreshed yet"));
}

TEST_F(AccountStoreTest, AProcessKilledAtAnyMomentOfRepeatedSavesLeavesOneWholeState)
{
    seed({ "one", "two", "three", "four" });
    const QString path = storePath();
    // The child reports each finished save through a pipe; the parent kills it after a given number of them, most
    // likely in the middle of the next one. No clock decides when.
    for (const int savesBeforeKill : { 1, 2, 3, 5, 8 }) {
        SCOPED_TRACE(savesBeforeKill);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        // The child saves without end. Each generation sets every message to the generation
        // number, records one more snapshot, and writes one byte after each successful save.
        if (child == 0) {
            ::close(pipeEnds[0]);
            auto store = AccountStore::open(path);
            // store also serves as the loop condition, so a failed open goes straight to _exit(3).
            for (int generation = 0; store; ++generation) {
                for (const auto &account : store->accounts()) {
                    account->setSyncMessage(QString::number(generation));
                    (void)account->record(snapshot(generation, {}, { point(generation, 1.0) }));
                }
                // If the report byte cannot be written, the child exits with 4 instead of saving
                // silently on.
                if (store->save() && ::write(pipeEnds[1], "s", 1) != 1)
                    ::_exit(4);
            }
            ::_exit(3);
        }
        ::close(pipeEnds[1]);
        int reported = 0;
        char byte = 0;
        while (reported < savesBeforeKill && ::read(pipeEnds[0], &byte, 1) == 1)
            ++reported;
        ::kill(child, SIGKILL);
        ::close(pipeEnds[0]);
        // The child is reaped before the file is opened.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(reported, savesBeforeKill) << "the child ended before it was killed";
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto store = openStore(path);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->accounts().size(), 4u);
        const QString generation = store->accounts().front()->syncMessage();
        // The message is at least savesBeforeKill - 1 because generation n is save number n + 1.
        // After three reported saves, for example, the file holds generation 2 or a later save
        // that finished before the kill.
        EXPECT_GE(generation.toInt(), savesBeforeKill - 1) << "every reported save is on disk";
        for (const auto &account : store->accounts()) {
            // Every account shares one generation and one history length, so each save is on disk
            // either whole or not at all.
            EXPECT_EQ(account->syncMessage(), generation);
            EXPECT_EQ(account->snapshotHistory().size(), store->accounts().front()->snapshotHistory().size());
        }
    }
}

TEST_F(AccountStoreTest, RemovingThroughAReferenceIntoTheLiveListRemovesThatAccount)
{
    seed({ "one", "two", "three" });
    {
        const auto store = openStore(storePath());
        const auto two = store->accounts()[1];
        // The account is passed as front() of the live list itself, so remove must not lose it
        // while erasing that very element.
        store->remove(store->accounts().front());
        EXPECT_EQ(labels(*store), (std::vector<QString> { "two", "three" }));
        // The list holds the only reference to "three".
        store->remove(store->accounts().back());
        EXPECT_EQ(labels(*store), std::vector<QString> { "two" });
        // The remaining element is the same object held before the removals.
        EXPECT_EQ(store->accounts().front(), two);
        ASSERT_TRUE(store->save());
    }
    const auto reopened = openStore(storePath());
    EXPECT_EQ(labels(*reopened), std::vector<QString> { "two" });
}

TEST_F(AccountStoreTest, AStoreThatCannotBeCreatedSaysWhy)
{
    // An ordinary file, used where a folder is needed.
    QFile blocker(m_directory.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The test directory is not a file. A path below the blocker file cannot get its folder, and
    // the system's reason appears in parentheses.
    const std::vector<std::pair<QString, QString>> cases = {
        { m_directory.path(), m_directory.path() + QStringLiteral(" is not a file.") },
        { blocker.fileName() + QStringLiteral("/inside/a.store"),
            QStringLiteral("The folder %1/inside could not be created (Not a directory).").arg(blocker.fileName()) },
    };
    for (const auto &[path, reason] : cases) {
        SCOPED_TRACE(path.toStdString());
        const ScopedVariable variable(AccountStore::kPathVariable, path.toUtf8());
        QString error;
        // create() returns null and fills the error text.
        EXPECT_EQ(AccountStore::create(&error), nullptr);
        EXPECT_EQ(error, reason);
    }
}

TEST_F(AccountStoreTest, StoresOpenSideBySideOnSeparateConnections)
{
    seed({ "one" });
    const auto first = openStore(storePath());
    // The second store has its own file and its own connection. Its insert and save must not reach
    // the first store's list.
    const auto second = openStore(m_directory.filePath(QStringLiteral("other.store")));
    second->insert(makeAccount(QStringLiteral("elsewhere")));
    ASSERT_TRUE(second->save());
    EXPECT_EQ(labels(*first), std::vector<QString> { "one" });
    EXPECT_EQ(labels(*second), std::vector<QString> { "elsewhere" });
}

TEST_F(AccountStoreTest, TheLoadLeavesTheConnectionWithSQLitesOwnCacheSize)
{
    seed({ "one", "two" });
    // Names that existed before the open are removed from the list taken after it, leaving the one
    // connection the store opened.
    const QStringList before = QSqlDatabase::connectionNames();
    const auto store = openStore(storePath());
    ASSERT_EQ(store->accounts().size(), 2u);
    QStringList opened = QSqlDatabase::connectionNames();
    for (const QString &name : before)
        opened.removeAll(name);
    ASSERT_EQ(opened.size(), 1);
    const auto cacheSize = [](const QSqlDatabase &db) {
        QSqlQuery query(db);
        // 0 stands for a failed query; the EXPECT_NE below rules that out for the fresh
        // connection.
        return query.exec(QStringLiteral("PRAGMA cache_size")) && query.next() ? query.value(0).toLongLong() : 0;
    };
    // A fresh connection's cache size, which the load narrows only while it reads the rows.
    qint64 fresh = 0;
    {
        // A connection of the same driver to an unrelated file supplies the default to compare
        // against.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cache-size-check"));
        other.setDatabaseName(m_directory.filePath(QStringLiteral("other.sqlite")));
        ASSERT_TRUE(other.open());
        fresh = cacheSize(other);
        other.close();
    }
    // removeDatabase runs only after the QSqlDatabase object has gone out of scope, as Qt requires
    // for a connection that is no longer in use.
    QSqlDatabase::removeDatabase(QStringLiteral("cache-size-check"));
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(cacheSize(QSqlDatabase::database(opened.front())), fresh);
}

TEST_F(AccountStoreTest, ALoadedAccountReadsItsSnapshotWhenFirstNeededAndASaveLeavesOneNeverReadAsStored)
{
    constexpr Instant kNow = 750000000.0;
    const auto snapshotAt = [](Instant capturedAt) {
        return snapshot(capturedAt, { quotaWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, 40.0, 100.0) },
            { point(capturedAt, 4.0) });
    };
    // What each account's snapshot is saved as: a snapshot, zero bytes, none, and bytes that do not decode.
    const std::vector<std::pair<QString, std::optional<QByteArray>>> saved = {
        { QStringLiteral("current"), JsonCodec::encode(snapshotAt(kNow)) },
        { QStringLiteral("empty"), QByteArray("", 0) },
        { QStringLiteral("none"), std::nullopt },
        { QStringLiteral("undecodable"), QByteArray("{\"source\": 12}") },
    };
    {
        const auto store = openStore(storePath());
        Instant createdAt = 1.0;
        for (const auto &[label, data] : saved) {
            const auto account = makeAccount(label, createdAt++);
            // Sets the raw bytes directly, so the zero-length and undecodable cases reach the file
            // exactly as given.
            account->setSnapshotData(data);
            store->insert(account);
        }
        ASSERT_TRUE(store->save());
    }
    // Each row's snapshot as SQLite holds it, type included.
    const auto onDisk = [this](const QString &label) {
        RawFile raw(storePath());
        return raw
            .value(QStringLiteral("SELECT typeof(snapshotData) || ':' || quote(snapshotData) FROM ProviderAccount "
                                  "WHERE label = ?"),
                { label })
            .toString();
    };
    const auto writeOnDisk = [this](const QString &label, const QByteArray &data) {
        RawFile raw(storePath());
        raw.value(QStringLiteral("UPDATE ProviderAccount SET snapshotData = ? WHERE label = ?"), { data, label });
    };

    // Read back equal to what was saved, and read when first asked for: bytes written after the load are the ones
    // read.
    {
        // The file changes after the load. The first snapshot() call must see the later bytes,
        // which shows the snapshot was not read during the load.
        const auto store = openStore(storePath());
        const QByteArray later = *JsonCodec::encode(snapshotAt(kNow + 60.0));
        writeOnDisk(QStringLiteral("current"), later);
        ASSERT_EQ(store->accounts().size(), saved.size());
        EXPECT_EQ(store->accounts()[0]->snapshot(), std::optional<UsageSnapshot>(snapshotAt(kNow + 60.0)));
        EXPECT_EQ(store->accounts()[0]->snapshotData(), std::optional<QByteArray>(later));
        for (size_t index = 1; index < saved.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(store->accounts()[index]->snapshotData(), saved[index].second);
            // storedValues reports the same bytes, including the zero-length blob and the absent
            // value.
            EXPECT_EQ(store->accounts()[index]->storedValues().snapshotData, saved[index].second);
        }
        // Undecodable bytes give no snapshot, while their bytes stay as read above.
        EXPECT_FALSE(store->accounts()[3]->snapshot().has_value());
        // The first row is put back to its saved bytes for the next part.
        writeOnDisk(QStringLiteral("current"), *saved[0].second);
    }

    // A save of accounts whose snapshots were never read writes neither NULL nor the bytes there were at the load.
    std::vector<QString> before;
    for (const auto &[label, data] : saved)
        before.push_back(onDisk(label));
    // Written after the load. A save that wrote the bytes seen at the load would undo it, and one
    // that wrote NULL would erase it.
    const QByteArray meanwhile = *JsonCodec::encode(snapshotAt(kNow + 120.0));
    {
        const auto store = openStore(storePath());
        writeOnDisk(QStringLiteral("current"), meanwhile);
        before[0] = onDisk(QStringLiteral("current"));
        for (const auto &account : store->accounts())
            account->setLabel(account->label() + QStringLiteral(", relabelled"));
        ASSERT_TRUE(store->save());
    }
    // Every row has only its label changed; its snapshot column must stay as it was read just
    // before the save.
    for (size_t index = 0; index < saved.size(); ++index)
        EXPECT_EQ(onDisk(saved[index].first + QStringLiteral(", relabelled")), before[index]) << index;

    // An account taken out of its store keeps its snapshot, put back before a save or moved into another store.
    const QString otherPath = m_directory.filePath(QStringLiteral("other.store"));
    {
        const auto store = openStore(storePath());
        const auto current = store->accounts()[0];
        const auto empty = store->accounts()[1];
        store->remove(current);
        store->remove(empty);
        store->insert(current);
        ASSERT_TRUE(store->save());
        const auto other = openStore(otherPath);
        other->insert(empty);
        ASSERT_TRUE(other->save());
    }
    EXPECT_EQ(onDisk(QStringLiteral("current, relabelled")), before[0]);
    {
        const auto other = openStore(otherPath);
        ASSERT_EQ(other->accounts().size(), 1u);
        // The zero-length snapshot arrives in the other file still zero-length, not NULL.
        EXPECT_EQ(other->accounts()[0]->snapshotData(), saved[1].second);
    }

    // A snapshot read or set is written as it now is.
    {
        const auto store = openStore(storePath());
        // Setting a snapshot marks it for writing, so the next save replaces what the file held.
        ASSERT_TRUE(store->accounts()[0]->setSnapshot(snapshotAt(kNow + 180.0)));
        ASSERT_TRUE(store->save());
    }
    const auto reopened = openStore(storePath());
    EXPECT_EQ(reopened->accounts()[0]->snapshot(), std::optional<UsageSnapshot>(snapshotAt(kNow + 180.0)));
}

TEST_F(AccountStoreTest, ReleasedTrendsAndSnapshotAreReadAgainFromTheFileAndUnsavedOnesStay)
{
    // Each adoption is stamped with the snapshot's own time and must succeed.
    const auto adopt = [](ProviderAccount &account, Instant at, double value) {
        EXPECT_TRUE(account.adoptSnapshot(snapshot(at, {}, { point(at, value) }), at));
    };
    seed({ "one", "two" });
    {
        const auto store = openStore(storePath());
        for (const auto &account : store->accounts()) {
            adopt(*account, 10.0, 1.0);
            adopt(*account, 90000.0, 2.0);
        }
        ASSERT_TRUE(store->save());
    }
    // The points adopted at 10 and 90000 are what the file's trends hold after the save.
    const std::vector<UsagePoint> saved = { point(10.0, 1.0), point(90000.0, 2.0) };
    const auto store = openStore(storePath());
    const auto one = store->accounts().at(0);
    const auto two = store->accounts().at(1);

    // Read, let go and read again: the same values, from the file.
    EXPECT_EQ(one->trendHistory(), saved);
    const std::optional<UsageSnapshot> current = one->snapshot();
    ASSERT_TRUE(current.has_value());
    // Releasing drops the in-memory copies; the next use reads both from the file again.
    one->releaseTrends();
    one->releaseSnapshot();
    EXPECT_EQ(one->trendHistory(), saved);
    EXPECT_EQ(one->snapshot(), current);

    // What is let go is read from the file when next needed (the file changed behind the store's back here): a
    // snapshot and trends still held answer as before.
    EXPECT_EQ(two->trendHistory(), saved);
    EXPECT_EQ(two->snapshot(), current);
    const UsageSnapshot later = snapshot(180000.0, {}, { point(180000.0, 3.0) });
    // Every row's trends become NULL and its snapshot becomes later. Only accounts that release
    // afterwards will see the change.
    RawFile(storePath())
        .value(QStringLiteral("UPDATE ProviderAccount SET trendData = NULL, snapshotData = ?"),
            { *JsonCodec::encode(later) });
    for (const auto &account : { one, two }) {
        SCOPED_TRACE(account->label().toStdString());
        EXPECT_EQ(account->trendHistory(), saved);
        EXPECT_EQ(account->snapshot(), current);
    }
    one->releaseTrends();
    one->releaseSnapshot();
    EXPECT_EQ(one->snapshot(), std::optional<UsageSnapshot>(later));
    // No stored trends: the current snapshot's own series.
    EXPECT_EQ(one->trendHistory(), later.history);
    // two still holds its trends, so the file change does not reach it.
    EXPECT_EQ(two->trendHistory(), saved);

    // A change not saved yet is never let go; once saved, what is read again is what was saved.
    adopt(*two, 270000.0, 4.0);
    const std::vector<UsagePoint> recorded = two->trendHistory();
    ASSERT_EQ(recorded.back(), point(270000.0, 4.0));
    two->releaseTrends();
    two->releaseSnapshot();
    EXPECT_EQ(two->trendHistory(), recorded);
    EXPECT_EQ(two->snapshot()->capturedAt, 270000.0);
    ASSERT_TRUE(store->save());
    // Once saved, the released data is read back from the file and equals what was recorded.
    two->releaseTrends();
    two->releaseSnapshot();
    EXPECT_EQ(two->trendHistory(), recorded);
    EXPECT_EQ(two->snapshot()->capturedAt, 270000.0);
    // Let go and then saved for another change: the trends and snapshot on disk stay as they are.
    two->setLabel(QStringLiteral("two again"));
    ASSERT_TRUE(store->save());
    const auto reopened = openStore(storePath());
    // The trends and snapshot on disk are still the ones saved before the relabel.
    EXPECT_EQ(reopened->accounts().at(1)->trendHistory(), recorded);
    EXPECT_EQ(reopened->accounts().at(1)->snapshot()->capturedAt, 270000.0);

    // An account without a store, or new to one and not saved yet, has nowhere to read them again from: they stay.
    const auto detached = makeAccount(QStringLiteral("three"), 300.0);
    adopt(*detached, 10.0, 1.0);
    adopt(*detached, 90000.0, 2.0);
    // Both passes run on the same object. The second, after insertion but before any save, starts
    // from what the first pass released.
    for (const bool inserted : { false, true }) {
        SCOPED_TRACE(inserted);
        if (inserted)
            store->insert(detached);
        detached->releaseTrends();
        detached->releaseSnapshot();
        EXPECT_EQ(detached->trendHistory(), saved);
        EXPECT_EQ(detached->snapshot()->capturedAt, 90000.0);
    }
}

} // namespace
