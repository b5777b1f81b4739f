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

// The old table's columns: those of its layout (any it lacks added back first, empty), and the ones the app does not
// know, which another tool or a hand edit added and which move with their values.
struct OldColumns {
    // Moved as they are into the new table's columns of the same name.
    QStringList moved;
    // Added to the new table, after its own, with their declared types.
    std::vector<StoreSchema::FileColumn> unknown;
};

bool readOldColumns(QSqlDatabase &db, int version, OldColumns &columns, QSqlError &error)
{
    std::vector<StoreSchema::FileColumn> layout;
    for (const StoreSchema::Column &column : StoreSchema::kColumns)
        layout.push_back({ QLatin1String(column.name), QLatin1String(column.type) });
    if (version == StoreSchema::kOneBlobHistoryVersion) {
        layout.push_back({ QStringLiteral("snapshotHistoryData"), QStringLiteral("BLOB") });
    } else {
        layout.push_back({ QStringLiteral("trendData"), QStringLiteral("BLOB") });
        if (version != StoreSchema::kWithoutSummaryVersion)
            layout.push_back({ QStringLiteral("snapshotSummary"), QStringLiteral("BLOB") });
    }
    if (!StoreSchema::addMissingColumns(db, StoreSchema::kAccountTable, layout, error))
        return false;
    const std::vector<StoreSchema::FileColumn> present
        = StoreSchema::fileColumns(db, StoreSchema::kAccountTable, error);
    if (error.isValid())
        return false;
    // A column named as one of the new table's own is never taken for it from a layout that did not have it: the
    // trends and the summary are derived again.
    std::vector<StoreSchema::FileColumn> taken = StoreSchema::layoutColumns();
    taken.insert(taken.end(), layout.begin(), layout.end());
    taken.push_back({ QStringLiteral("pk"), QStringLiteral("INTEGER") });
    for (const StoreSchema::FileColumn &column : present) {
        // The history blob leaves the row for rows of its own.
        if (StoreSchema::hasColumn(layout, column.name)) {
            if (column.name.compare(QStringLiteral("snapshotHistoryData"), Qt::CaseInsensitive) != 0)
                columns.moved << StoreSchema::quoted(column.name);
        } else if (!StoreSchema::hasColumn(taken, column.name)) {
            columns.unknown.push_back(column);
            columns.moved << StoreSchema::quoted(column.name);
        }
    }
    return true;
}

// The migration's steps, in the order they run, all inside its one transaction. On failure each leaves SQLite's
// reason in `error`.

// The new table, with the old one's unknown columns after its own, and every row that has each value the layout
// requires moved to it as it is, odd values included (a column of the same declared type takes them unchanged). A row
// with no value where the layout requires one stays behind.
bool moveRows(QSqlDatabase &db, const QString &next, const OldColumns &columns, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(StoreSchema::createAccountTableSql(next))) {
        error = query.lastError();
        return false;
    }
    if (!StoreSchema::addMissingColumns(db, next, columns.unknown, error))
        return false;
    const QString moved = columns.moved.join(QStringLiteral(", "));
    if (query.exec(QStringLiteral("INSERT INTO %1 (pk, %2) SELECT pk, %2 FROM %3 WHERE NOT (%4)")
                       .arg(next, moved, StoreSchema::kAccountTable, missingValueCondition()))) {
        StoreSchema::probe(QStringLiteral("reordered"), query.numRowsAffected());
        return true;
    }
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
        const std::vector<QByteArray> entries = StoredList::entriesOf(json);
        if (entries.empty())
            continue;
        DailyTrends trends;
        qint64 position = 0;
        for (const QByteArray &entry : entries) {
            const DailyTrends::Contribution points = DailyTrends::contributionOf(entry);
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

// A row staying behind whose key a row kept before holds takes a key no row uses, and its history rows go with it.
bool giveClashingKeptRowsUnusedKeys(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    std::vector<qint64> clashing;
    if (!query.exec(QStringLiteral("SELECT pk FROM %1 WHERE (%2) AND pk IN (SELECT pk FROM %3) ORDER BY pk")
                        .arg(StoreSchema::kAccountTable, missingValueCondition(), StoreSchema::kKeptTable))) {
        error = query.lastError();
        return false;
    }
    while (query.next())
        clashing.push_back(query.value(0).toLongLong());
    query.finish();
    for (const qint64 pk : clashing) {
        const std::optional<qint64> key = StoreSchema::unusedKey(db, error);
        if (!key)
            return false;
        for (const auto &[table, column] : { std::pair { StoreSchema::kHistoryTable, QStringLiteral("account") },
                 std::pair { StoreSchema::kAccountTable, QStringLiteral("pk") } }) {
            if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column))) {
                // A layout without history rows has nothing of the row's there.
                if (table == StoreSchema::kHistoryTable)
                    continue;
                error = query.lastError();
                return false;
            }
            query.addBindValue(*key);
            query.addBindValue(pk);
            if (!query.exec()) {
                error = query.lastError();
                return false;
            }
        }
    }
    return true;
}

