#pragma once

#include <QString>

class QSqlError;

namespace tallyvane {

class StorePath;

// The first look at a store file, before SQLite may open it for writing (which would check-point another program's
// pending WAL or roll back its hot journal), and the sentences that refuse a file. Each sentence follows "Unable to
// create the local tracker store: ".
class StoreFile {
public:
    StoreFile() = delete;

    enum class Look {
        // Missing or empty: to be set up.
        fresh,
        // Ours and whole (SQLite may still have to replay its WAL or roll back its journal).
        ours,
        // Not to be opened; the sentence says why, and nothing of the file was changed.
        refused,
    };
    // What the first look does with a store it finds damaged: SQLite would open it at an earlier save (dropping later,
    // finished ones with the log) or not at all.
    enum class Damage {
        // Refused, with every file left as it is.
        refused,
        // Taken as SQLite takes it, for a user who chose that once copies of the files were kept: the store opens at
        // its last intact save. Nothing else the look refuses is let through.
        passedOver,
    };
    // Looks at the store's file, making its folder when missing; on `refused` sets `refusal`, and `foundDamaged` when
    // it is refused for damage rather than for what the file or its folder is. The sentences name the path as given.
    static Look look(
        const StorePath &path, QString *refusal, Damage damage = Damage::refused, bool *foundDamaged = nullptr);

    // Keeps the pending log of the store at `path` out of the file while held: SQLite check-points the log into the
    // file when the last connection that may write closes, and this read-only one stays open. Held while the store
    // is opened, so that a store found damaged only then is left as it was, its log included.
    class LogKeeper {
    public:
        explicit LogKeeper(const StorePath &path);
        ~LogKeeper();
        LogKeeper(const LogKeeper &) = delete;
        LogKeeper &operator=(const LogKeeper &) = delete;

    private:
        QString m_connection;
    };

    static QString notOurs(const QString &path);
    static QString damaged(const QString &path);
    // The file could not be read: damage, a full disk, or SQLite's reason.
    static QString unreadable(const StorePath &path, const QSqlError &error);
    // `what` (no full stop) with SQLite's reason, or the full-disk sentence when the disk has no room left.
    static QString failure(const QString &what, const StorePath &path, const QSqlError &error);
};

} // namespace tallyvane
