#include "store/StoreSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tallyvane {

int StoreSql::resultCode(const QSqlError &error)
{
    // Masking with 0xff keeps the primary code of an extended one, so 267 gives 11. A code that is
    // not a number reads as 0, which matches neither damage code.
    return error.nativeErrorCode().toInt() & 0xff;
}

bool StoreSql::isDamage(const QSqlError &error)
{
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    const int code = resultCode(error);
    return code == kCorrupt || code == kNotADatabase;
}

QString StoreSql::reason(const QSqlError &error)
{
    return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
}

QString StoreSql::describe(const QString &what, const QSqlError &error)
{
    const QString detail = reason(error);
    // With "X could not be read" and no reason, this gives "X could not be read."; with a reason,
    // it gives "X could not be read (disk I/O error).".
    return detail.isEmpty() ? what + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(what, detail);
}

void StoreSql::setError(QString *errorDescription, const QString &description)
{
    if (errorDescription)
        *errorDescription = description;
}

bool StoreSql::exec(QSqlDatabase &db, const QString &sql, QString *errorDescription, const QString &what)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    setError(errorDescription, describe(what, query.lastError()));
    return false;
}

bool StoreSql::isEmptyDatabase(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next()
        && query.value(0).toLongLong() == 0;
}

QString StoreSql::writeFailure(QSqlDatabase &db)
{
    constexpr int kBusy = 5;
    constexpr int kLocked = 6;
    const auto failure = [](const QSqlError &error) {
        const int code = resultCode(error);
        // Busy or locked means another writer holds the lock, which counts as writable, so the
        // answer is empty.
        return code == kBusy || code == kLocked ? QString() : reason(error);
    };
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure(begin.lastError());
    // SQLite grants the transaction on a read-only file all the same; only a write tells. The schema version it
    // already has is written and rolled back, so nothing reaches the file.
    QSqlError readError;
    const std::optional<qint64> version = pragma(db, QStringLiteral("user_version"), readError);
    QSqlQuery write(db);
    const bool written = version && write.exec(QStringLiteral("PRAGMA user_version = %1").arg(*version));
    // Rolled back whether or not the write worked, before either result is judged, so the
    // transaction never stays open.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    // A failed read is checked first: the write was then never tried, and its error would be
    // empty.
    if (!version)
        return failure(readError);
    return written ? QString() : failure(write.lastError());
}

std::optional<qint64> StoreSql::pragma(QSqlDatabase &db, const QString &name, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(name)) || !query.next()) {
        error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace tallyvane
