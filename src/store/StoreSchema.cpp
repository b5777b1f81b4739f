#include "store/StoreSchema.h"

#include "store/StoreFile.h"
#include "store/StoreMigration.h"
#include "store/StorePath.h"
#include "store/StoreSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

namespace tallyvane {

namespace {

StoreSchema::OpenProbe &openProbe()
{
    static StoreSchema::OpenProbe probe;
    return probe;
}

// Each save is flushed before it returns, so a power cut can tear only the save in flight: the first look tells that
// from damage by it. Set by the store, as a SQLite may be built with another default. Answers SQLite's reason when it
// cannot be set.
QSqlError flushEachSave(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA synchronous = FULL")) ? QSqlError() : query.lastError();
}

} // namespace

void StoreSchema::setOpenProbe(OpenProbe probe)
{
    openProbe() = std::move(probe);
}

void StoreSchema::probe(const QString &step, int done)
{
    if (openProbe())
        openProbe()(step, done);
}

QString StoreSchema::joinedColumns(const QString &pattern)
{
    QStringList parts;
    for (const Column &column : kColumns)
        parts << pattern.arg(QLatin1String(column.name));
    return parts.join(QStringLiteral(", "));
}

QString StoreSchema::createAccountTableSql(const QString &name)
{
    QStringList parts { QStringLiteral("pk INTEGER PRIMARY KEY") };
    const auto add = [&parts](bool large) {
        for (const Column &column : kColumns) {
            if (column.large == large) {
                parts << QStringLiteral("%1 %2%3").arg(QLatin1String(column.name), QLatin1String(column.type),
                    column.required ? QStringLiteral(" NOT NULL") : QString());
            }
        }
    };
    add(false);
    parts << QStringLiteral("snapshotSummary BLOB");
    add(true);
    parts << QStringLiteral("trendData BLOB");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

QString StoreSchema::createHistoryTableSql(bool ifNotExists)
{
    return QStringLiteral("CREATE TABLE %1%2 (account INTEGER NOT NULL, position INTEGER NOT NULL, data BLOB NOT NULL, "
                          "points BLOB, PRIMARY KEY (account, position))")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), kHistoryTable);
}

bool StoreSchema::initialize(QSqlDatabase &db, const StorePath &path, QString *errorDescription)
{
    const QString what = QStringLiteral("%1 could not be set up as a store").arg(path.given());
    if (const QSqlError error = flushEachSave(db); error.isValid()) {
        StoreSql::setError(errorDescription, StoreSql::describe(what, error));
        return false;
    }
    // The marks and the tables are written in one transaction of the rollback journal, so any state a stopped
    // set-up leaves is either an empty file or a store with its marks.
    if (!StoreSql::exec(db, QStringLiteral("PRAGMA journal_mode = DELETE"), errorDescription, what))
        return false;
    if (!db.transaction()) {
        StoreSql::setError(errorDescription, StoreSql::describe(what, db.lastError()));
        return false;
    }
    const bool created
        = StoreSql::exec(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), errorDescription, what)
        && StoreSql::exec(db, createAccountTableSql(kAccountTable), errorDescription, what)
        && StoreSql::exec(db, createHistoryTableSql(), errorDescription, what)
        && StoreSql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion), errorDescription, what);
    if (!created) {
        db.rollback();
        return false;
    }
    probe(QStringLiteral("set-up"), 0);
    if (!db.commit()) {
        StoreSql::setError(errorDescription, StoreSql::describe(what, db.lastError()));
        return false;
    }
    return StoreSql::exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription, what);
}

namespace {

// Adds back the account table's columns that a store of this layout lacks, in one transaction.
bool repairColumns(QSqlDatabase &db, const StorePath &path, QString *errorDescription)
{
    QSqlError error;
    const std::vector<StoreSchema::FileColumn> present
        = StoreSchema::fileColumns(db, StoreSchema::kAccountTable, error);
    const std::vector<StoreSchema::FileColumn> wanted = StoreSchema::layoutColumns();
    const bool whole = !error.isValid()
        && std::all_of(wanted.begin(), wanted.end(),
            [&present](const StoreSchema::FileColumn &column) { return StoreSchema::hasColumn(present, column.name); });
    if (whole)
        return true;
    const QString what = QStringLiteral("%1 could not be repaired").arg(path.given());
    if (!error.isValid() && db.transaction()) {
        if (StoreSchema::addMissingColumns(db, StoreSchema::kAccountTable, wanted, error)) {
            if (db.commit())
                return true;
            error = db.lastError();
        }
        db.rollback();
    } else if (!error.isValid()) {
        error = db.lastError();
    }
    StoreSql::setError(errorDescription, StoreFile::failure(what, path, error));
    return false;
}

} // namespace

