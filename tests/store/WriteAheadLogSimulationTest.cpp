// A slow check of the damage rule over many logs SQLite wrote: histories of saves, power cuts, killed saves,
// rolled-back spills, check-points and restarts, at several page sizes, each then damaged or not. For each, the first
// look's verdict is compared with what SQLite opens: it must refuse exactly when SQLite would drop a finished save that
// a later finished save follows. Disabled by default, as it takes minutes; run with --gtest_also_run_disabled_tests
// --gtest_filter='*Simulation*'. TALLYVANE_SIMULATION_LAYOUTS sets the histories per page size,
// TALLYVANE_SIMULATION_PRINT how many wrong verdicts are printed, TALLYVANE_SIMULATION_DUMP a folder to keep their
// files.
#include "StoreTestData.h"

#include "store/StoreFile.h"
#include "store/StorePath.h"
#include "store/StoreSchema.h"
#include "store/WriteAheadLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The rows of table t, as one digest; nothing when SQLite cannot read them.
std::optional<QByteArray> digestOf(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id, x FROM t ORDER BY id")))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (query.next()) {
        hash.addData(QByteArray(QByteArray::number(query.value(0).toLongLong()) + ':'));
        hash.addData(query.value(1).toByteArray());
        hash.addData(QByteArrayLiteral(";"));
    }
    if (query.lastError().isValid())
        return std::nullopt;
    return hash.result();
}

struct Files {
    QByteArray store;
    QByteArray log;
};

// One history of a store: the files after it, every version of the log it went through (to find a lost block's older
// bytes), the digest after each finished save, and where the frames of the save in flight (if any) would end.
struct History {
    quint32 pageSize = 0;
    Files final;
    std::vector<QByteArray> logVersions;
    std::vector<QByteArray> finished;
    QByteArray inFlightWhole;
    QString description;
};

class Simulator {
public:
    Simulator(const QString &folder, quint32 pageSize, quint32 seed)
        : m_folder(folder)
        , m_pageSize(pageSize)
        , m_random(seed)
    {
    }

