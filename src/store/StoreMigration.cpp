#include "store/StoreMigration.h"

#include "domain/JsonCodec.h"
#include "store/DailyTrends.h"
#include "store/SnapshotSummary.h"
#include "store/StoreSchema.h"
#include "store/StoreSql.h"
#include "store/StoredList.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace tallyvane {

namespace {

// True for a row that lacks a value the layout requires.
QString missingValueCondition()
{
    return StoreSchema::missingValueTests().join(QStringLiteral(" OR "));
}

// The migration's steps, in the order they run, all inside its one transaction. On failure each leaves SQLite's
// reason in `error`.

// From one history blob per account to history rows: the rows move to `next` as they are, odd values included; only
// the history blob leaves them. A row with no value where the new layout requires one stays behind.
bool moveRows(QSqlDatabase &db, const QString &next, QSqlError &error)
{
    QSqlQuery query(db);
    const QString columns = StoreSchema::joinedColumns(QStringLiteral("%1"));
    if (query.exec(StoreSchema::createAccountTableSql(next)) && query.exec(StoreSchema::createHistoryTableSql())
        && query.exec(QStringLiteral("INSERT INTO %1 (pk, %2) SELECT pk, %2 FROM %3 WHERE NOT (%4)")
                          .arg(next, columns, StoreSchema::kAccountTable, missingValueCondition())))
        return true;
    error = query.lastError();
    return false;
}

// Each moved row's history blob becomes one history row per entry, every entry kept as written (read or not; a blob
// that is not a list at all is kept as one entry), and the row gets the trends derived from them.
bool moveHistories(QSqlDatabase &db, const QString &next, QSqlError &error)
{
    QSqlQuery histories(db);
    histories.setForwardOnly(true);
    QSqlQuery insert(db);
    QSqlQuery setTrends(db);
    if (!histories.exec(QStringLiteral("SELECT pk, CAST(snapshotHistoryData AS BLOB) FROM %1 "
                                       "WHERE snapshotHistoryData IS NOT NULL AND NOT (%2) ORDER BY pk")
                            .arg(StoreSchema::kAccountTable, missingValueCondition()))
        || !insert.prepare(QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)")
                               .arg(StoreSchema::kHistoryTable))
        || !setTrends.prepare(QStringLiteral("UPDATE %1 SET trendData = ? WHERE pk = ?").arg(next))) {
        error = histories.lastError().isValid()
            ? histories.lastError()
            : (insert.lastError().isValid() ? insert.lastError() : setTrends.lastError());
        return false;
    }
    int done = 0;
    while (histories.next()) {
        const qint64 pk = histories.value(0).toLongLong();
        const QByteArray json = histories.value(1).toByteArray();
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
            insert.addBindValue(StoreSql::present(entry));
            insert.addBindValue(DailyTrends::encode(points));
            if (!insert.exec()) {
                error = insert.lastError();
                return false;
            }
        }
        setTrends.addBindValue(trends.encode());
        setTrends.addBindValue(pk);
        if (!setTrends.exec()) {
            error = setTrends.lastError();
            return false;
        }
        StoreSchema::probe(QStringLiteral("migration"), ++done);
    }
    if (histories.lastError().isValid()) {
        error = histories.lastError();
        return false;
    }
    return true;
}

// The old table goes, unless rows stayed behind: then it is kept, under another name, with only those rows. The new
// table takes the old one's name.
bool replaceOldTable(QSqlDatabase &db, const QString &next, QSqlError &error)
{
    QSqlQuery query(db);
    const QString missing = missingValueCondition();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(StoreSchema::kAccountTable, missing))
        || !query.next()) {
        error = query.lastError();
        return false;
    }
    const bool keepsRows = query.value(0).toLongLong() > 0;
    query.finish();
    const bool oldTableDone = keepsRows
        ? query.exec(
              QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(StoreSchema::kAccountTable, StoreSchema::kKeptTable))
            && query.exec(QStringLiteral("DELETE FROM %1 WHERE NOT (%2)").arg(StoreSchema::kKeptTable, missing))
        : query.exec(QStringLiteral("DROP TABLE %1").arg(StoreSchema::kAccountTable));
    if (oldTableDone && query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, StoreSchema::kAccountTable)))
        return true;
    error = query.lastError();
    return false;
}

