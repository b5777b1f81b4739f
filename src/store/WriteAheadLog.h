#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tallyvane {

// What the committed part of a store's write-ahead log holds, read the way SQLite's recovery reads it: the log's
// header must be whole, then frames count in order while their salts and running checksum hold, up to the last frame
// that ends a transaction. Also whether SQLite's reading would drop a save that a later, finished save follows: the
// log is damaged exactly then. Each save is flushed before it returns, so only the save in flight can be torn; damage
// confined to the last transaction is dropped at the save before, as SQLite drops it. Frames are found by their own
// chain (each one's checksum going on from the one stored in the frame before it), so that whole frames past a lost
// header or past zeroed or torn frames are seen. Reads only; the log is never changed.
class WriteAheadLog {
public:
    // The log's header is SQLite's; a log that is not is one SQLite ignores, or refuses when its version is another.
    bool readable = false;
    bool otherVersion = false;
    // SQLite ignores the header (it fails its own checksum, or is zeroed, or was lost with the first frames), while
    // whole frames of one generation written after it end two transactions or more that the store file does not
    // already hold: SQLite would drop them with the log.
    bool damagedHeader = false;
    // Past the frame SQLite stops at, the frames written after it (not those a save abandoned earlier left, which
    // later saves wrote over only in part) end two transactions or more; or they end one and the frame's own header
    // marks a commit of this log; or, its header lost, they write again a page that the frames SQLite counted after its
    // last commit wrote (a transaction writes each page once); or whole frames of the generation after the header's
    // (its older bytes came back) end two. And the store file does not already hold what SQLite would drop: SQLite
    // would drop a finished save that was not the last.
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
    // file reads as a log SQLite ignores. The store file at `storePath` (none: not looked at) tells whether a
    // check-point already copied what damage would drop.
    static WriteAheadLog read(const QString &path, quint32 storePageSize, const QString &storePath = {});

    // Whether the log commits anything SQLite would take.
    bool commits() const { return readable && pageCount > 0; }
    // Whether SQLite would drop a save of this log that a later, finished save follows.
    bool damaged() const { return damagedHeader || damagedFrame; }

    static quint32 bigEndian32(const QByteArray &bytes, qsizetype offset);
    static bool isPageSize(quint32 size);
};

} // namespace tallyvane
