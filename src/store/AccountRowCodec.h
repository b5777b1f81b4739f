#pragma once

#include "store/ProviderAccount.h"
#include "store/ProviderAccountValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class QSqlQuery;

namespace tallyvane {

// How an account's row and its history rows are read and written: the statements that read and bind the columns of
// StoreSchema, and the per-column problems that make a row unreadable.
//
// Texts travel as their stored bytes (StoredText), never through SQLite's own conversion. Bytes of a text that do not
// read back as they are (invalid UTF-8) are kept beside the values, so an unrelated save writes them back unchanged.
class AccountRowCodec {
public:
    AccountRowCodec() = delete;

    // Stored bytes of text columns, by column index, that a decode and encode would not give back.
    using KeptTexts = std::map<int, QByteArray>;

    // One row as read: when `problems` is not empty the row is unreadable and the values are not to be used.
    struct Row {
        qint64 pk = 0;
        ProviderAccountValues values;
        QByteArray trendData;
        QByteArray summaryData;
        KeptTexts keptTexts;
        QStringList problems;
        // A snapshot the read left out: the row holds one, and its type is one to read.
        bool snapshotLeftOut = false;
    };

    // Every row of `table`: the primary key, every column, the trends and the summary, then the type SQLite holds in
    // each. `withLargeValues` false reads the trends and the snapshot as NULL (still with their types): they are the
    // row's largest values, and are read when needed.
    static QString selectSql(const QString &table, bool withLargeValues = true);
    // The new row's primary key is bound last.
    static QString insertSql(const QString &table);
    // As `insertSql`, with the primary key bound last.
    static QString updateSql(const QString &table);

    // One row of `selectSql` with the same `withLargeValues`.
    static Row read(const QSqlQuery &query, bool withLargeValues = true);
    // Binds every column, the trends and the summary (empty: NULL) in the order of `insertSql`. Absent trends or
    // summary, and the snapshot without `withSnapshot`, leave the stored ones as they are.
    static void bind(QSqlQuery &query, const ProviderAccountValues &values, bool withSnapshot,
        const std::optional<QByteArray> &trendData, const std::optional<QByteArray> &summaryData,
        const KeptTexts &keptTexts);

    // The history rows of one account (bound as the only value), in position order: `position`, the types of position
    // and data, then as `what` asks, the points and their type, and the data.
    static QString historySelectSql(const QString &table, ProviderAccount::HistoryRead what);
    // A row with an integer position and bytes as its data; any other is left where it is and out of the history.
    static QString readableHistoryCondition();
    // The entry of one history row, or nothing when the row cannot be read.
    static std::optional<ProviderAccount::HistoryEntry> readHistoryRow(
        const QSqlQuery &query, ProviderAccount::HistoryRead what);
    // The position of a history row when SQLite holds it as an integer, readable row or not.
    static std::optional<qint64> integerPosition(const QSqlQuery &query);
};

} // namespace tallyvane
