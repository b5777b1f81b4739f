#include "StoreTestData.h"

#include "store/WriteAheadLog.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;
constexpr quint32 kPage = 4096;
constexpr qsizetype kFrame = kFrameHeader + kPage;

quint32 word32(const QByteArray &bytes, qsizetype offset)
{
    return WriteAheadLog::bigEndian32(bytes, offset);
}

void putWord32(QByteArray &bytes, qsizetype offset, quint32 value)
{
    for (int index = 0; index < 4; ++index)
        bytes[offset + index] = char((value >> (24 - 8 * index)) & 0xFF);
}

// Writes every checksum of `log` again as SQLite would, in the word order its magic names: what a log whose values
// were set on purpose looks like.
void checksumAgain(QByteArray &log)
{
    const bool bigEndian = word32(log, 0) & 1u;
    quint32 first = 0;
    quint32 second = 0;
    const auto add = [&](qsizetype from, qsizetype size) {
        for (qsizetype offset = from; offset + 8 <= from + size; offset += 8) {
            quint32 words[2] = {};
            for (int half = 0; half < 2; ++half) {
                for (int index = 0; index < 4; ++index) {
                    const int at = bigEndian ? index : 3 - index;
                    words[half] = (words[half] << 8) | static_cast<unsigned char>(log[offset + 4 * half + at]);
                }
            }
            first += words[0] + second;
            second += words[1] + first;
        }
    };
    add(0, 24);
    putWord32(log, 24, first);
    putWord32(log, 28, second);
    for (qsizetype frame = kLogHeader; frame + kFrame <= log.size(); frame += kFrame) {
        add(frame, 8);
        add(frame + kFrameHeader, kPage);
        putWord32(log, frame + 16, first);
        putWord32(log, frame + 20, second);
    }
}

// What SQLite itself makes of a store file and a log: the rows it reads and its page count, or nothing when it
// refuses them. Looked at on a copy, since opening it takes the log in.
struct Seen {
    std::optional<qint64> rows;
    qint64 pages = 0;
};

