#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tallyvane {

// What the committed part of a store's write-ahead log holds, read the way SQLite's recovery reads it: the log's
// header must be whole, then frames count in order while their salts and running checksum hold, up to the last frame
// that ends a transaction. Also what SQLite's reading would drop: whole frames past the point where it stops. Reads
// only; the log is never changed.
class WriteAheadLog {
public:
    // The log's header is SQLite's; a log that is not is one SQLite ignores, or refuses when its version is another.
    bool readable = false;
    bool otherVersion = false;
    // The header fails its own checksum (a bit of any of its values, its magic and page size included), yet the
    // first frame goes on from it: SQLite would ignore the log and delete it with every commit in it, so the header
    // was damaged rather than never written.
    bool damagedHeader = false;
    // Past the frame SQLite stops at, whole frames of this log's generation end a transaction: the frame was damaged
    // after they were written, and SQLite would drop every commit from it on.
    bool damagedFrame = false;
    // The log holds a whole frame, counted by SQLite or not (a frame of an older generation, or past a damaged one).
    bool holdsWholeFrame = false;
    quint32 pageSize = 0;
    // Pages of the store after the last committed transaction; 0 when the log commits none.
    quint32 pageCount = 0;
    // The newest committed first page (the store's header and marks), when the log holds one.
    QByteArray firstPage;
    // The newest first page in a whole frame, counted or not.
    QByteArray wholeFirstPage;
    // Pages the committed transactions hold.
    std::vector<bool> holds;

    // Reads the log at `path` of a store whose file gives `storePageSize`, by which frames are found where the log's
    // header cannot tell; with none (an empty file) they are looked for at every page size. A missing or unreadable
    // file reads as a log SQLite ignores.
    static WriteAheadLog read(const QString &path, quint32 storePageSize);

    // Whether the log commits anything SQLite would take.
    bool commits() const { return readable && pageCount > 0; }
    // Whether SQLite would drop commits of this log that its bytes still hold.
    bool damaged() const { return damagedHeader || damagedFrame; }

    static quint32 bigEndian32(const QByteArray &bytes, qsizetype offset);
    static bool isPageSize(quint32 size);
};

} // namespace tallyvane
