#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tallyvane {

// What the committed part of a store's write-ahead log holds, read the way SQLite's recovery reads it: the log's
// header must be whole, then frames count in order while their salts and running checksum hold, up to the last frame
// that ends a transaction. Reads only; the log is never changed.
class WriteAheadLog {
public:
    // The log's header is SQLite's; a log that is not is one SQLite ignores, or refuses when its version is another.
    bool readable = false;
    bool otherVersion = false;
    // The header fails its checksum, yet whole frames of this log follow it: SQLite would ignore the log and delete
    // it with every commit in it, so the header was damaged rather than never written.
    bool damagedHeader = false;
    quint32 pageSize = 0;
    // Pages of the store after the last committed transaction; 0 when the log commits none.
    quint32 pageCount = 0;
    // The newest committed first page (the store's header and marks), when the log holds one.
    QByteArray firstPage;
    // Pages the committed transactions hold.
    std::vector<bool> holds;

    // Reads the log at `path`; a missing or unreadable file reads as a log SQLite ignores.
    static WriteAheadLog read(const QString &path);

    // Whether the log commits anything SQLite would take.
    bool commits() const { return readable && pageCount > 0; }

    static quint32 bigEndian32(const QByteArray &bytes, qsizetype offset);
    static bool isPageSize(quint32 size);
};

} // namespace tallyvane
