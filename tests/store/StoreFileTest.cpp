#include "StoreTestData.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

constexpr qint64 kPageSize = 4096;

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

quint32 bigEndian32(const QByteArray &file, int offset)
{
    quint32 value = 0;
    for (int index = offset; index < offset + 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(file[index]);
    return value;
}

// The page count in the header, which SQLite trusts while its "valid for" counter matches the change counter.
quint32 headerPageCount(const QByteArray &file)
{
    EXPECT_EQ(bigEndian32(file, 24), bigEndian32(file, 92)) << "the header's page count is trusted";
    return bigEndian32(file, 28);
}

// Runs `work` in a child process whose files may not grow beyond `limit` bytes, as on a disk that is full; answers
// the child's exit code.
template <typename Work> int withFileSizeLimit(qint64 limit, Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // A write past the limit fails with an error instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size { rlim_t(limit), rlim_t(limit) };
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(9);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StoreFileTest : public StoreTest {
protected:
    using StoreTest::seed;

    // A store of `count` accounts, each with three history entries of `points` points, closed (so wholly in its
    // main file).
    static void seed(const QString &store, int count, int points = 1)
    {
        const auto opened = openStore(store);
        for (int index = 0; index < count; ++index)
            opened->insert(accountWithHistory(QStringLiteral("account %1").arg(index), 100.0 + index, points));
        ASSERT_TRUE(opened->save());
    }

    static std::shared_ptr<ProviderAccount> accountWithHistory(const QString &label, Instant createdAt, int points)
    {
        auto account = makeAccount(label, createdAt);
        for (int entry = 0; entry < 3; ++entry) {
            std::vector<UsagePoint> series;
            for (int day = 0; day < points; ++day)
                series.push_back(point(day * 86400.0, entry + day));
            EXPECT_TRUE(account->record(snapshot(entry, {}, series)));
        }
        return account;
    }
};

// A check-point writes the pages of the log into the file in page order, page 1 (with the new page count) first,
// and grows the file last: stopped in between, the file is shorter than its header says while the log still holds
// every page. SQLite reads such a store whole, and so must the app, every time; a file whose missing pages are in no
// log stays refused and untouched.
TEST_F(StoreFileTest, AStoreCutShortInTheMiddleOfACheckpointOpensWhole)
{
    const QString live = path("live.store");
    seed(live, 20, 20);
    const qint64 oldSize = QFileInfo(live).size();

    // The log of a save that grows the store, caught before any check-point.
    QByteArray wal;
    {
        const auto store = openStore(live);
        for (int index = 0; index < 40; ++index)
            store->insert(accountWithHistory(QStringLiteral("added %1").arg(index), 500.0 + index, 20));
        ASSERT_TRUE(store->save());
        wal = fileBytes(live + QStringLiteral("-wal"));
        ASSERT_GT(wal.size(), 0);
    }
    // The same store after the check-point on close: what the file holds once it is complete.
    const QByteArray checkpointed = fileBytes(live);
    const quint32 pages = headerPageCount(checkpointed);
    ASSERT_GT(qint64(pages) * kPageSize, oldSize);
    ASSERT_EQ(checkpointed.size(), qint64(pages) * kPageSize);

    struct Case {
        const char *name;
        qint64 keptBytes;
        // Opened through a link from another folder: SQLite keeps the log beside the file the link leads to.
        bool throughLink = false;
    };
    // Every page up to the old end was written (or was there), the ones after it are only in the log.
    const std::vector<Case> cases = {
        { "stopped at the old end", oldSize },
        { "stopped half-way through the new pages",
            (oldSize / kPageSize + (pages - oldSize / kPageSize) / 2) * kPageSize },
        { "stopped before the last page", (pages - 1) * kPageSize },
        { "reached through a link", oldSize, true },
    };
    ASSERT_TRUE(QDir(m_directory.path()).mkdir(QStringLiteral("links")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cut
            = m_directory.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        writeFile(cut, checkpointed.left(c.keptBytes));
        writeFile(cut + QStringLiteral("-wal"), wal);
        ASSERT_LT(QFileInfo(cut).size(), qint64(pages) * kPageSize);
        const QString opened = c.throughLink ? m_directory.filePath(QStringLiteral("links/accounts.store")) : cut;
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(cut, opened));
        }

        // Twice: the first open must not leave a file that a second start refuses.
        for (int start = 0; start < 2; ++start) {
            QString error;
            const auto store = AccountStore::open(opened, &error);
            ASSERT_NE(store, nullptr) << error.toStdString();
            ASSERT_EQ(store->accounts().size(), 60u);
            EXPECT_EQ(store->accounts().back()->label(), QStringLiteral("added 39"));
            EXPECT_EQ(store->accounts().back()->snapshotHistory().size(), 3u);
            EXPECT_TRUE(store->errorText().isEmpty());
        }
        RawFile raw(cut);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM SnapshotHistory")), 180);
    }

    // Pages missing from the file and from the log: damaged, and refused without touching the file or its log.
    const QString damaged = path("damaged.store");
    writeFile(damaged, checkpointed.left(oldSize / 2 / kPageSize * kPageSize));
    writeFile(damaged + QStringLiteral("-wal"), wal.left(32 + (4096 + 24) * 2));
    const std::vector<QByteArray> before = filesOf(damaged);
    QString error;
    EXPECT_EQ(AccountStore::open(damaged, &error), nullptr);
    EXPECT_EQ(error, damaged + QStringLiteral(" is damaged."));
    EXPECT_EQ(filesOf(damaged), before);

    // No room anywhere for a copy of the store (the temporary folder included): the look needs none, and the store
    // opens whole.
    const QString roomless = path("roomless.store");
    writeFile(roomless, checkpointed.left(oldSize));
    writeFile(roomless + QStringLiteral("-wal"), wal);
    constexpr qint64 kLimit = 64 * 1024;
    ASSERT_GT(oldSize, kLimit);
    const int opened = withFileSizeLimit(kLimit, [&roomless] {
        QString reason;
        const auto store = AccountStore::open(roomless, &reason);
        if (!store) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 3;
        }
        return store->accounts().size() == 60u ? 0 : 4;
    });
    EXPECT_EQ(opened, 0);
    const auto reopened = openStore(roomless);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->accounts().size(), 60u);
}

