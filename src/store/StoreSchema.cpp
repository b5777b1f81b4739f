#include "store/StoreSchema.h"

#include "store/StoreFile.h"
#include "store/StoreMigration.h"
#include "store/StoreSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <utility>

namespace tallyvane {

namespace {

StoreSchema::OpenProbe &openProbe()
{
    static StoreSchema::OpenProbe probe;
    return probe;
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

bool StoreSchema::initialize(QSqlDatabase &db, const QString &path, QString *errorDescription)
{
    const QString what = QStringLiteral("%1 could not be set up as a store").arg(path);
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

bool StoreSchema::verify(QSqlDatabase &db, const QString &path, QString *errorDescription)
{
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
        StoreSql::setError(errorDescription, StoreFile::notOurs(path));
        return false;
    }
    // Texts are read and written as their UTF-8 bytes, which a store of another encoding would misread and then
    // write back garbled.
    QSqlQuery encoding(db);
    if (!encoding.exec(QStringLiteral("PRAGMA encoding")) || !encoding.next()) {
        StoreSql::setError(errorDescription,
            StoreSql::describe(QStringLiteral("%1 could not be read").arg(path), encoding.lastError()));
        return false;
    }
    if (const QString name = encoding.value(0).toString(); name != QLatin1String("UTF-8")) {
        StoreSql::setError(errorDescription,
            QStringLiteral("%1 keeps its texts in %2, which this version of Tallyvane does not read.").arg(path, name));
        return false;
    }
    encoding.finish();
    if (*version == kOneBlobHistoryVersion || *version == kWithoutSummaryVersion
        || *version == kLargeValuesAmidVersion) {
        if (!StoreMigration::run(db, path, int(*version), errorDescription))
            return false;
    } else if (*version != kVersion) {
        StoreSql::setError(errorDescription,
            QStringLiteral("%1 was written by another version of Tallyvane (schema %2).")
                .arg(path, QString::number(*version)));
        return false;
    }
    return StoreSql::exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription,
        QStringLiteral("%1 could not be opened").arg(path));
}

QStringList StoreSchema::missingValueTests()
{
    QStringList tests;
    for (const Column &column : kColumns) {
        if (column.required)
            tests << QStringLiteral("%1 IS NULL").arg(QLatin1String(column.name));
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

} // namespace tallyvane