    History run()
    {
        m_history = History();
        m_history.pageSize = m_pageSize;
        // The store: a table with a few rows, its log empty.
        const QString first = newSession();
        {
            QSqlDatabase db = connection(first);
            exec(db, QStringLiteral("PRAGMA page_size = %1").arg(m_pageSize));
            exec(db, QStringLiteral("PRAGMA application_id = %1").arg(StoreSchema::kApplicationId));
            exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
            exec(db, QStringLiteral("PRAGMA synchronous = FULL"));
            exec(db, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, x BLOB)"));
            for (int row = 0; row < 4; ++row)
                exec(db, QStringLiteral("INSERT INTO t (x) VALUES (randomblob(%1))").arg(20 + row * 10));
            exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            m_history.finished.push_back(*digestOf(db));
            note(db);
            // Episodes: each a few events on one connection, ended by a crash, a clean quit or the end. Half the
            // histories are a large save torn, then a few saves or a rolled-back spill, then a save torn or killed.
            const bool afterTorn = m_random.bounded(2) == 0;
            const int episodes = afterTorn ? 2 : 1 + int(m_random.bounded(4));
            QString path = first;
            for (int episode = 0; episode < episodes; ++episode) {
                const bool last = episode + 1 == episodes;
                const int events = afterTorn ? int(m_random.bounded(3)) : 1 + int(m_random.bounded(3));
                if (afterTorn) {
                    for (int event = 0; event < events; ++event) {
                        if (m_random.bounded(4) == 0)
                            spill(db);
                        else
                            save(db);
                    }
                    crash(db, path, !last || m_random.bounded(2) == 0, last ? std::optional<QString>() : largeSave());
                    if (last)
                        break;
                    path = startAgainOnWhatTheCutLeft(db);
                    continue;
                }
                for (int event = 0; event < events; ++event) {
                    const quint32 kind = m_random.bounded(10);
                    if (kind < 6) {
                        save(db);
                    } else if (kind < 7) {
                        spill(db);
                    } else if (kind < 9) {
                        exec(db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
                        m_history.description += QStringLiteral("checkpoint ");
                        note(db);
                    } else {
                        save(db);
                    }
                }
                const quint32 end = m_random.bounded(10);
                if (end < (last ? 3u : 4u)) {
                    crash(db, path, true);
                } else if (end < (last ? 5u : 7u)) {
                    crash(db, path, false);
                } else if (end < 8 && !last) {
                    // A clean quit: the last connection check-points the log into the store and removes it.
                    m_history.description += QStringLiteral("quit ");
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(m_connection);
                    const Files after = filesAt(path);
                    path = newSession();
                    writeBytes(path, after.store);
                    db = connection(path);
                    note(db);
                    continue;
                } else if (last) {
                    m_history.final = filesAt(path);
                    break;
                } else {
                    continue;
                }
                if (last)
                    break;
                // The app starts again on what the cut left.
                path = startAgainOnWhatTheCutLeft(db);
            }
        }
        QSqlDatabase::removeDatabase(m_connection);
        return m_history;
    }

private:
    // The app starts again on the files the last cut left, as the next launch would: a new connection that reads
    // them. Answers the store's new path.
    QString startAgainOnWhatTheCutLeft(QSqlDatabase &db)
    {
        const Files left = m_crashed;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        const QString path = newSession();
        writeBytes(path, left.store);
        writeBytes(path + QStringLiteral("-wal"), left.log);
        db = connection(path);
        exec(db, QStringLiteral("PRAGMA synchronous = FULL"));
        exec(db, QStringLiteral("SELECT count(*) FROM t"));
        note(db);
        return path;
    }

    QString newSession()
    {
        const QString folder = m_folder + QStringLiteral("/s%1").arg(++m_sessions);
        QDir().mkpath(folder);
        return folder + QStringLiteral("/store.sqlite");
    }

    QSqlDatabase connection(const QString &path)
    {
        m_connection = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        m_path = path;
        return db;
    }

    static void exec(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }

    Files filesAt(const QString &path) const { return { fileBytes(path), fileBytes(path + QStringLiteral("-wal")) }; }

    void note(QSqlDatabase &)
    {
        const QByteArray log = fileBytes(m_path + QStringLiteral("-wal"));
        if (m_history.logVersions.empty() || m_history.logVersions.back() != log)
            m_history.logVersions.push_back(log);
    }

    // One save as the app makes it: a row added (of one frame or several), a row renamed in place (one frame) or a
    // row deleted.
    QString saveStatement()
    {
        const quint32 kind = m_random.bounded(10);
        if (kind < 3)
            return QStringLiteral("INSERT INTO t (x) VALUES (randomblob(%1))").arg(10 + m_random.bounded(200));
        if (kind < 6)
            return QStringLiteral("INSERT INTO t (x) VALUES (randomblob(%1))")
                .arg(m_pageSize / 2 + m_random.bounded(m_pageSize * 5));
        if (kind < 9)
            return QStringLiteral("UPDATE t SET x = randomblob(length(x)) WHERE id = (SELECT id FROM t WHERE length(x) "
                                  "< 300 ORDER BY random() LIMIT 1)");
        // The oldest row, so that no two saves leave the same rows.
        return QStringLiteral("DELETE FROM t WHERE id = (SELECT min(id) FROM t) AND (SELECT count(*) FROM t) > 1");
    }

    void save(QSqlDatabase &db)
    {
        exec(db, saveStatement());
        m_history.finished.push_back(*digestOf(db));
        m_history.description += QStringLiteral("save ");
        note(db);
    }

    // A save too large for the cache spills frames, then is rolled back (as on a full disk).
    void spill(QSqlDatabase &db)
    {
        exec(db, QStringLiteral("PRAGMA cache_size = 4"));
        exec(db, QStringLiteral("BEGIN"));
        const int rows = 2 + int(m_random.bounded(4));
        for (int row = 0; row < rows; ++row)
            exec(db, QStringLiteral("INSERT INTO t (x) VALUES (randomblob(%1))").arg(m_pageSize * 3));
        exec(db, QStringLiteral("ROLLBACK"));
        exec(db, QStringLiteral("PRAGMA cache_size = -2000"));
        m_history.description += QStringLiteral("spill ");
        note(db);
    }

    // A save stopped: by a power cut (each block of what it wrote since the last flush reached the disk or not, and
    // the file may end early), or by a kill after some of its frames (the writes before it are all there).
    QString largeSave()
    {
        return QStringLiteral("INSERT INTO t (x) VALUES (randomblob(%1))").arg(m_pageSize * (3 + m_random.bounded(6)));
    }

    void crash(QSqlDatabase &db, const QString &path, bool powerCut, std::optional<QString> statement = std::nullopt)
    {
        const Files before = filesAt(path);
        exec(db, statement ? *statement : saveStatement());
        const QByteArray whole = *digestOf(db);
        const Files after = filesAt(path);
        const qsizetype frameSize = kFrameHeader + m_pageSize;
        // Where the save's frames begin: the first frame that differs (the header of a log started again is flushed
        // before its frames).
        qsizetype start = after.log.size();
        for (qsizetype frame = kLogHeader; frame + frameSize <= after.log.size(); frame += frameSize) {
            if (after.log.mid(frame, frameSize) != before.log.mid(frame, frameSize)) {
                start = frame;
                break;
            }
        }
        QByteArray log = after.log;
        if (start >= after.log.size()) {
            m_crashed = after;
            m_history.inFlightWhole = whole;
            m_history.description += QStringLiteral("nothing-written ");
            m_history.final = m_crashed;
            return;
        }
        QByteArray older = before.log;
        if (older.size() < after.log.size())
            older.append(QByteArray(after.log.size() - older.size(), '\0'));
        if (powerCut) {
            const qsizetype block = m_random.bounded(2) == 0 ? 512 : 4096;
            const int keepPercent = 30 + int(m_random.bounded(60));
            bool tore = false;
            for (qsizetype offset = start / block * block; offset < after.log.size(); offset += block) {
                if (int(m_random.bounded(100)) >= keepPercent) {
                    const qsizetype from = std::max(offset, start);
                    const qsizetype size = std::min(offset + block, after.log.size()) - from;
                    log.replace(from, size, older.mid(from, size));
                    tore = true;
                }
            }
            if (!tore) {
                const qsizetype from = std::max(after.log.size() - 512, start);
                log.replace(from, after.log.size() - from, older.mid(from, after.log.size() - from));
            }
            // The file may not have grown as far.
            if (after.log.size() > before.log.size() && m_random.bounded(4) == 0) {
                const qsizetype cut
                    = before.log.size() + qsizetype(m_random.bounded(quint32(after.log.size() - before.log.size())));
                log.truncate(std::max(cut, start));
            }
            m_history.description += QStringLiteral("powercut(%1) ").arg(block);
        } else {
            const qsizetype frames = (after.log.size() - start) / frameSize;
            const qsizetype written = qsizetype(m_random.bounded(quint32(std::max<qsizetype>(frames, 1))));
            qsizetype end = start + written * frameSize;
            if (m_random.bounded(3) == 0)
                end += kFrameHeader;
            end = std::min(end, after.log.size());
            log = older.left(std::max(before.log.size(), end));
            log.replace(start, end - start, after.log.mid(start, end - start));
            // A log started again has its header written and flushed before its first frame.
            if (after.log.left(kLogHeader) != before.log.left(kLogHeader) && (end > start || m_random.bounded(2) == 0))
                log.replace(0, kLogHeader, after.log.left(kLogHeader));
            m_history.description += QStringLiteral("kill(%1/%2) ").arg(written).arg(frames);
        }
        if (log == after.log) {
            // Every block reached the disk: the save is whole.
            m_history.finished.push_back(whole);
            m_history.description += QStringLiteral("(whole) ");
        }
        m_crashed = { before.store, log };
        m_history.inFlightWhole = whole;
        m_history.logVersions.push_back(log);
        m_history.final = m_crashed;
    }

    QString m_folder;
    quint32 m_pageSize;
    QRandomGenerator m_random;
    History m_history;
    QString m_connection;
    QString m_path;
    Files m_crashed;
    int m_sessions = 0;
};

// What one damaged (or undamaged) log comes to.
struct Verdict {
    bool refused = false;
    // SQLite drops a finished save that a later finished save follows.
    bool losesFollowed = false;
    bool unreadable = false;
};

class WriteAheadLogSimulationTest : public StoreTest {
protected:
    Verdict judge(const History &history, const QByteArray &log)
    {
        const QString folder = m_directory.filePath(QStringLiteral("judge-%1").arg(++m_cases));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/store.sqlite");
        writeBytes(path, history.final.store);
        if (!log.isEmpty())
            writeBytes(path + QStringLiteral("-wal"), log);
        Verdict verdict;
        QString refusal;
        verdict.refused = StoreFile::look(StorePath(path), &refusal) == StoreFile::Look::refused;
        const QString name = QUuid::createUuid().toString();
        std::optional<QByteArray> digest;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open())
                digest = digestOf(db);
        }
        QSqlDatabase::removeDatabase(name);
        QDir(folder).removeRecursively();
        if (!digest) {
            verdict.unreadable = true;
            return verdict;
        }
        // The newest finished save SQLite opens at; the save in flight, whole, loses nothing.
        const std::vector<QByteArray> &finished = history.finished;
        qsizetype at = -1;
        for (qsizetype index = qsizetype(finished.size()) - 1; index >= 0; --index) {
            if (finished[size_t(index)] == *digest) {
                at = index;
                break;
            }
        }
        if (at < 0 && *digest == history.inFlightWhole)
            at = qsizetype(finished.size()) - 1;
        if (at < 0) {
            verdict.unreadable = true;
            return verdict;
        }
        verdict.losesFollowed = qsizetype(finished.size()) - 1 - at >= 2;
        return verdict;
    }

    int m_cases = 0;
};

