#include "store/AccountStore.h"

#include "domain/JsonCodec.h"
#include "domain/UuidText.h"
#include "store/DailyTrends.h"
#include "store/SnapshotSummary.h"
#include "store/StoredList.h"
#include "store/StoredText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <array>
#include <compare>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace tallyvane {

namespace {

// Marks a file as ours (PRAGMA application_id), so a foreign SQLite file is never taken over.
constexpr qint64 kApplicationId = 0x54567631; // "TVv1"
constexpr int kSchemaVersion = 3;
// The layouts before the history had rows of its own, and before the current snapshot's summary was kept beside it;
// opened stores of them are migrated.
constexpr int kOneBlobHistoryVersion = 1;
constexpr int kWithoutSummaryVersion = 2;
const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
const QString kTable = QStringLiteral("ProviderAccount");
const QString kHistoryTable = QStringLiteral("SnapshotHistory");
// The rows of the previous layout that could not be moved to this one, in the old table under another name.
const QString kKeptTable = QStringLiteral("ProviderAccountKept");

AccountStore::OpenProbe &openProbe()
{
    static AccountStore::OpenProbe probe;
    return probe;
}

void probe(const QString &step, int done)
{
    if (openProbe())
        openProbe()(step, done);
}

constexpr auto &kColumns = AccountRowCodec::kColumns;

QString createTableSql(const QString &name)
{
    QStringList parts { QStringLiteral("pk INTEGER PRIMARY KEY") };
    for (const AccountRowCodec::Column &column : kColumns) {
        parts << QStringLiteral("%1 %2%3").arg(QLatin1String(column.name), QLatin1String(column.type),
            column.required ? QStringLiteral(" NOT NULL") : QString());
    }
    parts << QStringLiteral("trendData BLOB") << QStringLiteral("snapshotSummary BLOB");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

// One row per recorded snapshot, in recording order per account.
QString createHistoryTableSql(const QString &ifNotExists = QString())
{
    return QStringLiteral("CREATE TABLE %1%2 (account INTEGER NOT NULL, position INTEGER NOT NULL, data BLOB NOT NULL, "
                          "points BLOB, PRIMARY KEY (account, position))")
        .arg(ifNotExists, kHistoryTable);
}

// True for a row that lacks a value the layout requires.
QString missingValueCondition()
{
    QStringList tests;
    for (const AccountRowCodec::Column &column : kColumns) {
        if (column.required)
            tests << QStringLiteral("%1 IS NULL").arg(QLatin1String(column.name));
    }
    return tests.join(QStringLiteral(" OR "));
}

// SQLite's primary result code of a failed statement.
int resultCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

bool isDamage(const QSqlError &error)
{
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    const int code = resultCode(error);
    return code == kCorrupt || code == kNotADatabase;
}

// A sentence: `what` (no full stop), then SQLite's own reason in parentheses when it gave one.
QString describe(const QString &what, const QSqlError &error)
{
    const QString detail = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return detail.isEmpty() ? what + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(what, detail);
}

void setError(QString *errorDescription, const QString &description)
{
    if (errorDescription)
        *errorDescription = description;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *errorDescription, const QString &what)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    setError(errorDescription, describe(what, query.lastError()));
    return false;
}

// True when the database defines no table, index, view or trigger at all.
bool isEmptyDatabase(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next()
        && query.value(0).toLongLong() == 0;
}

// Reads a numeric pragma; on failure answers nothing and leaves SQLite's reason in `error`.
std::optional<qint64> pragma(QSqlDatabase &db, const QString &name, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(name)) || !query.next()) {
        error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype index = 0; index < 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    return value;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// What the file is, judged without letting SQLite near it: SQLite would check-point another program's pending WAL
// or roll back its hot journal on our read-write open and close.
enum class FirstLook { fresh, ours, notOurs, damaged, unchecked };

// What the header of the file said before anything else was looked at.
enum class Header { empty, unmarked, marked };

// Asks SQLite about a private copy of the file and its WAL and journal, for the cases the header cannot answer: a
// file whose latest state, marks included, may still sit in its WAL or journal, and a store whose size disagrees
// with its header (a check-point or a full disk stops between writing the header and growing the file, and SQLite
// still reads the whole store from its WAL). SQLite's answer on the copy decides; the file itself stays untouched.
FirstLook lookAtCopy(const QString &path, Header header, QString *detail)
{
    if (!QFileInfo(path).isFile())
        return FirstLook::notOurs;
    QTemporaryDir directory;
    if (!directory.isValid()) {
        *detail = directory.errorString();
        return FirstLook::unchecked;
    }
    const QString copy = directory.filePath(QStringLiteral("look.sqlite"));
    for (const QLatin1String suffix : { QLatin1String(""), QLatin1String("-wal"), QLatin1String("-journal") }) {
        if (!suffix.isEmpty() && fileSize(path + suffix) == 0)
            continue;
        QFile source(path + suffix);
        if (!source.copy(copy + suffix)) {
            *detail = source.errorString();
            return FirstLook::unchecked;
        }
    }
    const bool pendingWal = fileSize(copy + QStringLiteral("-wal")) > 0;
    const QString connection = QStringLiteral("tallyvane-look-") + QUuid::createUuid().toString(QUuid::Id128);
    FirstLook look = FirstLook::notOurs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        QSqlError error;
        const std::optional<qint64> applicationId
            = db.open() ? pragma(db, QStringLiteral("application_id"), error) : std::nullopt;
        if (applicationId == kApplicationId) {
            // Ours, and whole: every page SQLite needs is there, in the file or in its WAL.
            QSqlQuery check(db);
            look = check.exec(QStringLiteral("PRAGMA quick_check(1)")) && check.next()
                    && check.value(0).toString() == QLatin1String("ok")
                ? FirstLook::ours
                : FirstLook::damaged;
        } else if (applicationId == 0 && isEmptyDatabase(db)
            && pragma(db, QStringLiteral("user_version"), error) == 0) {
            // A set-up of ours that SQLite rolls back (set up again once open), or an empty file whose stale
            // journal SQLite drops; an empty database with a WAL of its own is another program's.
            if (header == Header::marked)
                look = FirstLook::ours;
            else if (header == Header::empty && !pendingWal)
                look = FirstLook::fresh;
        } else if (!applicationId && header == Header::marked) {
            look = FirstLook::damaged;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return look;
}

FirstLook firstLook(const QString &path, const QByteArray &header, QString *detail)
{
    const bool pendingWal = fileSize(path + QStringLiteral("-wal")) > 0;
    const bool pendingJournal = fileSize(path + QStringLiteral("-journal")) > 0;
    if (header.isEmpty())
        return pendingWal || pendingJournal ? lookAtCopy(path, Header::empty, detail) : FirstLook::fresh;
    constexpr qsizetype kHeaderSize = 100;
    if (header.size() < kHeaderSize || !header.startsWith(kSqliteHeader))
        return FirstLook::notOurs;
    // Another program's journal is never ours to roll back, not even on a copy.
    if (bigEndian32(header, 68) != kApplicationId)
        return pendingWal ? lookAtCopy(path, Header::unmarked, detail) : FirstLook::notOurs;
    // The header's page count, trusted while its "valid for" counter matches the change counter, says how long the
    // file must at least be, unless the missing pages are in the WAL. Other damage shows when SQLite meets it.
    quint32 pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pageCount = bigEndian32(header, 28);
    const bool cutShort
        = bigEndian32(header, 24) == bigEndian32(header, 92) && fileSize(path) < qint64(pageCount) * pageSize;
    if (pendingWal || pendingJournal || cutShort)
        return lookAtCopy(path, Header::marked, detail);
    return FirstLook::ours;
}

} // namespace

QString AccountStore::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable(kPathVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/default.store");
}

std::unique_ptr<AccountStore> AccountStore::create(QString *errorDescription)
{
    return open(defaultPath(), errorDescription);
}

void AccountStore::setOpenProbe(OpenProbe probe)
{
    openProbe() = std::move(probe);
}

AccountStore::AccountStore(QString path, QString connectionName)
    : m_path(std::move(path))
    , m_connectionName(std::move(connectionName))
{
}

std::unique_ptr<AccountStore> AccountStore::open(const QString &path, QString *errorDescription)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        setError(errorDescription, QStringLiteral("%1 is not a file.").arg(path));
        return nullptr;
    }
    QByteArray header;
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(errorDescription, QStringLiteral("%1 could not be read (%2).").arg(path, file.errorString()));
            return nullptr;
        }
        header = file.read(100);
    } else if (!QDir().mkpath(info.absolutePath())) {
        setError(errorDescription, QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath()));
        return nullptr;
    }
    QString lookDetail;
    const FirstLook look = firstLook(path, header, &lookDetail);
    if (look == FirstLook::unchecked) {
        setError(
            errorDescription, QStringLiteral("%1 could not be checked before opening it (%2).").arg(path, lookDetail));
        return nullptr;
    }
    if (look == FirstLook::notOurs) {
        setError(errorDescription, QStringLiteral("%1 is not a Tallyvane store.").arg(path));
        return nullptr;
    }
    if (look == FirstLook::damaged) {
        setError(errorDescription, QStringLiteral("%1 is damaged.").arg(path));
        return nullptr;
    }

    // Only now, with the file known to be ours or empty, may SQLite open it for writing.
    const QString connectionName = QStringLiteral("tallyvane-store-") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<AccountStore> store(new AccountStore(path, connectionName));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(errorDescription, describe(QStringLiteral("%1 could not be opened").arg(path), db.lastError()));
            return nullptr;
        }
    }
    if (!(look == FirstLook::fresh ? store->initialize(errorDescription) : store->verify(errorDescription)))
        return nullptr;
    if (!store->load(errorDescription))
        return nullptr;
    return store;
}