// The layouts that kept the trends amid the row's values (and the summary, when there is one, after them): the rows
// are written again in this layout's order, under their own primary keys. Every value moves as it is, odd ones
// included, as a column of the same declared type takes it unchanged.
bool reorderColumns(QSqlDatabase &db, const QString &next, bool withSummary, QSqlError &error)
{
    QSqlQuery query(db);
    const QString columns = StoreSchema::joinedColumns(QStringLiteral("%1")) + QStringLiteral(", trendData")
        + (withSummary ? QStringLiteral(", snapshotSummary") : QString());
    if (query.exec(StoreSchema::createAccountTableSql(next))
        && query.exec(QStringLiteral("INSERT INTO %1 (pk, %2) SELECT pk, %2 FROM %3")
                          .arg(next, columns, StoreSchema::kAccountTable))) {
        const int moved = query.numRowsAffected();
        StoreSchema::probe(QStringLiteral("reordered"), moved);
        if (query.exec(QStringLiteral("DROP TABLE %1").arg(StoreSchema::kAccountTable))
            && query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, StoreSchema::kAccountTable))) {
            StoreSchema::probe(QStringLiteral("renamed"), moved);
            return true;
        }
    }
    error = query.lastError();
    return false;
}

// Every snapshot's summary, all worked out before the first is written; a snapshot of another type is not read.
bool storeSummaries(QSqlDatabase &db, QSqlError &error)
{
    std::vector<std::pair<qint64, QByteArray>> summaries;
    {
        QSqlQuery snapshots(db);
        snapshots.setForwardOnly(true);
        if (!snapshots.exec(QStringLiteral("SELECT pk, snapshotData FROM %1 WHERE typeof(snapshotData) = 'blob' "
                                           "ORDER BY pk")
                                .arg(StoreSchema::kAccountTable))) {
            error = snapshots.lastError();
            return false;
        }
        while (snapshots.next()) {
            const std::optional<UsageSnapshot> snapshot
                = JsonCodec::decodeSnapshotWithoutSeries(snapshots.value(1).toByteArray());
            summaries.emplace_back(snapshots.value(0).toLongLong(),
                SnapshotSummary::encode(
                    snapshot ? std::optional<SnapshotSummary>(SnapshotSummary::of(*snapshot)) : std::nullopt));
        }
        if (snapshots.lastError().isValid()) {
            error = snapshots.lastError();
            return false;
        }
    }
    QSqlQuery setSummary(db);
    if (!setSummary.prepare(
            QStringLiteral("UPDATE %1 SET snapshotSummary = ? WHERE pk = ?").arg(StoreSchema::kAccountTable))) {
        error = setSummary.lastError();
        return false;
    }
    int done = 0;
    for (const auto &[pk, summary] : summaries) {
        setSummary.addBindValue(summary);
        setSummary.addBindValue(pk);
        if (!setSummary.exec()) {
            error = setSummary.lastError();
            return false;
        }
        StoreSchema::probe(QStringLiteral("summaries"), ++done);
    }
    return true;
}

bool setVersion(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA user_version = %1").arg(StoreSchema::kVersion)))
        return true;
    error = query.lastError();
    return false;
}

} // namespace

bool StoreMigration::run(QSqlDatabase &db, const QString &path, int version, QString *errorDescription)
{
    const QString what = QStringLiteral("%1 could not be moved to the new layout").arg(path);
    if (!db.transaction()) {
        StoreSql::setError(errorDescription, StoreSql::describe(what, db.lastError()));
        return false;
    }
    const QString next = StoreSchema::kAccountTable + QStringLiteral("Next");
    QSqlError error;
    const bool moved = version == StoreSchema::kOneBlobHistoryVersion
        ? moveRows(db, next, error) && moveHistories(db, next, error) && replaceOldTable(db, next, error)
        : reorderColumns(db, next, version != StoreSchema::kWithoutSummaryVersion, error);
    // The layouts before the summary get every snapshot's.
    if (moved && (version == StoreSchema::kLargeValuesAmidVersion || storeSummaries(db, error))
        && setVersion(db, error)) {
        if (db.commit())
            return true;
        error = db.lastError();
    }
    // SQLite's words for a refused row name tables the user never sees.
    constexpr int kConstraint = 19;
    StoreSql::setError(errorDescription,
        StoreSql::resultCode(error) == kConstraint
            ? QStringLiteral("%1 (a row holds a value it does not allow).").arg(what)
            : StoreSql::describe(what, error));
    db.rollback();
    return false;
}

} // namespace tallyvane
