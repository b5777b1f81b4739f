#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSqlDatabase;
class QSqlError;

namespace tallyvane {

// What the store's files share over QtSql: SQLite's result codes, sentences that carry SQLite's reason, pragmas.
class StoreSql {
public:
    StoreSql() = delete;

    // SQLite's primary result code of a failed statement.
    static int resultCode(const QSqlError &error);
    // SQLITE_CORRUPT or SQLITE_NOTADB: the file is damaged.
    static bool isDamage(const QSqlError &error);
    // SQLite's own reason, empty when it gave none.
    static QString reason(const QSqlError &error);
    // A sentence: `what` (no full stop), then SQLite's own reason in parentheses when it gave one.
    static QString describe(const QString &what, const QSqlError &error);
    static void setError(QString *errorDescription, const QString &description);
    // Runs `sql`; on failure sets `errorDescription` to `what` with SQLite's reason.
    static bool exec(QSqlDatabase &db, const QString &sql, QString *errorDescription, const QString &what);
    // True when the database defines no table, index, view or trigger at all.
    static bool isEmptyDatabase(QSqlDatabase &db);
    // Tries a write inside a transaction it rolls back, so nothing changes on disk: SQLite's reason when the file
    // cannot be written (read-only, say), empty when it can. Another writer holding the lock counts as writable.
    static QString writeFailure(QSqlDatabase &db);
    // Reads a numeric pragma; on failure answers nothing and leaves SQLite's reason in `error`.
    static std::optional<qint64> pragma(QSqlDatabase &db, const QString &name, QSqlError &error);
    // The driver binds a null QByteArray as SQL NULL and reads an empty blob as one: a present value, empty or not,
    // is kept and bound as a non-null array.
    static QByteArray present(const QByteArray &bytes) { return bytes.isNull() ? QByteArray("", 0) : bytes; }
};

} // namespace tallyvane