bool AccountStore::initialize(QString *errorDescription)
{
    QSqlDatabase db = database();
    const QString what = QStringLiteral("%1 could not be set up as a store").arg(m_path);
    // The marks and the tables are written in one transaction of the rollback journal, so any state a stopped
    // set-up leaves is either an empty file or a store with its marks.
    if (!exec(db, QStringLiteral("PRAGMA journal_mode = DELETE"), errorDescription, what))
        return false;
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    const bool created
        = exec(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), errorDescription, what)
        && exec(db, createTableSql(kTable), errorDescription, what)
        && exec(db, createHistoryTableSql(), errorDescription, what)
        && exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), errorDescription, what);
    if (!created) {
        db.rollback();
        return false;
    }
    probe(QStringLiteral("set-up"), 0);
    if (!db.commit()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    return exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription, what);
}

bool AccountStore::verify(QString *errorDescription)
{
    QSqlDatabase db = database();
    QSqlError error;
    const std::optional<qint64> applicationId = pragma(db, QStringLiteral("application_id"), error);
    const std::optional<qint64> version
        = applicationId ? pragma(db, QStringLiteral("user_version"), error) : std::nullopt;
    if (!applicationId || !version) {
        setError(errorDescription,
            isDamage(error) ? QStringLiteral("%1 is damaged.").arg(m_path)
                            : describe(QStringLiteral("%1 could not be read").arg(m_path), error));
        return false;
    }
    if (*applicationId == 0 && *version == 0 && isEmptyDatabase(db)) {
        // Our marks were in the file, but SQLite has rolled back the set-up that wrote them: set it up again.
        return initialize(errorDescription);
    }
    if (*applicationId != kApplicationId) {
        setError(errorDescription, QStringLiteral("%1 is not a Tallyvane store.").arg(m_path));
        return false;
    }
    // Texts are read and written as their UTF-8 bytes, which a store of another encoding would misread and then
    // write back garbled.
    QSqlQuery encoding(db);
    if (!encoding.exec(QStringLiteral("PRAGMA encoding")) || !encoding.next()) {
        setError(errorDescription, describe(QStringLiteral("%1 could not be read").arg(m_path), encoding.lastError()));
        return false;
    }
    if (const QString name = encoding.value(0).toString(); name != QLatin1String("UTF-8")) {
        setError(errorDescription,
            QStringLiteral("%1 keeps its texts in %2, which this version of Tallyvane does not read.")
                .arg(m_path, name));
        return false;
    }
    encoding.finish();
    if (*version == kOneBlobHistoryVersion || *version == kWithoutSummaryVersion) {
        if (!migrate(int(*version), errorDescription))
            return false;
    } else if (*version != kSchemaVersion) {
        setError(errorDescription,
            QStringLiteral("%1 was written by another version of Tallyvane (schema %2).")
                .arg(m_path, QString::number(*version)));
        return false;
    }
    return exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription,
        QStringLiteral("%1 could not be opened").arg(m_path));
}

