#include "StoreTestData.h"

#include "store/StoreFile.h"
#include "store/StorePath.h"
#include "store/StoreSchema.h"
#include "store/WriteAheadLog.h"

#include <QDir>
#include <QRandomGenerator>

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
// refuses them, and whether it left the log when it closed. Looked at on a copy, since opening it takes the log in.
struct Seen {
    std::optional<qint64> rows;
    qint64 pages = 0;
    bool logLeft = false;
    // The saves' marks on the rows of table u, in the order of their ids, where the store has one.
    QString marks;
};

// A log as the reader, SQLite and the first look at the store find it.
struct Outcome {
    WriteAheadLog read;
    Seen seen;
    // The first look refused the store as damaged.
    bool refused = false;
    // The first look left the file and its log as they were.
    bool kept = false;
};

class WriteAheadLogTest : public StoreTest {
protected:
    void SetUp() override
    {
        // A table in the file, then three transactions of one row each (on pages of their own) only in the log.
        RawFile raw(m_main);
        raw.value(QStringLiteral("PRAGMA page_size = %1").arg(kPage));
        // Marked as a store, so that the first look tells damage from a store it may open.
        raw.value(QStringLiteral("PRAGMA application_id = %1").arg(StoreSchema::kApplicationId));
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

    // Reads `log` beside `file` (the fixture's, by default) with the reader, with the first look at the store, then
    // with SQLite.
    Outcome readBoth(const QByteArray &log, const QByteArray &file = {})
    {
        const QString folder = m_directory.filePath(QStringLiteral("case-%1").arg(++m_cases));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/copy.sqlite");
        QFile main(path);
        EXPECT_TRUE(main.open(QIODevice::WriteOnly));
        main.write(file.isEmpty() ? m_file : file);
        main.close();
        QFile wal(path + QStringLiteral("-wal"));
        EXPECT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.write(log);
        wal.close();
        Outcome outcome;
        outcome.read = WriteAheadLog::read(path + QStringLiteral("-wal"), kPage, path);
        const std::vector<QByteArray> before = filesOf(path);
        QString refusal;
        const StoreFile::Look look = StoreFile::look(StorePath(path), &refusal);
        EXPECT_NE(look, StoreFile::Look::fresh);
        outcome.refused = look == StoreFile::Look::refused;
        if (outcome.refused) {
            EXPECT_EQ(refusal, StoreFile::damaged(path));
        }
        outcome.kept = filesOf(path) == before;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT count(*) FROM t")) && query.next())
                    outcome.seen.rows = query.value(0).toLongLong();
                if (query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
                    outcome.seen.pages = query.value(0).toLongLong();
                if (query.exec(QStringLiteral("SELECT group_concat(v) FROM (SELECT v FROM u ORDER BY id)"))
                    && query.next())
                    outcome.seen.marks = query.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        outcome.seen.logLeft = QFile::exists(path + QStringLiteral("-wal"));
        return outcome;
    }

    // The fixture's store and log as SQLite leaves them after it has check-pointed the three rows, then written a
    // fourth: the log started again from its start, with a new generation of salts, over the older frames.
    std::pair<QByteArray, QByteArray> startedAgain()
    {
        const QString scratch = m_directory.filePath(QStringLiteral("again.sqlite"));
        writeBytes(scratch, m_file);
        writeBytes(scratch + QStringLiteral("-wal"), m_log);
        RawFile raw(scratch);
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        raw.value(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        raw.value(QStringLiteral("INSERT INTO t VALUES (1)"));
        return { fileBytes(scratch), fileBytes(scratch + QStringLiteral("-wal")) };
    }

    // The fixture's log after a transaction too large for the cache wrote frames of its own, was rolled back, and a
    // shorter one wrote over the first of them: the log before and after that shorter one.
    std::pair<QByteArray, QByteArray> rolledBack()
    {
        const QString scratch = m_directory.filePath(QStringLiteral("rolled-back.sqlite"));
        writeBytes(scratch, m_file);
        writeBytes(scratch + QStringLiteral("-wal"), m_log);
        RawFile raw(scratch);
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        raw.value(QStringLiteral("PRAGMA cache_size = 2"));
        raw.value(QStringLiteral("BEGIN"));
        for (int row = 0; row < 4; ++row)
            raw.value(QStringLiteral("INSERT INTO t VALUES (zeroblob(20000))"));
        raw.value(QStringLiteral("ROLLBACK"));
        const QByteArray abandoned = fileBytes(scratch + QStringLiteral("-wal"));
        raw.value(QStringLiteral("INSERT INTO t VALUES (1)"));
        return { abandoned, fileBytes(scratch + QStringLiteral("-wal")) };
    }

    // The fixture's store and log after `statements` ran on them, and the log and the rows before the last one: the
    // save that a power cut tears in the cases below.
    struct Saves {
        QByteArray file;
        QByteArray before;
        QByteArray after;
        qint64 rowsBefore = 0;
    };
    Saves saved(const QStringList &statements)
    {
        const QString scratch = m_directory.filePath(QStringLiteral("saves-%1.sqlite").arg(++m_cases));
        writeBytes(scratch, m_file);
        writeBytes(scratch + QStringLiteral("-wal"), m_log);
        RawFile raw(scratch);
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        Saves saves;
        for (const QString &statement : statements) {
            saves.before = fileBytes(scratch + QStringLiteral("-wal"));
            saves.rowsBefore = raw.value(QStringLiteral("SELECT count(*) FROM t")).toLongLong();
            raw.value(statement);
        }
        saves.file = fileBytes(scratch);
        saves.after = fileBytes(scratch + QStringLiteral("-wal"));
        return saves;
    }

    // A store's file and its log, as a restart finds them.
    struct Files {
        QByteArray file;
        QByteArray log;
    };

    // The fixture's store, check-pointed, with a table u of eight rows, each on a page of its own, and an empty log:
    // a save that marks rows (sets v) writes one frame for each, and a rename writes one.
    Files marked()
    {
        const QString scratch = m_directory.filePath(QStringLiteral("marked-%1.sqlite").arg(++m_cases));
        writeBytes(scratch, m_file);
        writeBytes(scratch + QStringLiteral("-wal"), m_log);
        RawFile raw(scratch);
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        raw.value(QStringLiteral("CREATE TABLE u (id INTEGER PRIMARY KEY, v INTEGER, x BLOB)"));
        for (int row = 0; row < 8; ++row)
            raw.value(QStringLiteral("INSERT INTO u (v, x) VALUES (0, randomblob(3000))"));
        raw.value(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return { fileBytes(scratch), fileBytes(scratch + QStringLiteral("-wal")) };
    }

    // Runs `statements` on a copy of `from` as the app's connection saves (synchronous FULL), after SQLite has
    // opened it as a restart does (the log recovered, with no shared index); the files after each.
    std::vector<Files> afterEach(const Files &from, const QStringList &statements)
    {
        const QString scratch = m_directory.filePath(QStringLiteral("run-%1.sqlite").arg(++m_cases));
        writeBytes(scratch, from.file);
        writeBytes(scratch + QStringLiteral("-wal"), from.log);
        RawFile raw(scratch);
        raw.value(QStringLiteral("PRAGMA synchronous = FULL"));
        raw.value(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        std::vector<Files> files;
        for (const QString &statement : statements) {
            raw.value(statement);
            files.push_back({ fileBytes(scratch), fileBytes(scratch + QStringLiteral("-wal")) });
        }
        return files;
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString m_main = path("live.sqlite");
    QByteArray m_file;
    QByteArray m_log;
    // Where each committing frame starts.
    std::vector<qsizetype> m_commits;
    int m_cases = 0;
};

// Flips one bit of `bytes` at `offset`.
QByteArray flipped(QByteArray bytes, qsizetype offset, int bit)
{
    bytes[offset] = char(bytes[offset] ^ (1 << bit));
    return bytes;
}

// Where each frame of `log` that ends a transaction of the header's generation starts.
std::vector<qsizetype> commitsOf(const QByteArray &log)
{
    std::vector<qsizetype> commits;
    for (qsizetype frame = kLogHeader; frame + kFrame <= log.size(); frame += kFrame) {
        if (log.mid(frame + 8, 8) == log.mid(16, 8) && word32(log, frame + 4) != 0)
            commits.push_back(frame);
    }
    return commits;
}

// `bytes` with the `size` bytes from `offset` replaced by `filler`'s there (zeros past its end): a block the disk
// left unwritten.
QByteArray torn(QByteArray bytes, qsizetype offset, qsizetype size, const QByteArray &filler = {})
{
    if (offset < 0) {
        ADD_FAILURE() << "no block to tear";
        return bytes;
    }
    QByteArray block = filler.mid(offset, size);
    block.append(QByteArray(size - block.size(), '\0'));
    return bytes.replace(offset, size, block);
}

// A block of `size` bytes at a multiple of `size` in the file, as a disk writes them, in [from, to) of `log` and
// changed by tearing it with `filler`: the one nearest the middle; -1 when none is.
qsizetype blockIn(const QByteArray &log, qsizetype from, qsizetype to, qsizetype size, const QByteArray &filler = {})
{
    const qsizetype first = (from + size - 1) / size * size;
    const qsizetype count = first + size <= to ? (to - first) / size : 0;
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype block = first + (count / 2 + step) % count * size;
        if (torn(log, block, size, filler) != log)
            return block;
    }
    return -1;
}

// Rules about the frames: the log counts up to the last frame that ends a transaction, and stops at the first frame
// that is short, from another generation of the log (its salts), fails the running checksum or names page 0. Where it
// stops, a writer stopped in its last frame, a log started again, a transaction rolled back or a frame of the last
// transaction damaged leave nothing that the first look refuses: SQLite opens the save before. A damaged frame past
// which whole frames of the log end two transactions, or a damaged frame ending one that the next goes on from, is
// refused with the log and the file kept, where SQLite would open the older state and delete the log.
TEST_F(WriteAheadLogTest, FramesCountUpToTheLastCommitBeforeTheFirstFrameSQLiteStopsAt)
{
    struct Case {
        const char *name;
        QByteArray log;
        qint64 rows;
        bool refused = false;
        QByteArray file = {};
    };
    QByteArray shortFrame = m_log.left(thirdStart() + kFrame / 2);
    QByteArray uncommitted = m_log.left(m_commits[2]);
    ASSERT_GT(m_commits[2], thirdStart()) << "the third transaction has a frame before its commit";
    ASSERT_GT(m_commits[0], kLogHeader) << "the first transaction has a frame before its commit";
    QByteArray pageZero = m_log;
    putWord32(pageZero, thirdStart(), 0);
    checksumAgain(pageZero);
    const auto [againFile, againLog] = startedAgain();
    ASSERT_NE(againLog.mid(16, 8), m_log.mid(16, 8)) << "the log started again with new salts";
    ASSERT_EQ(againLog.size(), m_log.size()) << "the older frames are still there";
    const auto [abandoned, overAbandoned] = rolledBack();
    const qsizetype shorter = m_commits[2] + kFrame;
    ASSERT_GT(abandoned.size(), shorter + 3 * kFrame) << "the rolled-back transaction wrote frames";
    ASSERT_NE(word32(overAbandoned, shorter + 4), 0u) << "the shorter transaction is one frame";
    // A stop while writing the shorter transaction's frame: its header is out, the page is the older one's.
    QByteArray tornOverAbandoned = abandoned;
    tornOverAbandoned.replace(shorter, kFrameHeader, overAbandoned.mid(shorter, kFrameHeader));
    const std::vector<Case> cases = {
        { "the whole log", m_log, 3 },
        { "a short last frame", shortFrame, 2 },
        { "whole frames without their commit", uncommitted, 2 },
        { "a bit of the last frame's page", flipped(m_log, m_log.size() - 100, 3), 2 },
        { "the header alone", m_log.left(kLogHeader), 0 },
        { "a log started again over the older generation", againLog, 4, false, againFile },
        { "a log started again, stopped before its first frame", againLog.left(kLogHeader) + m_log.mid(kLogHeader), 3,
            false, againFile },
        { "a log started again, stopped in its first frame",
            againLog.left(kLogHeader + kFrameHeader) + m_log.mid(kLogHeader + kFrameHeader), 3, false, againFile },
        { "frames of a rolled-back transaction after a shorter one", overAbandoned, 4 },
        { "frames of a rolled-back transaction, stopped in the shorter one", tornOverAbandoned, 3 },
        { "a bit of the first frame's page", flipped(m_log, kLogHeader + kFrameHeader + 5, 0), 0, true },
        { "a bit of the first frame's salt", flipped(m_log, kLogHeader + 13, 6), 0, true },
        { "a bit of the first frame's checksum", flipped(m_log, kLogHeader + 21, 1), 0, true },
        { "a bit of the first frame's page number", flipped(m_log, kLogHeader + 3, 2), 0, true },
        { "a bit of the first commit's page", flipped(m_log, m_commits[0] + kFrame - 1, 7), 0, true },
        { "a bit of a frame's salt", flipped(m_log, thirdStart() + 9, 0), 2 },
        { "a frame that fails the checksum", flipped(m_log, thirdStart() + kFrameHeader + 100, 0), 2 },
        { "a frame of page 0, checksummed", pageZero, 2 },
        { "a damaged frame in the second transaction", flipped(m_log, m_commits[0] + kFrame + kFrameHeader + 7, 6), 1,
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readBoth(c.log, c.file);
        const WriteAheadLog &read = outcome.read;
        ASSERT_TRUE(outcome.seen.rows.has_value());
        EXPECT_EQ(*outcome.seen.rows, c.rows);
        EXPECT_TRUE(read.readable);
        EXPECT_FALSE(read.damagedHeader);
        EXPECT_EQ(read.damagedFrame, c.refused);
        EXPECT_EQ(read.commits(), c.rows > (c.file.isEmpty() ? 0 : 3));
        EXPECT_EQ(read.commits() ? qint64(read.pageCount) : (c.file.isEmpty() ? m_file : c.file).size() / kPage,
            outcome.seen.pages);
        EXPECT_EQ(read.pageSize, kPage);
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_TRUE(outcome.kept);
        if (c.refused) {
            EXPECT_LT(*outcome.seen.rows, 3) << "SQLite drops saves";
            EXPECT_FALSE(outcome.seen.logLeft) << "SQLite deletes the log with them";
        }
    }
}

// A power cut tears only the save in flight, as each save is flushed before it returns: its frames reach the disk out
// of order, a middle one left partly zeros (in a grown log) or older bytes (over an older generation), or its commit
// frame is broken. SQLite opens the save before, and so does the first look, on logs SQLite wrote: the save appended to
// the log, written over an older generation, and the first one of a log started again.
TEST_F(WriteAheadLogTest, ATornLastSaveOpensAtTheSaveBefore)
{
    const QString save = QStringLiteral("INSERT INTO t VALUES (randomblob(20000))");
    const QString older = QStringLiteral("INSERT INTO t VALUES (randomblob(60000))");
    const QString checkpoint = QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)");
    struct Log {
        const char *name;
        Saves saves;
        bool overOlder;
    };
    const std::vector<Log> logs = {
        { "appended", saved({ save }), false },
        { "over an older generation",
            saved({ checkpoint, older, checkpoint, QStringLiteral("INSERT INTO t VALUES (1)"), save }), true },
        { "the first of a log started again", saved({ checkpoint, older, checkpoint, save }), true },
    };
    for (const Log &log : logs) {
        SCOPED_TRACE(log.name);
        const Saves &saves = log.saves;
        const std::vector<qsizetype> commits = commitsOf(saves.after);
        ASSERT_FALSE(commits.empty());
        const qsizetype first = commits.size() > 1 ? commits[commits.size() - 2] + kFrame : kLogHeader;
        const qsizetype commit = commits.back();
        if (log.overOlder) {
            ASSERT_NE(saves.before.mid(first + 8, 8), saves.after.mid(16, 8)) << "older frames were where the save is";
            ASSERT_GE(saves.before.size(), commit + kFrame) << "the save is written over older frames";
        }
        struct Tear {
            const char *name;
            qsizetype offset;
            qsizetype size;
            bool older = false;
        };
        std::vector<Tear> tears = {
            { "512 B of a middle frame, zeros", blockIn(saves.after, first, commit, 512), 512 },
            { "4 KiB of middle frames, zeros", blockIn(saves.after, first, commit, 4096), 4096 },
            { "512 B of the commit frame, zeros", blockIn(saves.after, commit + kFrameHeader, commit + kFrame, 512),
                512 },
        };
        if (log.overOlder) {
            tears.push_back({ "512 B of a middle frame, older bytes",
                blockIn(saves.after, first, commit, 512, saves.before), 512, true });
            tears.push_back({ "4 KiB of middle frames, older bytes",
                blockIn(saves.after, first, commit, 4096, saves.before), 4096, true });
            tears.push_back({ "512 B of the commit frame, older bytes",
                blockIn(saves.after, commit + kFrameHeader, commit + kFrame, 512, saves.before), 512, true });
        }
        for (const Tear &tear : tears) {
            SCOPED_TRACE(tear.name);
            ASSERT_GE(tear.offset, 0) << "the save has room for the block";
            const QByteArray tornLog
                = torn(saves.after, tear.offset, tear.size, tear.older ? saves.before : QByteArray());
            ASSERT_NE(tornLog, saves.after);
            const Outcome outcome = readBoth(tornLog, saves.file);
            const WriteAheadLog &read = outcome.read;
            ASSERT_TRUE(outcome.seen.rows.has_value());
            EXPECT_EQ(*outcome.seen.rows, saves.rowsBefore) << "SQLite opens the save before";
            EXPECT_TRUE(read.readable);
            EXPECT_FALSE(read.damaged());
            EXPECT_EQ(read.commits() ? qint64(read.pageCount) : saves.file.size() / kPage, outcome.seen.pages);
            EXPECT_FALSE(outcome.refused);
            EXPECT_TRUE(outcome.kept);
        }
    }
}

// Damage older than a finished save loses it: SQLite would open an older state and delete the log with the saves. The
// first look refuses the store and keeps both files byte for byte, wherever the damage hides the saves after it.
TEST_F(WriteAheadLogTest, DamageBeforeAFinishedSaveIsRefused)
{
    const QString save = QStringLiteral("INSERT INTO t VALUES (randomblob(10000))");
    const Saves saves = saved({ save, save, save });
    const QByteArray &log = saves.after;
    const std::vector<qsizetype> commits = commitsOf(log);
    ASSERT_EQ(commits.size(), 6u);
    QByteArray garbage = log;
    QRandomGenerator random(53);
    for (qsizetype offset = 0; offset < 4096; ++offset)
        garbage[offset] = char(random.bounded(256));
    const struct {
        const char *name;
        QByteArray log;
    } cases[] = {
        { "512 B of a middle frame, two saves after it",
            torn(log, blockIn(log, commits[2] + kFrame, commits[3], 512), 512) },
        { "4 KiB of middle frames, two saves after it",
            torn(log, blockIn(log, commits[2] + kFrame, commits[3], 4096), 4096) },
        { "512 B of a commit frame, a save after it",
            torn(log, blockIn(log, commits[4] + kFrameHeader, commits[4] + kFrame, 512), 512) },
        { "a commit frame zeroed, a save after it", torn(log, commits[4], kFrame) },
        { "the header zeroed", torn(log, 0, kLogHeader) },
        { "the first 4 KiB zeroed", torn(log, 0, 4096) },
        { "the first 4 KiB garbage", garbage },
        { "two frames in a row zeroed before later saves", torn(log, kLogHeader, 2 * kFrame) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.log, log);
        const Outcome outcome = readBoth(c.log, saves.file);
        ASSERT_TRUE(outcome.seen.rows.has_value());
        EXPECT_LT(*outcome.seen.rows, 5) << "SQLite drops finished saves";
        EXPECT_FALSE(outcome.seen.logLeft) << "SQLite deletes the log with them";
        EXPECT_TRUE(outcome.read.damaged());
        EXPECT_TRUE(outcome.refused);
        EXPECT_TRUE(outcome.kept) << "both files are kept byte for byte";
    }
}

// Where the first frame of `after` that differs from `before` starts: the first frame a save wrote.
qsizetype firstWritten(const QByteArray &before, const QByteArray &after)
{
    for (qsizetype frame = kLogHeader; frame + kFrame <= after.size(); frame += kFrame) {
        if (after.mid(frame, kFrame) != before.mid(frame, kFrame))
            return frame;
    }
    return -1;
}

// `log` with 512 B of the page of the frame at `frame` zeroed: a block a power cut left unwritten.
QByteArray tornPage(const QByteArray &log, qsizetype frame)
{
    return torn(log, blockIn(log, frame + kFrameHeader, frame + kFrame, 512), 512);
}

// A save that sets v to `save` on the rows from `from` to `to` of table u: one frame for each.
QString markRows(int save, int from, int to)
{
    return QStringLiteral("UPDATE u SET v = %1, x = randomblob(3000) WHERE id BETWEEN %2 AND %3")
        .arg(save)
        .arg(from)
        .arg(to);
}

// A save that was abandoned (torn, and the store opened past it; or rolled back after spilling frames) leaves whole
// frames that later saves write over only in part. They are no later save: a save torn or killed over them opens at
// the save before, as SQLite opens it, on logs SQLite wrote.
TEST_F(WriteAheadLogTest, FramesLeftByAnAbandonedSaveAreNoLaterSave)
{
    const Files base = marked();
    // A save of a row, then one of five rows torn in its first frame: the store was opened at the save before.
    const std::vector<Files> first = afterEach(base, { markRows(1, 8, 8), markRows(2, 1, 5) });
    const qsizetype tornAt = firstWritten(first[0].log, first[1].log);
    ASSERT_GT(tornAt, kLogHeader);
    const Files tornSave = { first[1].file, tornPage(first[1].log, tornAt) };
    // A shorter save over it, torn in its first frame in turn: its whole commit frame, then the first one's.
    const std::vector<Files> shorter = afterEach(tornSave, { markRows(3, 1, 2) });
    ASSERT_EQ(firstWritten(tornSave.log, shorter[0].log), tornAt) << "written from where the torn save began";
    // A save of one row over it, then a save of two rows killed after its first frame, which names a page again
    // that the left-over frames name.
    const std::vector<Files> killedAfter = afterEach(tornSave, { markRows(3, 1, 1), markRows(4, 4, 5) });
    const qsizetype killedAt = firstWritten(killedAfter[0].log, killedAfter[1].log);
    ASSERT_EQ(killedAt, tornAt + kFrame);
    QByteArray killed = killedAfter[0].log;
    killed.replace(killedAt, kFrame, killedAfter[1].log.mid(killedAt, kFrame));
    // Over the torn save, a save of three rows too large for the cache, rolled back after it spilled frames (fewer
    // than the torn save left), then a save of two rows over them, torn in its first frame.
    const std::vector<Files> spilled = afterEach(tornSave,
        { QStringLiteral("PRAGMA cache_size = 2"), QStringLiteral("BEGIN"), markRows(9, 1, 3),
            QStringLiteral("ROLLBACK"), markRows(3, 1, 2) });
    ASSERT_EQ(firstWritten(tornSave.log, spilled[3].log), tornAt) << "the rolled-back save spilled frames";
    qsizetype spillEnd = tornAt;
    while (spillEnd < tornSave.log.size() && spilled[3].log.mid(spillEnd, kFrame) != tornSave.log.mid(spillEnd, kFrame))
        spillEnd += kFrame;
    ASSERT_GT(spillEnd, tornAt + 2 * kFrame) << "spilled frames are left past the next save";
    ASSERT_LT(spillEnd, tornAt + 4 * kFrame) << "the torn save's last frames are left past them";
    ASSERT_EQ(firstWritten(spilled[3].log, spilled[4].log), tornAt) << "the next save is written over them";
    const struct {
        const char *name;
        Files files;
        const char *marks;
    } cases[] = {
        { "a torn save opened past, then a shorter save torn", { shorter[0].file, tornPage(shorter[0].log, tornAt) },
            "0,0,0,0,0,0,0,1" },
        { "a torn save opened past, one save, then a save killed after its first frame",
            { killedAfter[1].file, killed }, "3,0,0,0,0,0,0,1" },
        { "a save rolled back after spilling, then the next save torn",
            { spilled[4].file, tornPage(spilled[4].log, tornAt) }, "0,0,0,0,0,0,0,1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readBoth(c.files.log, c.files.file);
        EXPECT_EQ(outcome.seen.marks, QLatin1String(c.marks)) << "SQLite opens every save before the one in flight";
        EXPECT_FALSE(outcome.read.damaged());
        EXPECT_FALSE(outcome.refused);
        EXPECT_TRUE(outcome.kept);
    }
}

// Frames whose last image of each page the store file already holds byte for byte (a check-point copied them) lose
// nothing where SQLite drops them: a header torn while the log was started again over an older generation, and a log
// check-pointed whole, then damaged at its start. Each opens as SQLite opens it, with every save.
TEST_F(WriteAheadLogTest, DamageAmongFramesTheStoreFileHoldsIsNotRefused)
{
    const std::vector<Files> saves = afterEach(marked(),
        { markRows(1, 1, 3), markRows(2, 2, 5), markRows(3, 4, 6), QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"),
            markRows(4, 7, 8) });
    const Files &checkpointed = saves[3];
    ASSERT_EQ(commitsOf(checkpointed.log).size(), 3u);
    ASSERT_NE(saves[4].log.mid(16, 8), checkpointed.log.mid(16, 8)) << "the next save started the log again";
    // The power failed as the log was started again: the new header's values are out, its checksum is not.
    QByteArray restartTorn = checkpointed.log;
    restartTorn.replace(0, 24, saves[4].log.left(24));
    const struct {
        const char *name;
        Files files;
    } cases[] = {
        { "a header torn over an older generation", { checkpointed.file, restartTorn } },
        { "a log check-pointed whole, its first sector lost", { checkpointed.file, torn(checkpointed.log, 0, 512) } },
        { "a log check-pointed whole, its first frame damaged",
            { checkpointed.file, tornPage(checkpointed.log, kLogHeader) } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.files.log, checkpointed.log);
        const Outcome outcome = readBoth(c.files.log, c.files.file);
        EXPECT_EQ(outcome.seen.marks, QLatin1String("1,2,2,3,3,3,0,0")) << "SQLite opens every save";
        EXPECT_FALSE(outcome.read.damaged());
        EXPECT_FALSE(outcome.refused);
        EXPECT_TRUE(outcome.kept);
    }
}

// One lost 512-byte sector where a one-frame save (a rename) meets the next save holds the end of its commit frame
// and the next save's first frame header: the commit frame's own header still marks a commit of this log, and the
// next save's commit frame is whole, so SQLite would open the store without either. Refused, both files kept.
TEST_F(WriteAheadLogTest, ALostSectorWhereAOneFrameSaveMeetsTheNextIsRefused)
{
    const std::vector<Files> saves = afterEach(marked(), { markRows(1, 1, 2), markRows(2, 8, 8), markRows(3, 3, 6) });
    const std::vector<qsizetype> commits = commitsOf(saves[2].log);
    ASSERT_EQ(commits.size(), 3u);
    const qsizetype meeting = commits[1] + kFrame;
    ASSERT_EQ(commits[1], commits[0] + kFrame) << "the rename is one frame";
    ASSERT_NE(meeting % 512, 0);
    ASSERT_LE(meeting % 512 + kFrameHeader, 512) << "the sector holds the next frame's header";
    const Outcome outcome = readBoth(torn(saves[2].log, meeting / 512 * 512, 512), saves[2].file);
    EXPECT_EQ(outcome.seen.marks, QLatin1String("1,1,0,0,0,0,0,0")) << "SQLite drops both saves";
    EXPECT_TRUE(outcome.read.damaged());
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(outcome.kept) << "both files are kept byte for byte";
}

// A log whose checksums are in big-endian words (as a machine of that order writes them) reads the same.
TEST_F(WriteAheadLogTest, ALogOfTheOtherWordOrderReadsTheSame)
{
    QByteArray log = m_log;
    putWord32(log, 0, word32(log, 0) ^ 1u);
    checksumAgain(log);
    ASSERT_NE(log.mid(24, 8), m_log.mid(24, 8));
    const Outcome outcome = readBoth(log);
    const WriteAheadLog &read = outcome.read;
    ASSERT_TRUE(outcome.seen.rows.has_value());
    EXPECT_EQ(*outcome.seen.rows, 3);
    EXPECT_FALSE(outcome.refused);
    EXPECT_TRUE(read.commits());
    EXPECT_EQ(qint64(read.pageCount), outcome.seen.pages);
    EXPECT_EQ(read.holds.size(), size_t(read.pageCount));
    EXPECT_EQ(WriteAheadLog::bigEndian32(read.firstPage, 28), read.pageCount) << "the newest first page is read";
}

// Rules about the header: SQLite ignores a log without its magic, with a page size that is none, or whose header fails
// its checksum, and refuses one of another version. A header that fails its checksum (one bit of any of its values:
// its magic and word-order bit, page size, version, counter, salts or checksum) while the first frame, taken at the
// store's page size and in either word order, goes on from it was damaged: SQLite would drop every commit in it, so
// the first look refuses the store and keeps both files. A header that holds its own checksum is as written.
TEST_F(WriteAheadLogTest, AHeaderSQLiteIgnoresIsToldApartFromADamagedOneAndAnotherVersion)
{
    struct Case {
        const char *name;
        QByteArray log;
        std::optional<qint64> rows;
        bool readable;
        bool damagedHeader;
        bool otherVersion;
        bool refused;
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
    const QByteArray saltBit = flipped(m_log, 17, 2);
    const QByteArray checksumBit = flipped(m_log, 29, 7);
    // A header that fails its checksum over frames that are not whole: what SQLite ignores for good reason.
    QByteArray noWholeFrame = saltBit.left(kLogHeader + kFrame - 1);
    QByteArray garbageFrames = checksumBit;
    for (qsizetype offset = kLogHeader; offset < garbageFrames.size(); ++offset)
        garbageFrames[offset] = char(0x5A);
    const std::vector<Case> cases = {
        { "another magic", otherMagic, 0, false, false, false, false },
        { "no page size", noPageSize, 0, false, false, false, false },
        { "another version", otherVersion, std::nullopt, true, false, true, true },
        { "a bit of the magic", flipped(m_log, 1, 3), 0, false, true, false, true },
        { "the magic's word-order bit", flipped(m_log, 3, 0), 0, false, true, false, true },
        { "a bit of the page size", flipped(m_log, 10, 5), 0, false, true, false, true },
        { "a bit of the version", flipped(m_log, 6, 1), 0, false, true, false, true },
        { "a bit of the salt", saltBit, 0, false, true, false, true },
        { "a bit of the second salt", flipped(m_log, 22, 4), 0, false, true, false, true },
        { "a bit of the checksum", checksumBit, 0, false, true, false, true },
        { "a bit of the checkpoint counter", flipped(m_log, 13, 0), 0, false, true, false, true },
        { "a damaged header without a whole frame", noWholeFrame, 0, false, false, false, false },
        { "a damaged header over garbage", garbageFrames, 0, false, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readBoth(c.log);
        const WriteAheadLog &read = outcome.read;
        EXPECT_EQ(outcome.seen.rows, c.rows);
        EXPECT_EQ(read.readable, c.readable);
        EXPECT_EQ(read.damagedHeader, c.damagedHeader);
        EXPECT_FALSE(read.damagedFrame);
        EXPECT_EQ(read.otherVersion, c.otherVersion);
        EXPECT_FALSE(read.commits() && !c.otherVersion);
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_TRUE(outcome.kept);
        if (c.damagedHeader) {
            EXPECT_FALSE(outcome.seen.logLeft) << "SQLite deletes the log with every save in it";
        }
    }
}

TEST_F(WriteAheadLogTest, AMissingLogReadsAsNone)
{
    const WriteAheadLog read = WriteAheadLog::read(path("nothing.sqlite-wal"), kPage);
    EXPECT_FALSE(read.readable);
    EXPECT_FALSE(read.damaged());
    EXPECT_FALSE(read.holdsWholeFrame);
    EXPECT_FALSE(read.commits());
}

} // namespace
