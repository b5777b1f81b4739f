#pragma once

#include <QString>
#include <QStringList>

namespace tallyvane::test {

// A store of three saves of two accounts each, left with its log as a process killed after them leaves it, and a lost
// sector (512 bytes zeroed) in the middle of the second save's log: SQLite opens it at the first save and deletes the
// log with the third, finished save; the first look refuses it as damaged.
class DamagedStore {
public:
    DamagedStore() = delete;

    // Lays such a store and its log down at `path`; false, with the reason as a test failure, when it could not.
    [[nodiscard]] static bool make(const QString &path);
    // The labels of the first save, which SQLite opens the store at.
    static QStringList firstSave();
    // The labels of the accounts SQLite itself reads from the store at `path` (file and log), oldest first, on a copy
    // of its files, which it opens as it opens any: the store's own files stay as they are.
    static QStringList labelsSQLiteReads(const QString &path);
};

} // namespace tallyvane::test