bool AccountStore::migrate(int version, QString *errorDescription)
{
    QSqlDatabase db = database();
    const QString what = QStringLiteral("%1 could not be moved to the new layout").arg(m_path);
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    const auto fail = [&](const QSqlError &error) {
        // SQLite's words for a refused row name tables the user never sees.
        constexpr int kConstraint = 19;
        setError(errorDescription,
            resultCode(error) == kConstraint ? QStringLiteral("%1 (a row holds a value it does not allow).").arg(what)
                                             : describe(what, error));
        db.rollback();
        return false;
    };

    if (version == kOneBlobHistoryVersion) {
        if (!moveHistoriesToRows(fail))
            return false;
    } else {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN snapshotSummary BLOB").arg(kTable)))
            return fail(query.lastError());
    }

    // Every snapshot's summary, all worked out before the first is written; a snapshot of another type is not read.
    std::vector<std::pair<qint64, QByteArray>> summaries;
    {
        QSqlQuery snapshots(db);
        snapshots.setForwardOnly(true);
        if (!snapshots.exec(QStringLiteral("SELECT pk, snapshotData FROM %1 WHERE typeof(snapshotData) = 'blob' "
                                           "ORDER BY pk")
                                .arg(kTable)))
            return fail(snapshots.lastError());
        while (snapshots.next()) {
            const std::optional<UsageSnapshot> snapshot
                = JsonCodec::decodeSnapshotWithoutSeries(snapshots.value(1).toByteArray());
            summaries.emplace_back(snapshots.value(0).toLongLong(),
                SnapshotSummary::encode(
                    snapshot ? std::optional<SnapshotSummary>(SnapshotSummary::of(*snapshot)) : std::nullopt));
        }
        if (snapshots.lastError().isValid())
            return fail(snapshots.lastError());
    }
    QSqlQuery setSummary(db);
    if (!setSummary.prepare(QStringLiteral("UPDATE %1 SET snapshotSummary = ? WHERE pk = ?").arg(kTable)))
        return fail(setSummary.lastError());
    int done = 0;
    for (const auto &[pk, summary] : summaries) {
        setSummary.addBindValue(summary);
        setSummary.addBindValue(pk);
        if (!setSummary.exec())
            return fail(setSummary.lastError());
        probe(QStringLiteral("summaries"), ++done);
    }

    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        return fail(query.lastError());
    if (!db.commit())
        return fail(db.lastError());
    return true;
}