bool StoreSchema::verify(QSqlDatabase &db, const StorePath &path, QString *errorDescription)
{
    // The first statement reads the file (and its log): its failure is the file's.
    if (const QSqlError error = flushEachSave(db); error.isValid()) {
        StoreSql::setError(errorDescription, StoreFile::unreadable(path, error));
        return false;
    }
    QSqlError error;
    const std::optional<qint64> applicationId = StoreSql::pragma(db, QStringLiteral("application_id"), error);
    const std::optional<qint64> version
        = applicationId ? StoreSql::pragma(db, QStringLiteral("user_version"), error) : std::nullopt;
    if (!applicationId || !version) {
        StoreSql::setError(errorDescription, StoreFile::unreadable(path, error));
        return false;
    }
    if (*applicationId == 0 && *version == 0 && StoreSql::isEmptyDatabase(db)) {
        // Our marks were in the file, but SQLite has rolled back the set-up that wrote them: set it up again.
        return initialize(db, path, errorDescription);
    }
    if (*applicationId != kApplicationId) {
        StoreSql::setError(errorDescription, StoreFile::notOurs(path.given()));
        return false;
    }
    // Texts are read and written as their UTF-8 bytes, which a store of another encoding would misread and then
    // write back garbled.
    QSqlQuery encoding(db);
    if (!encoding.exec(QStringLiteral("PRAGMA encoding")) || !encoding.next()) {
        StoreSql::setError(errorDescription,
            StoreSql::describe(QStringLiteral("%1 could not be read").arg(path.given()), encoding.lastError()));
        return false;
    }
    if (const QString name = encoding.value(0).toString(); name != QLatin1String("UTF-8")) {
        StoreSql::setError(errorDescription,
            QStringLiteral("%1 keeps its texts in %2, which this version of Tallyvane does not read.")
                .arg(path.given(), name));
        return false;
    }
    encoding.finish();
    if (*version == kOneBlobHistoryVersion || *version == kWithoutSummaryVersion
        || *version == kLargeValuesAmidVersion) {
        if (!StoreMigration::run(db, path.given(), int(*version), errorDescription))
            return false;
    } else if (*version != kVersion) {
        StoreSql::setError(errorDescription,
            QStringLiteral("%1 was written by another version of Tallyvane (schema %2).")
                .arg(path.given(), QString::number(*version)));
        return false;
    } else if (!repairColumns(db, path, errorDescription)) {
        return false;
    }
    QSqlQuery walMode(db);
    if (walMode.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return true;
    StoreSql::setError(errorDescription,
        StoreFile::failure(QStringLiteral("%1 could not be opened").arg(path.given()), path, walMode.lastError()));
    return false;
}

std::vector<StoreSchema::FileColumn> StoreSchema::fileColumns(QSqlDatabase &db, const QString &table, QSqlError &error)
{
    std::vector<FileColumn> columns;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Hidden and generated columns take no values of their own.
    if (!query.exec(QStringLiteral("SELECT name, type FROM pragma_table_xinfo('%1') WHERE hidden = 0").arg(table))) {
        error = query.lastError();
        return columns;
    }
    while (query.next())
        columns.push_back({ query.value(0).toString(), query.value(1).toString() });
    return columns;
}

std::vector<StoreSchema::FileColumn> StoreSchema::layoutColumns()
{
    std::vector<FileColumn> columns;
    for (const Column &column : kColumns)
        columns.push_back({ QLatin1String(column.name), QLatin1String(column.type) });
    columns.push_back({ QStringLiteral("snapshotSummary"), QStringLiteral("BLOB") });
    columns.push_back({ QStringLiteral("trendData"), QStringLiteral("BLOB") });
    return columns;
}

bool StoreSchema::hasColumn(const std::vector<FileColumn> &columns, const QString &name)
{
    return std::any_of(columns.begin(), columns.end(),
        [&name](const FileColumn &column) { return column.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QString StoreSchema::quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool StoreSchema::addMissingColumns(
    QSqlDatabase &db, const QString &table, const std::vector<FileColumn> &wanted, QSqlError &error)
{
    const std::vector<FileColumn> present = fileColumns(db, table, error);
    if (error.isValid())
        return false;
    QSqlQuery query(db);
    for (const FileColumn &column : wanted) {
        // Added without NOT NULL, which SQLite allows only with a default: the rows that lack a required value are
        // then named as unreadable and left as they are.
        if (!hasColumn(present, column.name)
            && !query.exec(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, quoted(column.name), column.type))) {
            error = query.lastError();
            return false;
        }
    }
    return true;
}

QStringList StoreSchema::missingValueTests()
{
    QStringList tests;
    for (const Column &column : kColumns) {
        if (column.required)
            // SQLite folds "IS NULL" to false on a column declared NOT NULL, though a hand edit or damage can leave a
            // NULL there; the type is read from the row itself.
            tests << QStringLiteral("typeof(%1) = 'null'").arg(QLatin1String(column.name));
    }
    return tests;
}

QStringList StoreSchema::keptRows(QSqlDatabase &db)
{
    QStringList sentences;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(kKeptTable))
        || !query.next())
        return sentences;
    if (!query.exec(QStringLiteral("SELECT pk, %1 FROM %2 ORDER BY pk")
                        .arg(missingValueTests().join(QStringLiteral(", ")), kKeptTable)))
        return sentences;
    while (query.next()) {
        QStringList problems;
        int index = 1;
        for (const Column &column : kColumns) {
            if (column.required && query.value(index++).toBool())
                problems << QStringLiteral("%1 is NULL").arg(QLatin1String(column.name));
        }
        sentences << QStringLiteral("Row %1 of the earlier layout could not be moved to this one and was kept in the "
                                    "file as it was (%2).")
                         .arg(query.value(0).toString(), problems.join(QStringLiteral("; ")));
    }
    return sentences;
}

std::optional<qint64> StoreSchema::unusedKey(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QStringList keys { QStringLiteral("SELECT max(pk) AS key FROM %1").arg(kAccountTable) };
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('%1', '%2')")
                        .arg(kHistoryTable, kKeptTable))) {
        error = query.lastError();
        return std::nullopt;
    }
    while (query.next()) {
        const QString table = query.value(0).toString();
        // Keys another program wrote as other types are not numbers a new row could take.
        keys << QStringLiteral("SELECT max(CASE WHEN typeof(%1) = 'integer' THEN %1 END) FROM %2")
                    .arg(table == kHistoryTable ? QStringLiteral("account") : QStringLiteral("pk"), table);
    }
    if (!query.exec(
            QStringLiteral("SELECT coalesce(max(key), 0) + 1 FROM (%1)").arg(keys.join(QStringLiteral(" UNION ALL "))))
        || !query.next()) {
        error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace tallyvane