// A store of ours with a hot journal (a first set-up stopped, or a store another tool moved to a rollback journal) is
// rolled back by SQLite on a copy beside it, which goes once looked at; when that folder has no room for the copy the
// store is not opened, and the reason names the folder.
TEST_F(StoreFileTest, AStoreWithAHotJournalIsLookedAtOnACopyBesideItThatNamesItsFolderWhenThereIsNoRoom)
{
    const QString live = path("live.store");
    seed(live, 30, 40);
    ASSERT_TRUE(QDir(m_directory.path()).mkdir(QStringLiteral("hot")));
    const QString hot = m_directory.filePath(QStringLiteral("hot/accounts.store"));
    {
        RawFile raw(live);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode = DELETE")).toString(), QStringLiteral("delete"));
        raw.value(QStringLiteral("PRAGMA cache_size = 2"));
        raw.value(QStringLiteral("BEGIN"));
        raw.value(QStringLiteral("UPDATE SnapshotHistory SET data = data || x'00'"));
        for (const char *suffix : { "", "-journal" })
            ASSERT_TRUE(QFile::copy(live + QLatin1String(suffix), hot + QLatin1String(suffix)));
        raw.value(QStringLiteral("ROLLBACK"));
    }
    ASSERT_GT(fileBytes(hot + QStringLiteral("-journal")).size(), 0);
    const std::vector<QByteArray> before = filesOf(hot);
    constexpr qint64 kLimit = 16 * 1024;
    ASSERT_GT(QFileInfo(hot).size(), kLimit);
    const QString folder = QFileInfo(hot).absolutePath();
    const int refused = withFileSizeLimit(kLimit, [&hot, &folder] {
        QString reason;
        if (AccountStore::open(hot, &reason))
            return 3;
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return reason.startsWith(hot
                   + QStringLiteral(" could not be checked before opening it: a copy of it could not "
                                    "be made in %1 (")
                         .arg(folder))
            ? 0
            : 4;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(filesOf(hot), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { "accounts.store", "accounts.store-journal" }));

    {
        const auto store = openStore(hot);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->accounts().size(), 30u);
        EXPECT_EQ(store->accounts().back()->snapshotHistory().size(), 3u);
    }
}