bool AccountStore::moveHistoriesToRows(const std::function<bool(const QSqlError &)> &fail)
{
    QSqlDatabase db = database();
    const QString next = kTable + QStringLiteral("Next");
    // The rows move as they are, odd values included; only the history blob leaves them. A row with no value where
    // the new layout requires one cannot move: it stays as it is, with its history, in the old table kept aside.
    const QString columns = AccountRowCodec::joinedColumns(QStringLiteral("%1"));
    const QString movable = QStringLiteral("NOT (%1)").arg(missingValueCondition());
    QSqlQuery query(db);
    if (!query.exec(createTableSql(next)) || !query.exec(createHistoryTableSql())
        || !query.exec(QStringLiteral("INSERT INTO %1 (pk, %2) SELECT pk, %2 FROM %3 WHERE %4")
                           .arg(next, columns, kTable, movable)))
        return fail(query.lastError());

    QSqlQuery histories(db);
    histories.setForwardOnly(true);
    QSqlQuery insert(db);
    QSqlQuery setTrends(db);
    if (!histories.exec(QStringLiteral("SELECT pk, CAST(snapshotHistoryData AS BLOB) FROM %1 "
                                       "WHERE snapshotHistoryData IS NOT NULL AND %2 ORDER BY pk")
                            .arg(kTable, movable))
        || !insert.prepare(
            QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)").arg(kHistoryTable))
        || !setTrends.prepare(QStringLiteral("UPDATE %1 SET trendData = ? WHERE pk = ?").arg(next)))
        return fail(histories.lastError().isValid()
                ? histories.lastError()
                : (insert.lastError().isValid() ? insert.lastError() : setTrends.lastError()));
    int done = 0;
    while (histories.next()) {
        const qint64 pk = histories.value(0).toLongLong();
        const QByteArray json = histories.value(1).toByteArray();
        // Every entry is kept as written, read or not; a blob that is not a list at all is kept as one entry.
        const std::vector<QByteArray> entries = StoredList::split(json).value_or(std::vector<QByteArray> { json });
        if (entries.empty())
            continue;
        DailyTrends trends;
        qint64 position = 0;
        for (const QByteArray &entry : entries) {
            const std::optional<UsageSnapshot> snapshot = JsonCodec::decode<UsageSnapshot>(entry);
            const DailyTrends::Contribution points
                = snapshot ? DailyTrends::contribution(*snapshot) : DailyTrends::Contribution {};
            trends.add(points);
            insert.addBindValue(pk);
            insert.addBindValue(position++);
            insert.addBindValue(entry.isNull() ? QByteArray("", 0) : entry);
            insert.addBindValue(DailyTrends::encode(points));
            if (!insert.exec())
                return fail(insert.lastError());
        }
        setTrends.addBindValue(trends.encode());
        setTrends.addBindValue(pk);
        if (!setTrends.exec())
            return fail(setTrends.lastError());
        probe(QStringLiteral("migration"), ++done);
    }
    if (histories.lastError().isValid())
        return fail(histories.lastError());
    histories.finish();

    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(kTable, missingValueCondition()))
        || !query.next())
        return fail(query.lastError());
    const bool keepsRows = query.value(0).toLongLong() > 0;
    query.finish();
    const bool oldTableDone = keepsRows
        ? query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(kTable, kKeptTable))
            && query.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(kKeptTable, movable))
        : query.exec(QStringLiteral("DROP TABLE %1").arg(kTable));
    if (!oldTableDone || !query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, kTable)))
        return fail(query.lastError());
    return true;
}

