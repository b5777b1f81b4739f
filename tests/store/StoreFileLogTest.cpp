#include "StoreTestData.h"

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;
// The store's pages are SQLite's default size.
constexpr qsizetype kFrame = kFrameHeader + 4096;

quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype index = offset; index < offset + 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[index]);
    return value;
}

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

    // A store set up and saved three times while its bytes are taken: the log holds every save, from its first page
    // on.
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
            if (index % 2 == 1) {
                EXPECT_TRUE(store->save());
            }
        }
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

// SQLite deletes the log of an empty file. A log that holds no whole frame, as a writer leaves it when stopped
// before its first frame was out, may go: the store is set up anew.
TEST_F(StoreFileLogTest, AnEmptyFileWhoseLogHoldsNoWholeFrameIsSetUpAsANewStore)
{
    const Pending pending = pendingStore(QStringLiteral("live.store"));
    struct Case {
        const char *name;
        QByteArray log;
    };
    ASSERT_GT(pending.log.size(), kLogHeader + kFrame);
    const std::vector<Case> cases = {
        { "an empty log", QByteArray() },
        { "the log's header alone", pending.log.left(kLogHeader) },
        { "the header and part of a frame", pending.log.left(kLogHeader + kFrame - 1) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString store = m_directory.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), '-'));
        writeFile(store, QByteArray());
        writeFile(store + QStringLiteral("-wal"), c.log);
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
}

// Beside an emptied file, SQLite would delete any log and the first save would write over what it holds: a log that
// holds a whole frame of the store, whether SQLite would count it or not, is the only copy of those pages.
TEST_F(StoreFileLogTest, AnEmptiedStoreFileBesideWholeFramesSQLiteDoesNotCountIsRefusedAndBothAreKept)
{
    const Pending pending = pendingStore(QStringLiteral("live.store"));
    qsizetype firstCommit = kLogHeader;
    while (firstCommit + kFrame <= pending.log.size() && bigEndian32(pending.log, firstCommit + 4) == 0)
        firstCommit += kFrame;
    ASSERT_GT(firstCommit, kLogHeader + kFrame) << "the first transaction has frames before its commit";
    ASSERT_LT(firstCommit, pending.log.size());

    // The log SQLite starts again once every frame is in the file: its header names a new generation, and until its
    // first frame is out, the frames after it are all of the older one.
    const QString again = path("again.store");
    writeFile(again, pending.file);
    writeFile(again + QStringLiteral("-wal"), pending.log);
    QByteArray newHeader;
    {
        RawFile raw(again);
        raw.value(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        const QVariant version = raw.value(QStringLiteral("PRAGMA user_version"));
        raw.value(QStringLiteral("PRAGMA user_version = %1").arg(version.toInt()));
        newHeader = fileBytes(again + QStringLiteral("-wal")).left(kLogHeader);
    }
    ASSERT_EQ(newHeader.size(), kLogHeader);
    ASSERT_NE(newHeader.mid(16, 8), pending.log.mid(16, 8)) << "the log started again";
    QByteArray firstFrameDamaged = pending.log;
    firstFrameDamaged[kLogHeader + kFrameHeader + 9] = char(firstFrameDamaged[kLogHeader + kFrameHeader + 9] ^ 0x10);

    struct Case {
        const char *name;
        QByteArray log;
    };
    const std::vector<Case> cases = {
        { "whole frames without a commit", pending.log.left(firstCommit) },
        { "a damaged first frame", firstFrameDamaged },
        { "frames of an older generation", newHeader + pending.log.mid(kLogHeader) },
        { "one whole frame without a commit", pending.log.left(kLogHeader + kFrame) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray name = QByteArray(c.name).replace(' ', '-') + ".store";
        expectRefused(name.constData(), QByteArray(), c.log, QStringLiteral(" is damaged."));
    }
}

// One wrong bit in the log's header or its first frame with later saves behind it: SQLite would open the file's older
// state and delete the log at close, every save in it lost.
TEST_F(StoreFileLogTest, ALogWithADamagedHeaderOrFirstFrameOverWholeFramesIsRefusedAndKept)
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
        { "magic.store", 1, 0x08 },
        { "word-order.store", 3, 0x01 },
        { "page-size.store", 10, 0x20 },
        { "version.store", 6, 0x02 },
        { "first-frame.store", kLogHeader + kFrameHeader + 300, 0x01 },
        { "first-frame-salt.store", kLogHeader + 10, 0x40 },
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