// A disk that fills up: a save that cannot grow the log fails and leaves the old state; a save whose check-point
// cannot grow the file leaves it shorter than its header says. Once there is room again, both open whole with
// every saved account.
TEST_F(StoreFileTest, AStoreWrittenUntilTheDiskIsFullOpensOnceThereIsRoomAgain)
{
    const QString store = path("full.store");
    seed(store, 30, 100);

    // No room for the log: the save fails, says why, and keeps its changes.
    const int tight = withFileSizeLimit(64 * 1024, [&store] {
        auto opened = AccountStore::open(store);
        if (!opened)
            return 3;
        for (int index = 0; index < 30; ++index)
            opened->insert(accountWithHistory(QStringLiteral("extra %1").arg(index), 900.0 + index, 100));
        QString error;
        if (opened->save(&error))
            return 4;
        if (!opened->hasChanges() || opened->accounts().size() != 60)
            return 5;
        return error.startsWith(QStringLiteral("The accounts could not be saved (")) ? 0 : 6;
    });
    EXPECT_EQ(tight, 0);
    {
        const auto reopened = openStore(store);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->accounts().size(), 30u);
    }

    // Room for the log of a few small accounts, but not for the file they grow: the save succeeds, and its
    // check-point on close stops part-way.
    const qint64 grown = QFileInfo(store).size() + 4 * kPageSize;
    const int checkpoint = withFileSizeLimit(grown, [&store] {
        auto opened = AccountStore::open(store);
        if (!opened)
            return 3;
        for (int index = 0; index < 30; ++index)
            opened->insert(accountWithHistory(QStringLiteral("late %1").arg(index), 900.0 + index, 3));
        return opened->save() ? 0 : 4;
    });
    ASSERT_EQ(checkpoint, 0);
    const QByteArray main = fileBytes(store);
    ASSERT_GT(fileBytes(store + QStringLiteral("-wal")).size(), 0) << "the check-point finished";
    ASSERT_LT(main.size(), qint64(headerPageCount(main)) * kPageSize) << "the file holds every page";

    for (int start = 0; start < 2; ++start) {
        QString error;
        const auto reopened = AccountStore::open(store, &error);
        ASSERT_NE(reopened, nullptr) << error.toStdString();
        ASSERT_EQ(reopened->accounts().size(), 60u);
        EXPECT_EQ(reopened->accounts().back()->label(), QStringLiteral("late 29"));
        EXPECT_EQ(reopened->accounts().back()->snapshotHistory().size(), 3u);
    }

    // No room at all when the app starts: the reason is the full disk, not damage.
    const int full = withFileSizeLimit(16 * 1024, [&store] {
        QString reason;
        if (AccountStore::open(store, &reason))
            return 3;
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return reason == store + QStringLiteral(" could not be opened because the disk that holds it is full.") ? 0 : 4;
    });
    EXPECT_EQ(full, 0);
}