bool AccountStore::load(QString *errorDescription)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto failed = [&] {
        setError(errorDescription,
            isDamage(query.lastError())
                ? QStringLiteral("%1 is damaged.").arg(m_path)
                : describe(QStringLiteral("%1 could not be read").arg(m_path), query.lastError()));
        return false;
    };
    // The trends are left out: the first screen does not read them.
    if (!query.exec(AccountRowCodec::selectSql(kTable, false)))
        return failed();
    QStringList unreadable;
    QHash<QUuid, qint64> rowOfId;
    while (query.next()) {
        AccountRowCodec::Row row = AccountRowCodec::read(query);
        if (row.problems.isEmpty()) {
            // Two accounts of one id could not be told apart by anything that finds an account by its id.
            const auto earlier = rowOfId.constFind(row.values.id);
            if (earlier != rowOfId.constEnd())
                row.problems << QStringLiteral("id is also row %1's").arg(*earlier);
            else
                rowOfId.insert(row.values.id, row.pk);
        }
        if (!row.problems.isEmpty()) {
            // Never turned into an account: a save would rewrite it, and bad ids would all become the same one.
            unreadable << QStringLiteral("Row %1 could not be read and was left as it is (%2).")
                              .arg(QString::number(row.pk), row.problems.join(QStringLiteral("; ")));
            continue;
        }
        auto account = std::make_shared<ProviderAccount>(std::move(row.values));
        account->m_trendDataRead = false;
        account->m_summaryData = std::move(row.summaryData);
        account->m_historyIndexed = false;
        m_rowIds[account.get()] = row.pk;
        if (!row.keptTexts.empty())
            m_keptTexts[account.get()] = std::move(row.keptTexts);
        adopt(account);
    }
    if (query.lastError().isValid())
        return failed();
    query.finish();
    unreadable << keptRows();
    m_errorText = unreadable.join(QLatin1Char(' '));
    sortAccounts();
    return true;
}

QStringList AccountStore::keptRows()
{
    QStringList sentences;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(kKeptTable))
        || !query.next())
        return sentences;
    QStringList tests;
    for (const AccountRowCodec::Column &column : kColumns) {
        if (column.required)
            tests << QStringLiteral("%1 IS NULL").arg(QLatin1String(column.name));
    }
    if (!query.exec(
            QStringLiteral("SELECT pk, %1 FROM %2 ORDER BY pk").arg(tests.join(QStringLiteral(", ")), kKeptTable)))
        return sentences;
    while (query.next()) {
        QStringList problems;
        int index = 1;
        for (const AccountRowCodec::Column &column : kColumns) {
            if (column.required && query.value(index++).toBool())
                problems << QStringLiteral("%1 is NULL").arg(QLatin1String(column.name));
        }
        sentences << QStringLiteral("Row %1 of the earlier layout could not be moved to this one and was kept in the "
                                    "file as it was (%2).")
                         .arg(query.value(0).toString(), problems.join(QStringLiteral("; ")));
    }
    return sentences;
}

QByteArray AccountStore::readTrendData(const ProviderAccount &account) const
{
    const auto row = m_rowIds.find(&account);
    if (row == m_rowIds.end())
        return {};
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT trendData, typeof(trendData) FROM %1 WHERE pk = ?").arg(kTable));
    query.addBindValue(row->second);
    // Trends of any other type are not ours to read: they are derived again.
    if (!query.exec() || !query.next() || query.value(1).toString() != QLatin1String("blob"))
        return {};
    return query.value(0).toByteArray();
}

