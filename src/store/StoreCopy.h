#pragma once

#include <QString>

class QDateTime;

namespace tallyvane {

class StorePath;

// A copy of a store's files, byte for byte as they are, kept beside it before it is opened past damage: SQLite then
// opens it at its last intact save and deletes, with its log, the saves after the damage.
class StoreCopy {
public:
    StoreCopy() = delete;

    // The copy's path for the store at `path` when made at `when`: beside the store's file, its name followed by
    // ".damaged-" and the local date and time, as "tracker.store.damaged-2026-12-16-093015". The log's copy is that
    // path with SQLite's "-wal" after it, so the two open together as the store's files did.
    static QString nameFor(const StorePath &path, const QDateTime &when);

    struct Made {
        // The store file's copy; its log's copy is beside it.
        QString path;
        // Why no copy was made, in the system's words; empty when it was.
        QString failure;
    };
    // Copies the store's file, and its log and rollback journal where they exist, to `copy` and the same with their
    // suffixes; should a file by any of those names be there, to `copy` followed by "-2", "-3", and so on: nothing is
    // ever written over. The copies are the user's alone (0600) and on the disk when this returns. When one cannot
    // be made, none is left.
    static Made make(const StorePath &path, const QString &copy);
};

} // namespace tallyvane