class WriteAheadLogTest : public StoreTest {
protected:
    void SetUp() override
    {
        // A table in the file, then three transactions of one row each (on pages of their own) only in the log.
        RawFile raw(m_main);
        raw.value(QStringLiteral("PRAGMA page_size = %1").arg(kPage));
        raw.value(QStringLiteral("PRAGMA journal_mode = WAL"));
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        raw.value(QStringLiteral("CREATE TABLE t (x BLOB)"));
        raw.value(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        for (int row = 0; row < 3; ++row)
            raw.value(QStringLiteral("INSERT INTO t VALUES (zeroblob(6000))"));
        m_file = fileBytes(m_main);
        m_log = fileBytes(m_main + QStringLiteral("-wal"));
        ASSERT_GT(m_log.size(), kLogHeader + 3 * kFrame);
        for (qsizetype frame = kLogHeader; frame + kFrame <= m_log.size(); frame += kFrame) {
            if (word32(m_log, frame + 4) != 0)
                m_commits.push_back(frame);
        }
        ASSERT_EQ(m_commits.size(), 3u);
    }

    // The first frame of the third transaction.
    qsizetype thirdStart() const { return m_commits[1] + kFrame; }

    // Reads `log` beside the file with the reader and with SQLite.
    std::pair<WriteAheadLog, Seen> readBoth(const QByteArray &log)
    {
        const QString folder = m_directory.filePath(QStringLiteral("case-%1").arg(++m_cases));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/copy.sqlite");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(m_file);
        file.close();
        QFile wal(path + QStringLiteral("-wal"));
        EXPECT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.write(log);
        wal.close();
        const WriteAheadLog read = WriteAheadLog::read(path + QStringLiteral("-wal"));
        Seen seen;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT count(*) FROM t")) && query.next())
                    seen.rows = query.value(0).toLongLong();
                if (query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
                    seen.pages = query.value(0).toLongLong();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return { read, seen };
    }

    // The pages SQLite reads of the file alone.
    qint64 filePages() const { return m_file.size() / kPage; }

    QString m_main = path("live.sqlite");
    QByteArray m_file;
    QByteArray m_log;
    // Where each committing frame starts.
    std::vector<qsizetype> m_commits;
    int m_cases = 0;
};

// Rules about the frames: the log counts up to the last frame that ends a transaction, and stops at the first frame
// that is short, from another generation of the log (its salts), fails the running checksum or names page 0.
TEST_F(WriteAheadLogTest, FramesCountUpToTheLastCommitBeforeTheFirstFrameSQLiteStopsAt)
{
    struct Case {
        const char *name;
        QByteArray log;
        qint64 rows;
    };
    QByteArray shortFrame = m_log.left(thirdStart() + kFrame / 2);
    QByteArray uncommitted = m_log.left(m_commits[2]);
    ASSERT_GT(m_commits[2], thirdStart()) << "the third transaction has a frame before its commit";
    QByteArray otherSalt = m_log;
    otherSalt[thirdStart() + 9] = char(otherSalt[thirdStart() + 9] ^ 0x01);
    QByteArray brokenChecksum = m_log;
    brokenChecksum[thirdStart() + kFrameHeader + 100] = char(brokenChecksum[thirdStart() + kFrameHeader + 100] ^ 0x01);
    QByteArray pageZero = m_log;
    putWord32(pageZero, thirdStart(), 0);
    checksumAgain(pageZero);
    QByteArray afterFirst = m_log;
    afterFirst[m_commits[0] + kFrame + kFrameHeader + 7]
        = char(afterFirst[m_commits[0] + kFrame + kFrameHeader + 7] ^ 0x40);
    const std::vector<Case> cases = {
        { "the whole log", m_log, 3 },
        { "a short last frame", shortFrame, 2 },
        { "whole frames without their commit", uncommitted, 2 },
        { "a frame of another generation", otherSalt, 2 },
        { "a frame that fails the checksum", brokenChecksum, 2 },
        { "a frame of page 0, checksummed", pageZero, 2 },
        { "a damaged frame in the second transaction", afterFirst, 1 },
        { "the header alone", m_log.left(kLogHeader), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [read, seen] = readBoth(c.log);
        ASSERT_TRUE(seen.rows.has_value());
        EXPECT_EQ(*seen.rows, c.rows);
        EXPECT_TRUE(read.readable);
        EXPECT_FALSE(read.damagedHeader);
        EXPECT_EQ(read.commits(), c.rows > 0);
        EXPECT_EQ(read.commits() ? qint64(read.pageCount) : filePages(), seen.pages);
        EXPECT_EQ(read.pageSize, kPage);
    }
}

// A log whose checksums are in big-endian words (as a machine of that order writes them) reads the same.
TEST_F(WriteAheadLogTest, ALogOfTheOtherWordOrderReadsTheSame)
{
    QByteArray log = m_log;
    putWord32(log, 0, word32(log, 0) ^ 1u);
    checksumAgain(log);
    ASSERT_NE(log.mid(24, 8), m_log.mid(24, 8));
    const auto [read, seen] = readBoth(log);
    ASSERT_TRUE(seen.rows.has_value());
    EXPECT_EQ(*seen.rows, 3);
    EXPECT_TRUE(read.commits());
    EXPECT_EQ(qint64(read.pageCount), seen.pages);
    EXPECT_EQ(read.holds.size(), size_t(read.pageCount));
    EXPECT_EQ(WriteAheadLog::bigEndian32(read.firstPage, 28), read.pageCount) << "the newest first page is read";
}

// Rules about the header: SQLite ignores a log without its magic, with a page size that is none, or whose header fails
// its checksum, and refuses one of another version. A header that fails its checksum with whole frames behind it was
// damaged: SQLite would drop every commit in it.
TEST_F(WriteAheadLogTest, AHeaderSQLiteIgnoresIsToldApartFromADamagedOneAndAnotherVersion)
{
    struct Case {
        const char *name;
        QByteArray log;
        std::optional<qint64> rows;
        bool readable;
        bool damagedHeader;
        bool otherVersion;
    };
    QByteArray otherMagic = m_log;
    putWord32(otherMagic, 0, 0x377f0680);
    checksumAgain(otherMagic);
    QByteArray noPageSize = m_log;
    putWord32(noPageSize, 8, 3000);
    checksumAgain(noPageSize);
    QByteArray otherVersion = m_log;
    putWord32(otherVersion, 4, 3007001);
    checksumAgain(otherVersion);
    QByteArray saltBit = m_log;
    saltBit[17] = char(saltBit[17] ^ 0x04);
    QByteArray checksumBit = m_log;
    checksumBit[29] = char(checksumBit[29] ^ 0x80);
    QByteArray counterBit = m_log;
    counterBit[13] = char(counterBit[13] ^ 0x01);
    // A header that fails its checksum over frames that are not whole: what SQLite ignores for good reason.
    QByteArray noWholeFrame = saltBit.left(kLogHeader + kFrame - 1);
    QByteArray garbageFrames = checksumBit;
    for (qsizetype offset = kLogHeader; offset < garbageFrames.size(); ++offset)
        garbageFrames[offset] = char(0x5A);
    const std::vector<Case> cases = {
        { "another magic", otherMagic, 0, false, false, false },
        { "no page size", noPageSize, 0, false, false, false },
        { "another version", otherVersion, std::nullopt, true, false, true },
        { "a bit of the salt", saltBit, 0, false, true, false },
        { "a bit of the checksum", checksumBit, 0, false, true, false },
        { "a bit of the checkpoint counter", counterBit, 0, false, true, false },
        { "a damaged header without a whole frame", noWholeFrame, 0, false, false, false },
        { "a damaged header over garbage", garbageFrames, 0, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [read, seen] = readBoth(c.log);
        EXPECT_EQ(seen.rows, c.rows);
        EXPECT_EQ(read.readable, c.readable);
        EXPECT_EQ(read.damagedHeader, c.damagedHeader);
        EXPECT_EQ(read.otherVersion, c.otherVersion);
        EXPECT_FALSE(read.commits() && !c.otherVersion);
    }
}

TEST_F(WriteAheadLogTest, AMissingLogReadsAsNone)
{
    const WriteAheadLog read = WriteAheadLog::read(path("nothing.sqlite-wal"));
    EXPECT_FALSE(read.readable);
    EXPECT_FALSE(read.damagedHeader);
    EXPECT_FALSE(read.commits());
}

} // namespace
