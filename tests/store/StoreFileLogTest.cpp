#include "StoreTestData.h"

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

// A store and the log of saves no check-point has reached, as a process that stopped before closing leaves them.
class StoreFileLogTest : public StoreTest {
protected:
    struct Pending {
        QByteArray file;
        QByteArray log;
    };

    // A store set up and saved while its bytes are taken: the log holds every save, from its first page on.
    Pending pendingStore(const QString &name)
    {
        const QString live = m_directory.filePath(name);
        Pending pending;
        const auto store = openStore(live);
        for (int index = 0; index < 6; ++index) {
            auto account = makeAccount(QStringLiteral("account %1").arg(index), 100.0 + index);
            for (int entry = 0; entry < 3; ++entry)
                EXPECT_TRUE(account->record(snapshot(entry, {}, { point(entry * 86400.0, entry) })));
            store->insert(account);
        }
        EXPECT_TRUE(store->save());
        pending.file = fileBytes(live);
        pending.log = fileBytes(live + QStringLiteral("-wal"));
        EXPECT_GT(pending.log.size(), 32);
        return pending;
    }

    // Lays the store down under `name` with `file` and `log`, and tries to open it: refused with `reason`, every
    // file left as it was.
    void expectRefused(const char *name, const QByteArray &file, const QByteArray &log, const QString &reason)
    {
        const QString store = path(name);
        writeFile(store, file);
        writeFile(store + QStringLiteral("-wal"), log);
        const std::vector<QByteArray> before = filesOf(store);
        QString error;
        EXPECT_EQ(AccountStore::open(store, &error), nullptr);
        EXPECT_EQ(error.toStdString(), QString(store + reason).toStdString());
        EXPECT_EQ(filesOf(store), before);
    }
};

TEST_F(StoreFileLogTest, AnEmptiedStoreFileWhoseLogCommitsTheStoreIsRefusedAndBothAreKept)
{
    const Pending pending = pendingStore(QStringLiteral("live.store"));
    expectRefused("emptied.store", QByteArray(), pending.log, QStringLiteral(" is damaged."));
}

TEST_F(StoreFileLogTest, AnEmptyFileWhoseLogCommitsNothingIsSetUpAsANewStore)
{
    const Pending pending = pendingStore(QStringLiteral("live.store"));
    const QString store = path("new.store");
    writeFile(store, QByteArray());
    // The log's header alone: SQLite's, with no frame.
    writeFile(store + QStringLiteral("-wal"), pending.log.left(32));
    {
        QString error;
        const auto opened = AccountStore::open(store, &error);
        ASSERT_NE(opened, nullptr) << error.toStdString();
        EXPECT_TRUE(opened->accounts().empty());
        opened->insert(makeAccount(QStringLiteral("first"), 1.0));
        ASSERT_TRUE(opened->save(&error)) << error.toStdString();
    }
    const auto reopened = openStore(store);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(labels(*reopened), std::vector<QString> { QStringLiteral("first") });
}

// One wrong bit in the log's header with whole frames behind it: SQLite would open the file's older state and delete
// the log at close, every save in it lost.
TEST_F(StoreFileLogTest, ALogWithADamagedHeaderOverWholeFramesIsRefusedAndKept)
{
    const Pending pending = pendingStore(QStringLiteral("live.store"));
    struct Case {
        const char *name;
        qsizetype offset;
        char bit;
    };
    const std::vector<Case> cases = {
        { "salt.store", 17, 0x04 },
        { "second-salt.store", 22, 0x10 },
        { "checksum.store", 29, char(0x80) },
        { "counter.store", 13, 0x01 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray log = pending.log;
        log[c.offset] = char(log[c.offset] ^ c.bit);
        expectRefused(c.name, pending.file, log, QStringLiteral(" is damaged."));
        expectRefused((std::string("emptied-") + c.name).c_str(), QByteArray(), log, QStringLiteral(" is damaged."));
    }
}

} // namespace