TEST_F(StoreFileTest, ForeignOrDamagedFilesAreRefusedAndLeftUntouched)
{
    seed({ "one", "two", "three" });
    const QByteArray valid = fileBytes(storePath());
    ASSERT_GE(valid.size(), 4096 * 2);

    QByteArray damagedPage = valid;
    for (qsizetype offset = 4096; offset < 4096 + 512; ++offset)
        damagedPage[offset] = char(0xA5);
    QByteArray damagedHeader = valid;
    damagedHeader.replace(0, 6, "SQLitX");
    QByteArray garbageAfterHeader = valid.left(16);
    garbageAfterHeader.append(QByteArray(4096, char(0x5A)));
    // The schema version sits big-endian at offset 60 of the database header.
    QByteArray laterVersion = valid;
    laterVersion.replace(60, 4, QByteArray("\0\0\0\5", 4));

    const QString foreignPath = m_directory.filePath(QStringLiteral("foreign.sqlite"));
    {
        RawFile foreign(foreignPath);
        foreign.value(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        foreign.value(QStringLiteral("INSERT INTO notes VALUES ('keep me')"));
    }
    // Marked as ours, but with texts in UTF-16, which only a hand-made file has.
    const QString utf16Path = m_directory.filePath(QStringLiteral("utf16.sqlite"));
    {
        RawFile utf16(utf16Path);
        utf16.value(QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
        utf16.value(QStringLiteral("PRAGMA application_id = 1414952497"));
        utf16.value(QStringLiteral("PRAGMA user_version = 2"));
        utf16.value(QStringLiteral("CREATE TABLE ProviderAccount (pk INTEGER PRIMARY KEY, label TEXT)"));
        utf16.value(QStringLiteral("INSERT INTO ProviderAccount (label) VALUES ('keep me')"));
    }

    // Each reason is a sentence that follows "Unable to create the local tracker store: " after the path.
    struct Case {
        const char *name;
        QByteArray contents;
        QString reason;
    };
    const std::vector<Case> cases = {
        { "plain text", QByteArray("my shopping list\n"), QStringLiteral(" is not a Tallyvane store.") },
        { "another program's database", fileBytes(foreignPath), QStringLiteral(" is not a Tallyvane store.") },
        { "a damaged page", damagedPage, QStringLiteral(" is damaged.") },
        { "a damaged header", damagedHeader, QStringLiteral(" is not a Tallyvane store.") },
        { "a truncated store", valid.left(valid.size() / 2 + 100), QStringLiteral(" is damaged.") },
        { "garbage after the header", garbageAfterHeader, QStringLiteral(" is not a Tallyvane store.") },
        { "a later version from 100%1 %2", laterVersion,
            QStringLiteral(" was written by another version of Tallyvane (schema 5).") },
        { "a store in UTF-16", fileBytes(utf16Path),
            QStringLiteral(" keeps its texts in UTF-16le, which this version of Tallyvane does not read.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_directory.filePath(QString::fromUtf8(c.name) + QStringLiteral(".store"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        file.close();

        QString error;
        EXPECT_EQ(AccountStore::open(path, &error), nullptr);
        EXPECT_EQ(error, path + c.reason);
        EXPECT_EQ(fileBytes(path), c.contents);
    }
}

// Damage that only reading the accounts meets, in a store with a pending log: refused, and the log is not
// check-pointed into the damaged file when the store closes.
TEST_F(StoreFileTest, ADamagedStoreWithAPendingLogIsRefusedWithoutItsLogMovingIntoIt)
{
    const QString store = path("damaged.store");
    seed(store, 40, 5);
    qint64 accountsPage = 0;
    {
        RawFile raw(store);
        accountsPage = raw.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ProviderAccount'"))
                           .toLongLong();
    }
    // A write of another program that stopped before its check-point.
    const int status = killedChild([&store] {
        RawFile raw(store);
        raw.value(QStringLiteral("CREATE TABLE scratch (x)"));
        ::_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_GT(fileBytes(store + QStringLiteral("-wal")).size(), 0);
    ASSERT_GT(accountsPage, 1);
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((accountsPage - 1) * kPageSize));
        ASSERT_EQ(file.write(QByteArray(512, char(0xA5))), 512);
    }
    const QByteArray file = fileBytes(store);
    const QByteArray log = fileBytes(store + QStringLiteral("-wal"));

    QString error;
    EXPECT_EQ(AccountStore::open(store, &error), nullptr);
    EXPECT_EQ(error, store + QStringLiteral(" is damaged."));
    EXPECT_EQ(fileBytes(store), file);
    EXPECT_EQ(fileBytes(store + QStringLiteral("-wal")), log);
}

TEST_F(StoreFileTest, AnInterruptedFirstSetUpIsSetUpOnTheNextStartAndAForeignEmptyFileIsRefused)
{
    // A first start killed inside its set-up transaction.
    const QString interrupted = m_directory.filePath(QStringLiteral("interrupted.store"));
    const int status = killedChild([interrupted] {
        AccountStore::setOpenProbe([](const QString &step, int) {
            if (step == QLatin1String("set-up"))
                ::raise(SIGKILL);
        });
        AccountStore::open(interrupted);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    // A zero-byte file, as a user may leave by hand.
    const QString zeroBytes = m_directory.filePath(QStringLiteral("zero.store"));
    {
        QFile file(zeroBytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A set-up killed after its transaction, before the switch to the write-ahead log.
    const QString beforeWal = m_directory.filePath(QStringLiteral("before-wal.store"));
    {
        const auto store = openStore(beforeWal);
        store->insert(makeAccount(QStringLiteral("kept"), 1.0));
        ASSERT_TRUE(store->save());
    }
    {
        RawFile raw(beforeWal);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode = DELETE")).toString(), QStringLiteral("delete"));
    }

    for (const QString &path : { interrupted, zeroBytes, beforeWal }) {
        SCOPED_TRACE(path.toStdString());
        {
            QString error;
            const auto store = AccountStore::open(path, &error);
            ASSERT_NE(store, nullptr) << error.toStdString();
            store->insert(makeAccount(QStringLiteral("first"), 2.0));
            ASSERT_TRUE(store->save(&error)) << error.toStdString();
        }
        const auto reopened = openStore(path);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(labels(*reopened).back(), QStringLiteral("first"));
    }

    // Another program's SQLite files that hold no table and no mark are not ours to take over.
    const QString emptied = m_directory.filePath(QStringLiteral("emptied.sqlite"));
    {
        RawFile raw(emptied);
        raw.value(QStringLiteral("CREATE TABLE scratch (x)"));
        raw.value(QStringLiteral("DROP TABLE scratch"));
    }
    const QString walOnly = m_directory.filePath(QStringLiteral("wal-only.sqlite"));
    {
        RawFile raw(walOnly);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    }
    for (const QString &path : { emptied, walOnly }) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = fileBytes(path);
        ASSERT_FALSE(before.isEmpty());
        QString error;
        EXPECT_EQ(AccountStore::open(path, &error), nullptr);
        EXPECT_EQ(error, path + QStringLiteral(" is not a Tallyvane store."));
        EXPECT_EQ(fileBytes(path), before);
    }
}

// Copies a file with its side files, as another program would leave them if it stopped now.
void copyWithSideFiles(const QString &from, const QString &to)
{
    for (const char *suffix : { "", "-wal", "-journal" }) {
        const QString source = from + QLatin1String(suffix);
        if (QFile::exists(source)) {
            ASSERT_TRUE(QFile::copy(source, to + QLatin1String(suffix)));
        }
    }
}

TEST_F(StoreFileTest, AForeignFileWithPendingChangesIsLookedAtWithoutTouchingIt)
{
    const QString live = m_directory.filePath(QStringLiteral("live.sqlite"));
    const QString withWal = m_directory.filePath(QStringLiteral("pending-wal.sqlite"));
    const QString withJournal = m_directory.filePath(QStringLiteral("hot-journal.sqlite"));
    const QString witness = m_directory.filePath(QStringLiteral("witness.sqlite"));
    {
        // Un-checkpointed pages in a write-ahead log.
        RawFile raw(live);
        raw.value(QStringLiteral("PRAGMA journal_mode = WAL"));
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        raw.value(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        raw.value(QStringLiteral("INSERT INTO notes VALUES ('only in the log')"));
        ASSERT_GT(fileBytes(live + QStringLiteral("-wal")).size(), 0);
        copyWithSideFiles(live, withWal);
    }
    {
        // A transaction caught half-way: its journal is hot and the file already holds some of its pages.
        const QString big = m_directory.filePath(QStringLiteral("big.sqlite"));
        RawFile raw(big);
        raw.value(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        raw.value(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO notes SELECT printf('%0500d', i) FROM n"));
        raw.value(QStringLiteral("PRAGMA cache_size = 2"));
        raw.value(QStringLiteral("BEGIN"));
        raw.value(QStringLiteral("UPDATE notes SET text = upper(text) || 'x'"));
        copyWithSideFiles(big, withJournal);
        copyWithSideFiles(big, witness);
        raw.value(QStringLiteral("ROLLBACK"));
    }
    ASSERT_GT(fileBytes(withJournal + QStringLiteral("-journal")).size(), 0);
    {
        // What any read-write open does to such a file: it rolls the journal back.
        RawFile raw(witness);
        raw.value(QStringLiteral("SELECT count(*) FROM notes"));
    }
    EXPECT_FALSE(QFile::exists(witness + QStringLiteral("-journal")));

    for (const QString &path : { withWal, withJournal }) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<QByteArray> before = filesOf(path);
        QString error;
        EXPECT_EQ(AccountStore::open(path, &error), nullptr);
        EXPECT_EQ(error, path + QStringLiteral(" is not a Tallyvane store."));
        EXPECT_EQ(filesOf(path), before);
    }
}

} // namespace