struct Tally {
    int cases = 0;
    int shouldRefuse = 0;
    int refusedRightly = 0;
    int refusedWrongly = 0;
    int missed = 0;
    int unreadable = 0;
    void add(const Verdict &verdict)
    {
        ++cases;
        if (verdict.unreadable) {
            ++unreadable;
            return;
        }
        shouldRefuse += verdict.losesFollowed ? 1 : 0;
        refusedRightly += verdict.losesFollowed && verdict.refused ? 1 : 0;
        refusedWrongly += !verdict.losesFollowed && verdict.refused ? 1 : 0;
        missed += verdict.losesFollowed && !verdict.refused ? 1 : 0;
    }
    std::string text() const
    {
        char line[200];
        std::snprintf(line, sizeof line,
            "%d cases: %d lose a followed save, refused %d of them; %d refused wrongly, %d missed; %d unreadable",
            cases, shouldRefuse, refusedRightly, refusedWrongly, missed, unreadable);
        return line;
    }
};

TEST_F(WriteAheadLogSimulationTest, DISABLED_TheRuleRefusesExactlyWhenSQLiteDropsAFollowedSave)
{
    const int layouts = qEnvironmentVariableIsSet("TALLYVANE_SIMULATION_LAYOUTS")
        ? qEnvironmentVariableIntValue("TALLYVANE_SIMULATION_LAYOUTS")
        : 300;
    const int printed = qEnvironmentVariableIsSet("TALLYVANE_SIMULATION_PRINT")
        ? qEnvironmentVariableIntValue("TALLYVANE_SIMULATION_PRINT")
        : 40;
    std::map<std::string, Tally> tallies;
    int wrong = 0;
    for (const quint32 pageSize : { 1024u, 4096u, 8192u }) {
        for (int layout = 0; layout < layouts; ++layout) {
            const quint32 seed = pageSize * 100000 + quint32(layout);
            const QString folder = m_directory.filePath(QStringLiteral("h-%1").arg(seed));
            Simulator simulator(folder, pageSize, seed);
            const History history = simulator.run();
            QDir(folder).removeRecursively();
            const QByteArray &log = history.final.log;
            const auto record = [&](const std::string &kind, const QByteArray &damaged, const QString &what) {
                const Verdict verdict = judge(history, damaged);
                tallies[kind].add(verdict);
                tallies["page " + std::to_string(pageSize) + " " + kind].add(verdict);
                if (!verdict.unreadable && verdict.refused != verdict.losesFollowed
                    && qEnvironmentVariableIsSet("TALLYVANE_SIMULATION_DUMP")) {
                    const QString dump = qEnvironmentVariable("TALLYVANE_SIMULATION_DUMP")
                        + QStringLiteral("/%1-%2").arg(seed).arg(wrong);
                    QDir().mkpath(dump);
                    writeBytes(dump + QStringLiteral("/store.sqlite"), history.final.store);
                    writeBytes(dump + QStringLiteral("/store.sqlite-wal"), damaged);
                    writeBytes(dump + QStringLiteral("/undamaged-wal"), log);
                }
                if (!verdict.unreadable && verdict.refused != verdict.losesFollowed && wrong++ < printed) {
                    std::printf("%s: seed %u, %s; %s: %s\n", verdict.refused ? "refused wrongly" : "missed", seed,
                        qPrintable(history.description), kind.c_str(), qPrintable(what));
                }
            };
            record("as cut", log, QString());
            if (log.size() <= kLogHeader)
                continue;
            QRandomGenerator random(seed ^ 0x5eedu);
            const qsizetype frameSize = kFrameHeader + pageSize;
            for (int damage = 0; damage < 4; ++damage) {
                const qsizetype block = random.bounded(2) == 0 ? 512 : 4096;
                qsizetype offset = 0;
                const quint32 where = random.bounded(6);
                if (where == 0) {
                    offset = 0;
                } else if (where <= 2) {
                    // Where a frame meets the next.
                    const qsizetype frames = (log.size() - kLogHeader) / frameSize;
                    if (frames == 0)
                        continue;
                    const qsizetype end = kLogHeader + (1 + qsizetype(random.bounded(quint32(frames)))) * frameSize;
                    offset = (end - 1) / block * block;
                } else {
                    offset = qsizetype(random.bounded(quint32(log.size()))) / block * block;
                }
                const qsizetype size = std::min(block, log.size() - offset);
                QByteArray damaged = log;
                // Older bytes: what the newest version of the log that differs there held.
                QByteArray older;
                for (auto version = history.logVersions.rbegin(); version != history.logVersions.rend(); ++version) {
                    const QByteArray piece = version->mid(offset, size);
                    if (piece != log.mid(offset, size)) {
                        older = piece;
                        break;
                    }
                }
                const bool zeros = older.isEmpty() || random.bounded(2) == 0;
                QByteArray filler = zeros ? QByteArray(size, '\0') : older;
                filler.append(QByteArray(size - filler.size(), '\0'));
                damaged.replace(offset, size, filler);
                if (damaged == log)
                    continue;
                record(zeros ? "damaged, zeros" : "damaged, older bytes", damaged,
                    QStringLiteral("%1 B at %2").arg(block).arg(offset));
            }
        }
    }
    for (const auto &[kind, tally] : tallies)
        std::printf("%-40s %s\n", kind.c_str(), tally.text().c_str());
    // Damage can take with it all that tells a finished save was there; a power cut or a kill alone never can.
    const Tally &cut = tallies["as cut"];
    EXPECT_EQ(cut.refusedWrongly + cut.missed + cut.unreadable, 0);
}

} // namespace