// The old table goes, unless rows stayed behind: then it is kept, under another name, with only those rows (or they
// join the rows an earlier migration kept, under their own primary keys where those are free and under one no row
// uses where not). Their history rows stay under their keys, which no new account takes. The new table takes the old
// one's name.
bool replaceOldTable(QSqlDatabase &db, const QString &next, QSqlError &error)
{
    QSqlQuery query(db);
    const QString missing = missingValueCondition();
    const auto count = [&query, &error](const QString &sql) -> std::optional<qint64> {
        if (!query.exec(sql) || !query.next()) {
            error = query.lastError();
            return std::nullopt;
        }
        const qint64 value = query.value(0).toLongLong();
        query.finish();
        return value;
    };
    const std::optional<qint64> keptRows
        = count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(StoreSchema::kAccountTable, missing));
    const std::optional<qint64> keptBefore
        = count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                    .arg(StoreSchema::kKeptTable));
    if (!keptRows || !keptBefore)
        return false;
    bool oldTableDone = false;
    if (*keptRows == 0) {
        oldTableDone = query.exec(QStringLiteral("DROP TABLE %1").arg(StoreSchema::kAccountTable));
    } else if (*keptBefore == 0) {
        oldTableDone = query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                                      .arg(StoreSchema::kAccountTable, StoreSchema::kKeptTable))
            && query.exec(QStringLiteral("DELETE FROM %1 WHERE NOT (%2)").arg(StoreSchema::kKeptTable, missing));
    } else {
        const std::vector<StoreSchema::FileColumn> columns
            = StoreSchema::fileColumns(db, StoreSchema::kAccountTable, error);
        if (error.isValid() || !StoreSchema::addMissingColumns(db, StoreSchema::kKeptTable, columns, error))
            return false;
        QStringList names;
        for (const StoreSchema::FileColumn &column : columns) {
            if (column.name.compare(QStringLiteral("pk"), Qt::CaseInsensitive) != 0)
                names << StoreSchema::quoted(column.name);
        }
        oldTableDone = giveClashingKeptRowsUnusedKeys(db, error)
            && query.exec(QStringLiteral("INSERT INTO %1 (pk, %2) SELECT pk, %2 FROM %3 WHERE %4 ORDER BY pk")
                              .arg(StoreSchema::kKeptTable, names.join(QStringLiteral(", ")),
                                  StoreSchema::kAccountTable, missing))
            && query.exec(QStringLiteral("DROP TABLE %1").arg(StoreSchema::kAccountTable));
    }
    if (oldTableDone
        && query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, StoreSchema::kAccountTable))) {
        StoreSchema::probe(QStringLiteral("renamed"), 0);
        return true;
    }
    if (!error.isValid())
        error = query.lastError();
    return false;
}

// Every snapshot's summary, all worked out before the first is written; a snapshot of another type is not read, and
// one that does not decode whole, series included, is none.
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
                = JsonCodec::decode<UsageSnapshot>(snapshots.value(1).toByteArray());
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

bool createHistoryTable(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery query(db);
    if (query.exec(StoreSchema::createHistoryTableSql()))
        return true;
    error = query.lastError();
    return false;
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
    OldColumns columns;
    // Every layout's rows are written again in this layout's order, under their own primary keys; the one before the
    // history rows also moves its history blobs to them.
    const bool moved = readOldColumns(db, version, columns, error) && moveRows(db, next, columns, error)
        && (version != StoreSchema::kOneBlobHistoryVersion
            || (createHistoryTable(db, error) && moveHistories(db, next, error)))
        && replaceOldTable(db, next, error);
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