std::vector<ProviderAccount::HistoryEntry> AccountStore::readHistory(
    const ProviderAccount &account, ProviderAccount::HistoryRead what, std::optional<qint64> *highestPosition) const
{
    std::vector<ProviderAccount::HistoryEntry> entries;
    const auto row = m_rowIds.find(&account);
    if (row == m_rowIds.end())
        return entries;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(AccountRowCodec::historySelectSql(kHistoryTable, what));
    query.addBindValue(row->second);
    if (highestPosition)
        highestPosition->reset();
    if (!query.exec())
        return entries;
    while (query.next()) {
        if (const std::optional<qint64> position = AccountRowCodec::integerPosition(query); position && highestPosition)
            *highestPosition = std::max(highestPosition->value_or(*position), *position);
        if (std::optional<ProviderAccount::HistoryEntry> entry = AccountRowCodec::readHistoryRow(query, what))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

AccountStore::~AccountStore()
{
    for (const auto &account : m_accounts)
        account->m_store = nullptr;
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase AccountStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

std::shared_ptr<ProviderAccount> AccountStore::account(const QUuid &id) const
{
    const auto found = std::find_if(
        m_accounts.begin(), m_accounts.end(), [&id](const auto &account) { return account->id() == id; });
    return found == m_accounts.end() ? nullptr : *found;
}

void AccountStore::adopt(const std::shared_ptr<ProviderAccount> &account)
{
    account->m_store = this;
    m_sequence[account.get()] = m_nextSequence++;
    m_accounts.push_back(account);
}

void AccountStore::insert(const std::shared_ptr<ProviderAccount> &account)
{
    if (!account || account->m_store)
        return;
    // An account deleted and inserted again before a save keeps its row.
    const auto deleted = std::find_if(m_deletedAccounts.begin(), m_deletedAccounts.end(),
        [&account](const auto &entry) { return entry.second == account; });
    if (deleted != m_deletedAccounts.end()) {
        m_rowIds[account.get()] = deleted->first;
        m_deletedAccounts.erase(deleted);
    } else {
        // A new row: none of its history is on disk here, whatever another store had.
        for (ProviderAccount::HistoryEntry &entry : account->historyEntries())
            entry.stored = false;
        account->m_historyReplaced = true;
        account->m_historyChanged = true;
    }
    adopt(account);
    m_dirty.insert(account.get());
    sortAccounts();
    emit accountsChanged();
}

void AccountStore::remove(const std::shared_ptr<ProviderAccount> &reference)
{
    // The argument may be a reference into the live list, which the erase below would change under it.
    const std::shared_ptr<ProviderAccount> account = reference;
    const auto found = std::find(m_accounts.begin(), m_accounts.end(), account);
    if (found == m_accounts.end())
        return;
    // Once out of the store the account can no longer read its history from here.
    account->historyEntries();
    m_accounts.erase(found);
    account->m_store = nullptr;
    m_dirty.erase(account.get());
    m_sequence.erase(account.get());
    if (const auto row = m_rowIds.find(account.get()); row != m_rowIds.end()) {
        m_deletedAccounts[row->second] = account;
        m_rowIds.erase(row);
    }
    emit accountsChanged();
}

void AccountStore::sortAccounts()
{
    std::sort(m_accounts.begin(), m_accounts.end(), [this](const auto &left, const auto &right) {
        const auto order = std::strong_order(left->createdAt(), right->createdAt());
        if (order != 0)
            return order < 0;
        return m_sequence.at(left.get()) < m_sequence.at(right.get());
    });
}

void AccountStore::accountDidChange(ProviderAccount &account, ProviderAccount::Attribute attribute)
{
    m_dirty.insert(&account);
    emit accountChanged(account.id());
    if (attribute == ProviderAccount::Attribute::createdAt) {
        sortAccounts();
        emit accountsChanged();
    }
}

bool AccountStore::hasChanges() const
{
    return !m_dirty.empty() || !m_deletedAccounts.empty();
}

bool AccountStore::hasChanges(const ProviderAccount &account) const
{
    return m_dirty.contains(&account)
        || std::any_of(m_deletedAccounts.begin(), m_deletedAccounts.end(),
            [&account](const auto &entry) { return entry.second.get() == &account; });
}

void AccountStore::setSaveInterruption(SaveInterruption interruption)
{
    m_saveInterruption = std::move(interruption);
}

// The statements of one save, prepared once. The history's are apart: without them only the accounts whose history
// changed fail.
struct AccountStore::SaveStatements {
    explicit SaveStatements(QSqlDatabase &db)
        : remove(db)
        , insert(db)
        , update(db)
        , removeHistory(db)
        , removeReadableHistory(db)
        , trimHistory(db)
        , keptPositions(db)
        , insertHistory(db)
    {
    }

    // The reason the account statements could not be prepared; empty when they were.
    QString prepareAccounts()
    {
        if (remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(kTable))
            && insert.prepare(AccountRowCodec::insertSql(kTable)) && update.prepare(AccountRowCodec::updateSql(kTable)))
            return {};
        return firstError({ &remove, &insert, &update });
    }

    void prepareHistory(QSqlDatabase &db)
    {
        // A history table that is gone (another program's doing) is made again: the accounts' rows need it.
        QSqlQuery create(db);
        const QString readable = AccountRowCodec::readableHistoryCondition();
        historyReady = create.exec(createHistoryTableSql(QStringLiteral("IF NOT EXISTS ")))
            && removeHistory.prepare(QStringLiteral("DELETE FROM %1 WHERE account = ?").arg(kHistoryTable))
            && removeReadableHistory.prepare(
                QStringLiteral("DELETE FROM %1 WHERE account = ? AND %2").arg(kHistoryTable, readable))
            && trimHistory.prepare(
                QStringLiteral("DELETE FROM %1 WHERE account = ? AND position < ? AND %2").arg(kHistoryTable, readable))
            && keptPositions.prepare(
                QStringLiteral("SELECT position FROM %1 WHERE account = ? AND typeof(position) = 'integer'")
                    .arg(kHistoryTable))
            && insertHistory.prepare(
                QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)")
                    .arg(kHistoryTable));
        if (!historyReady)
            historyError = firstError(
                { &create, &removeHistory, &removeReadableHistory, &trimHistory, &keptPositions, &insertHistory });
    }

    static QString firstError(std::initializer_list<const QSqlQuery *> queries)
    {
        for (const QSqlQuery *query : queries) {
            if (query->lastError().isValid())
                return detail(query->lastError());
        }
        return {};
    }

    static QString detail(const QSqlError &error)
    {
        return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    }

    QSqlQuery remove;
    QSqlQuery insert;
    QSqlQuery update;
    QSqlQuery removeHistory;
    QSqlQuery removeReadableHistory;
    QSqlQuery trimHistory;
    QSqlQuery keptPositions;
    QSqlQuery insertHistory;
    bool historyReady = false;
    QString historyError;
    // Set when the save's own interruption stopped it: the whole save fails.
    bool interrupted = false;
};

namespace {

// Runs a statement of the save; on failure `failure` holds SQLite's reason.
bool run(QSqlQuery &query, QString &failure)
{
    if (query.exec())
        return true;
    const QSqlError error = query.lastError();
    failure = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return false;
}

bool runSql(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    return query.exec(sql);
}

} // namespace

bool AccountStore::writeAccount(ProviderAccount &account, SaveStatements &statements, qint64 &pk, QString &failure)
{
    const auto row = m_rowIds.find(&account);
    QSqlQuery &query = row == m_rowIds.end() ? statements.insert : statements.update;
    const auto kept = m_keptTexts.find(&account);
    AccountRowCodec::bind(query, account.storedValues(), account.storedTrendData(), account.summaryData(),
        kept == m_keptTexts.end() ? AccountRowCodec::KeptTexts {} : kept->second);
    if (row != m_rowIds.end())
        query.addBindValue(row->second);
    if (!run(query, failure) || !countRow(statements))
        return false;
    pk = row == m_rowIds.end() ? query.lastInsertId().toLongLong() : row->second;
    return !account.m_historyChanged || writeHistory(account, pk, statements, failure);
}

bool AccountStore::writeHistory(ProviderAccount &account, qint64 pk, SaveStatements &statements, QString &failure)
{
    if (!statements.historyReady) {
        failure = statements.historyError;
        return false;
    }
    // The history's rows: trimmed ones go, new ones join; the others are not touched, nor is any row that cannot be
    // read.
    std::vector<ProviderAccount::HistoryEntry> &entries = account.m_history;
    if (account.m_historyReplaced || entries.empty()) {
        statements.removeReadableHistory.addBindValue(pk);
        if (!run(statements.removeReadableHistory, failure) || !countRow(statements))
            return false;
        // Written from the first position, around the positions of rows left in place.
        statements.keptPositions.addBindValue(pk);
        if (!run(statements.keptPositions, failure))
            return false;
        std::unordered_set<qint64> taken;
        while (statements.keptPositions.next())
            taken.insert(statements.keptPositions.value(0).toLongLong());
        statements.keptPositions.finish();
        qint64 position = 0;
        for (ProviderAccount::HistoryEntry &entry : entries) {
            while (taken.contains(position))
                ++position;
            entry.position = position++;
        }
    } else {
        statements.trimHistory.addBindValue(pk);
        statements.trimHistory.addBindValue(entries.front().position);
        if (!run(statements.trimHistory, failure) || !countRow(statements))
            return false;
    }
    for (const ProviderAccount::HistoryEntry &entry : entries) {
        if (entry.stored && !account.m_historyReplaced)
            continue;
        statements.insertHistory.addBindValue(pk);
        statements.insertHistory.addBindValue(entry.position);
        statements.insertHistory.addBindValue(entry.data->isNull() ? QByteArray("", 0) : *entry.data);
        statements.insertHistory.addBindValue(entry.points);
        if (!run(statements.insertHistory, failure) || !countRow(statements))
            return false;
    }
    return true;
}

bool AccountStore::countRow(SaveStatements &statements)
{
    ++m_rowsWritten;
    if (m_saveInterruption && !m_saveInterruption(m_rowsWritten)) {
        statements.interrupted = true;
        return false;
    }
    return true;
}

bool AccountStore::save(QString *errorDescription)
{
    if (!hasChanges())
        return true;

    QSqlDatabase db = database();
    const QString what = QStringLiteral("The accounts could not be saved");
    const auto failed = [&](const QString &description) {
        setError(errorDescription, description);
        emit saveFailed(description);
        return false;
    };
    if (!db.transaction())
        return failed(describe(what, db.lastError()));

    m_rowsWritten = 0;
    SaveStatements statements(db);
    QString failure = statements.prepareAccounts();
    if (!failure.isEmpty()) {
        db.rollback();
        return failed(QStringLiteral("%1 (%2).").arg(what, failure));
    }
    statements.prepareHistory(db);

    // Each account is written inside a savepoint of its own: when SQLite refuses one of its rows, that account alone
    // is rolled back and stays pending, and the others are saved.
    QStringList notSaved;
    QStringList reasons;
    bool transactionLost = false;
    const auto contained = [&](const std::function<bool(QString &)> &write, const QString &name, const char *verb) {
        if (!runSql(db, QStringLiteral("SAVEPOINT account"))) {
            transactionLost = true;
            return false;
        }
        QString reason;
        if (write(reason)) {
            transactionLost = !runSql(db, QStringLiteral("RELEASE account"));
            return !transactionLost;
        }
        if (statements.interrupted || !runSql(db, QStringLiteral("ROLLBACK TO account"))
            || !runSql(db, QStringLiteral("RELEASE account"))) {
            transactionLost = true;
            failure = reason;
            return false;
        }
        reasons << reason;
        notSaved << (reason.isEmpty()
                ? QStringLiteral("\"%1\" could not be %2.").arg(name, QLatin1String(verb))
                : QStringLiteral("\"%1\" could not be %2 (%3).").arg(name, QLatin1String(verb), reason));
        return false;
    };

    std::vector<qint64> deletedRows;
    for (auto entry = m_deletedAccounts.begin(); !transactionLost && entry != m_deletedAccounts.end(); ++entry) {
        const qint64 pk = entry->first;
        const bool removed = contained(
            [&](QString &reason) {
                if (!statements.historyReady) {
                    reason = statements.historyError;
                    return false;
                }
                statements.removeHistory.addBindValue(pk);
                statements.remove.addBindValue(pk);
                return run(statements.removeHistory, reason) && countRow(statements) && run(statements.remove, reason)
                    && countRow(statements);
            },
            entry->second->displayName(), "removed");
        if (removed)
            deletedRows.push_back(pk);
    }

    std::unordered_map<const ProviderAccount *, qint64> insertedRows;
    std::vector<ProviderAccount *> written;
    for (auto account = m_accounts.begin(); !transactionLost && account != m_accounts.end(); ++account) {
        ProviderAccount *raw = account->get();
        if (!m_dirty.contains(raw))
            continue;
        qint64 pk = 0;
        if (!contained([&](QString &reason) { return writeAccount(*raw, statements, pk, reason); }, raw->displayName(),
                "saved"))
            continue;
        if (!m_rowIds.contains(raw))
            insertedRows[raw] = pk;
        written.push_back(raw);
    }

    if (!transactionLost && !db.commit()) {
        transactionLost = true;
        failure = SaveStatements::detail(db.lastError());
    }
    if (transactionLost) {
        db.rollback();
        if (statements.interrupted)
            return failed(QStringLiteral("The save was interrupted."));
        return failed(failure.isEmpty() ? what + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(what, failure));
    }

    // Row ids are only taken over once the transaction has committed.
    m_rowIds.insert(insertedRows.begin(), insertedRows.end());
    for (ProviderAccount *account : written) {
        m_dirty.erase(account);
        if (!account->m_historyChanged)
            continue;
        // All of it is on disk now: read again when next needed rather than held for every refreshed account.
        account->m_history.clear();
        account->m_history.shrink_to_fit();
        account->m_historyIndexed = false;
        account->m_historyReplaced = false;
        account->m_historyChanged = false;
        // So are the trends: read again when next shown or added to.
        account->m_trendData = QByteArray();
        account->m_trendDataRead = false;
        account->m_trendCache = {};
    }
    for (const qint64 pk : deletedRows) {
        m_keptTexts.erase(m_deletedAccounts.at(pk).get());
        m_deletedAccounts.erase(pk);
    }
    if (notSaved.isEmpty())
        return true;
    // When nothing could be saved, for one reason, that reason is the store's rather than any account's.
    if (written.empty() && deletedRows.empty()
        && std::all_of(
            reasons.begin(), reasons.end(), [&](const QString &reason) { return reason == reasons.front(); }))
        return failed(reasons.front().isEmpty() ? what + QLatin1Char('.')
                                                : QStringLiteral("%1 (%2).").arg(what, reasons.front()));
    return failed(notSaved.join(QLatin1Char(' ')));
}

} // namespace tallyvane
