#pragma once

#include "store/ProviderAccount.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlError;

namespace tallyvane {

class StorePath;

// The layout of a store file: its marks, its tables and columns, the SQL that makes them, the set-up of a new file and
// the check of an existing one (which has StoreMigration bring an older layout to this one).
class StoreSchema {
public:
    StoreSchema() = delete;

    // Marks a file as ours (PRAGMA application_id), so a foreign SQLite file is never taken over.
    static constexpr qint64 kApplicationId = 0x54567631; // "TVv1"
    // PRAGMA user_version of this layout.
    static constexpr int kVersion = 4;
    // The layouts before the history had rows of its own, before the current snapshot's summary was kept beside it,
    // and before the row's large values came last; opened stores of them are migrated.
    static constexpr int kOneBlobHistoryVersion = 1;
    static constexpr int kWithoutSummaryVersion = 2;
    static constexpr int kLargeValuesAmidVersion = 3;

    static inline const QString kAccountTable = QStringLiteral("ProviderAccount");
    static inline const QString kHistoryTable = QStringLiteral("SnapshotHistory");
    // The rows of the previous layout that could not be moved to this one, in the old table under another name.
    static inline const QString kKeptTable = QStringLiteral("ProviderAccountKept");

    struct Column {
        const char *name;
        const char *type;
        bool required;
        // Laid out after the small values, so that reading those never walks a large value's overflow pages.
        bool large;
    };
    // The attributes kept in the account's row, in attribute order. The table lays them out with the rows' own
    // primary key "pk" first, then the small values, the current snapshot's summary ("snapshotSummary"), the large
    // values, and last the stored trends ("trendData"), the largest.
    static constexpr std::array<Column, ProviderAccount::kAttributeCount - 1> kColumns = { {
        { "id", "TEXT", true, false },
        { "providerRaw", "TEXT", true, false },
        { "label", "TEXT", true, false },
        { "accountKindRaw", "TEXT", true, false },
        { "planName", "TEXT", true, false },
        { "detectedMetadataData", "BLOB", false, false },
        { "identityDetail", "TEXT", false, false },
        { "modelScope", "TEXT", false, false },
        { "agentScope", "TEXT", false, false },
        { "agentRosterText", "TEXT", false, false },
        { "agentBudgetsData", "BLOB", false, false },
        { "agentCount", "INTEGER", false, false },
        { "renewalDate", "REAL", false, false },
        { "connectionModeRaw", "TEXT", true, false },
        { "createdAt", "REAL", true, false },
        { "lastRefreshAt", "REAL", false, false },
        { "syncStatusRaw", "TEXT", true, false },
        { "syncMessage", "TEXT", true, false },
        { "snapshotData", "BLOB", false, true },
        { "sampleDataEnabled", "INTEGER", true, false },
    } };

    // "a, b, c" of the column names, each put through `pattern` ("%1").
    static QString joinedColumns(const QString &pattern);
    static QString createAccountTableSql(const QString &name);
    // One row per recorded snapshot, in recording order per account.
    static QString createHistoryTableSql(bool ifNotExists = false);

    // Sets an empty file up as a store of this layout.
    static bool initialize(QSqlDatabase &db, const StorePath &path, QString *errorDescription);
    // Checks the marks and the encoding of a file of ours, sets it up again when SQLite has rolled its set-up back,
    // and brings an older layout to this one.
    static bool verify(QSqlDatabase &db, const StorePath &path, QString *errorDescription);
    // A test that is true when the row lacks the column's value, for each column the layout requires, in schema
    // order.
    static QStringList missingValueTests();

    // A column as a file declares it.
    struct FileColumn {
        QString name;
        QString type;
    };
    // The columns of `table` that take values, in the file's order; on failure leaves SQLite's reason in `error`.
    static std::vector<FileColumn> fileColumns(QSqlDatabase &db, const QString &table, QSqlError &error);
    // The account table's columns besides "pk": the attributes' in attribute order, then "snapshotSummary" and
    // "trendData" (not the order the table lays them out in).
    static std::vector<FileColumn> layoutColumns();
    // Whether `columns` hold one named `name`; SQLite's column names ignore case.
    static bool hasColumn(const std::vector<FileColumn> &columns, const QString &name);
    // A column name as an SQL identifier.
    static QString quoted(const QString &name);
    // Adds each of `wanted` that `table` lacks (a hand edit or another tool took it out), without a constraint.
    static bool addMissingColumns(
        QSqlDatabase &db, const QString &table, const std::vector<FileColumn> &wanted, QSqlError &error);
    // One sentence per row of an older layout that could not be moved to this one and was kept aside.
    static QStringList keptRows(QSqlDatabase &db);
    // The lowest key past every one an account row, a kept row or a history row uses: a new account takes it, so it
    // never joins history rows of another.
    static std::optional<qint64> unusedKey(QSqlDatabase &db, QSqlError &error);

    // For tests: called while a store is set up or migrated, with the step ("set-up", "migration", "reordered",
    // "renamed", "summaries") and the count of accounts done so far, before the transaction commits.
    using OpenProbe = std::function<void(const QString &step, int done)>;
    static void setOpenProbe(OpenProbe probe);
    // Tells the probe, when one is set.
    static void probe(const QString &step, int done);
};

} // namespace tallyvane
