#pragma once

#include <QString>

class QSqlDatabase;

namespace tallyvane {

// The steps that bring a store of an older layout to StoreSchema's, in order, all in one transaction: a store stopped
// part way is still of its old layout and migrates again when next opened.
class StoreMigration {
public:
    StoreMigration() = delete;

    // Brings a store of layout `version` (StoreSchema::kOneBlobHistoryVersion, kWithoutSummaryVersion or
    // kLargeValuesAmidVersion) to this one.
    static bool run(QSqlDatabase &db, const QString &path, int version, QString *errorDescription);
};

} // namespace tallyvane
