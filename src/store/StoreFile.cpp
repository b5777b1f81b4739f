#include "store/StoreFile.h"

#include "domain/PrivateFiles.h"
#include "store/StorePath.h"
#include "store/StoreSchema.h"
#include "store/StoreSql.h"
#include "store/WriteAheadLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <optional>

namespace tallyvane {

namespace {

quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    return WriteAheadLog::bigEndian32(bytes, offset);
}

const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
constexpr qsizetype kHeaderSize = 100;

// What the file is, as the first look finds it.
enum class Finding { fresh, ours, notOurs, damaged, unchecked };

// What the header of the file said before anything else was looked at.
enum class Header { empty, unmarked, marked };

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

quint32 pageSizeOf(const QByteArray &header)
{
    const quint32 size = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    return size == 1 ? 65536 : size;
}

// Looks at a store with a pending write-ahead log without a copy and without opening it: the log is read the way
// SQLite's recovery reads it, so the store's newest first page (its marks) and its length are known, and every page
// the file lacks must be in the log. Nothing is written, so another program's pending changes stay its own.
Finding lookWithLog(const QString &path, Header header, const QByteArray &fileHeader)
{
    const WriteAheadLog log = WriteAheadLog::read(
        path + QStringLiteral("-wal"), header == Header::empty ? 0 : pageSizeOf(fileHeader), path);
    const qint64 size = fileSize(path);
    if (header == Header::empty) {
        // SQLite takes an empty file for a new store and deletes its log: only a log of SQLite's that holds no whole
        // frame (a bare header, or one a writer stopped in before its first frame was out) may go with it. Any whole
        // frame beside an emptied file (as a tool that empties files may leave it), counted or not, is the only copy
        // of what it holds.
        if (log.otherVersion)
            return Finding::notOurs;
        if (!log.holdsWholeFrame)
            return log.readable ? Finding::fresh : Finding::notOurs;
        const QByteArray &firstPage = log.firstPage.isEmpty() ? log.wholeFirstPage : log.firstPage;
        const bool foreign = firstPage.size() >= kHeaderSize
            && (!firstPage.startsWith(kSqliteHeader) || bigEndian32(firstPage, 68) != StoreSchema::kApplicationId);
        return foreign ? Finding::notOurs : Finding::damaged;
    }
    // SQLite would open the file at an older state and delete the log with every commit it did not take.
    if (log.damaged())
        return header == Header::unmarked ? Finding::notOurs : Finding::damaged;
    if (log.otherVersion)
        return header == Header::marked ? Finding::damaged : Finding::notOurs;
    const bool logged = log.commits();
    quint32 pageSize = pageSizeOf(fileHeader);
    if (logged && pageSize != 0 && pageSize != log.pageSize)
        return header == Header::marked ? Finding::damaged : Finding::notOurs;
    if (logged)
        pageSize = log.pageSize;
    if (!WriteAheadLog::isPageSize(pageSize))
        return header == Header::marked ? Finding::damaged : Finding::notOurs;
    QByteArray firstPage = logged && !log.firstPage.isEmpty() ? log.firstPage : fileHeader;
    if (firstPage.size() < kHeaderSize || !firstPage.startsWith(kSqliteHeader))
        return header == Header::marked ? Finding::damaged : Finding::notOurs;
    if (bigEndian32(firstPage, 68) == StoreSchema::kApplicationId) {
        // The pages SQLite will read: as many as the last committed transaction left, else as the header says while
        // its "valid for" counter matches the change counter.
        const quint32 pageCount = logged                               ? log.pageCount
            : bigEndian32(firstPage, 24) == bigEndian32(firstPage, 92) ? bigEndian32(firstPage, 28)
                                                                       : 0;
        for (quint32 page = quint32(size / pageSize) + 1; page <= pageCount; ++page) {
            if (!logged || page > log.holds.size() || !log.holds[page - 1])
                return Finding::damaged;
        }
        return Finding::ours;
    }
    // A set-up of ours rolled back to nothing: an empty database (its schema page a leaf with no cell), unmarked.
    const bool empty = bigEndian32(firstPage, 68) == 0 && bigEndian32(firstPage, 60) == 0
        && firstPage.size() >= kHeaderSize + 5 && static_cast<unsigned char>(firstPage[kHeaderSize]) == 0x0D
        && firstPage[kHeaderSize + 3] == 0 && firstPage[kHeaderSize + 4] == 0;
    return empty && header == Header::marked ? Finding::ours : Finding::notOurs;
}

// Where no log is pending, a check-point or a full disk that stopped between writing the header and growing the file
// leaves it shorter than its header says, with the missing pages nowhere.
bool cutShort(const QString &path, const QByteArray &header)
{
    return bigEndian32(header, 24) == bigEndian32(header, 92)
        && fileSize(path) < qint64(bigEndian32(header, 28)) * pageSizeOf(header);
}

// A hot journal is SQLite's to roll back, which only a writable file allows: SQLite rolls it back on a private copy
// of the file and its journal, made beside the store (on the store's own file system, which must have room for the
// store anyway) and removed after. Only our own stores, whose journal is that of their first set-up, get here.
Finding lookAtCopy(const QString &path, Header header, QString *detail)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return Finding::notOurs;
    QTemporaryDir directory(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-look-XXXXXX"));
    if (!directory.isValid()) {
        *detail = QStringLiteral("a copy of it could not be made in %1 (%2)")
                      .arg(QDir::toNativeSeparators(info.absolutePath()), directory.errorString());
        return Finding::unchecked;
    }
    const QString copy = directory.filePath(QStringLiteral("look.sqlite"));
    for (const QLatin1String suffix : { QLatin1String(""), QLatin1String("-wal"), QLatin1String("-journal") }) {
        if (!suffix.isEmpty() && fileSize(path + suffix) == 0)
            continue;
        QFile source(path + suffix);
        if (!source.copy(copy + suffix)) {
            *detail = QStringLiteral("a copy of it could not be made in %1 (%2)")
                          .arg(QDir::toNativeSeparators(info.absolutePath()), source.errorString());
            return Finding::unchecked;
        }
    }
    const QString connection = QStringLiteral("tallyvane-look-") + QUuid::createUuid().toString(QUuid::Id128);
    Finding finding = Finding::notOurs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        QSqlError error;
        const std::optional<qint64> applicationId
            = db.open() ? StoreSql::pragma(db, QStringLiteral("application_id"), error) : std::nullopt;
        if (applicationId == StoreSchema::kApplicationId) {
            // Ours, and whole once rolled back.
            QSqlQuery check(db);
            finding = check.exec(QStringLiteral("PRAGMA quick_check(1)")) && check.next()
                    && check.value(0).toString() == QLatin1String("ok")
                ? Finding::ours
                : Finding::damaged;
        } else if (applicationId == 0 && StoreSql::isEmptyDatabase(db)
            && StoreSql::pragma(db, QStringLiteral("user_version"), error) == 0) {
            // A set-up of ours that SQLite rolls back (set up again once open).
            if (header == Header::marked)
                finding = Finding::ours;
        } else if (!applicationId && header == Header::marked) {
            finding = Finding::damaged;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return finding;
}

Finding firstLook(const QString &path, const QByteArray &header, QString *detail)
{
    const bool pendingWal = fileSize(path + QStringLiteral("-wal")) > 0;
    const bool pendingJournal = fileSize(path + QStringLiteral("-journal")) > 0;
    // SQLite drops the journal of an empty file: it has nothing to roll back.
    if (header.isEmpty())
        return pendingWal ? lookWithLog(path, Header::empty, header) : Finding::fresh;
    if (header.size() < kHeaderSize || !header.startsWith(kSqliteHeader))
        return Finding::notOurs;
    // Another program's journal is never ours to roll back, not even on a copy.
    if (bigEndian32(header, 68) != StoreSchema::kApplicationId)
        return pendingWal && !pendingJournal ? lookWithLog(path, Header::unmarked, header) : Finding::notOurs;
    if (pendingJournal)
        return lookAtCopy(path, Header::marked, detail);
    if (pendingWal)
        return lookWithLog(path, Header::marked, header);
    // Other damage shows when SQLite meets it.
    return cutShort(path, header) ? Finding::damaged : Finding::ours;
}

} // namespace

StoreFile::Look StoreFile::look(const StorePath &path, QString *refusal, Damage damage, bool *foundDamaged)
{
    if (foundDamaged)
        *foundDamaged = false;
    // SQLite keeps the log and the journal beside the file a link leads to, so that is where they are looked for.
    const QString &target = path.real();
    const QFileInfo info(target);
    if (info.exists() && !info.isFile()) {
        StoreSql::setError(refusal, QStringLiteral("%1 is not a file.").arg(path.given()));
        return Look::refused;
    }
    QByteArray header;
    if (info.exists()) {
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly)) {
            StoreSql::setError(
                refusal, QStringLiteral("%1 could not be read (%2).").arg(path.given(), file.errorString()));
            return Look::refused;
        }
        header = file.read(kHeaderSize);
    } else if (!PrivateFiles::makeFolder(path.folder())) {
        StoreSql::setError(refusal,
            QStringLiteral("The folder %1 could not be created (%2).")
                .arg(path.folder(), QString::fromLocal8Bit(std::strerror(errno))));
        return Look::refused;
    }
    // SQLite opens a store of ours only where it can make its log and shared index beside the file, even to read it;
    // without them it would say no more than that the store is read-only.
    if (const std::optional<QString> reason = PrivateFiles::whyUnwritable(path.folder())) {
        StoreSql::setError(refusal,
            QStringLiteral("%1 cannot be opened: its folder %2 cannot be written (%3), and the store keeps its log "
                           "there while it is open.")
                .arg(path.given(), path.folder(), *reason));
        return Look::refused;
    }
    QString detail;
    switch (firstLook(target, header, &detail)) {
    case Finding::fresh:
        return Look::fresh;
    case Finding::ours:
        return Look::ours;
    case Finding::notOurs:
        StoreSql::setError(refusal, notOurs(path.given()));
        return Look::refused;
    case Finding::damaged:
        if (damage == Damage::passedOver) {
            // SQLite sets an empty file up anew.
            return header.isEmpty() ? Look::fresh : Look::ours;
        }
        if (foundDamaged)
            *foundDamaged = true;
        StoreSql::setError(refusal, damaged(path.given()));
        return Look::refused;
    case Finding::unchecked:
        StoreSql::setError(
            refusal, QStringLiteral("%1 could not be checked before opening it: %2.").arg(path.given(), detail));
        return Look::refused;
    }
    return Look::refused;
}

StoreFile::LogKeeper::LogKeeper(const StorePath &path)
{
    if (!QFileInfo::exists(path.real()) || fileSize(path.real() + QStringLiteral("-wal")) == 0)
        return;
    m_connection = QStringLiteral("tallyvane-keep-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path.real());
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // A read takes the shared lock that a closing connection must take over to check-point.
    if (db.open())
        QSqlQuery(db).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

StoreFile::LogKeeper::~LogKeeper()
{
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString StoreFile::notOurs(const QString &path)
{
    return QStringLiteral("%1 is not a Tallyvane store.").arg(path);
}

QString StoreFile::damaged(const QString &path)
{
    return QStringLiteral("%1 is damaged.").arg(path);
}

namespace {

QString full(const QString &path)
{
    return QStringLiteral("%1 could not be opened because the disk that holds it is full.").arg(path);
}

// The folder the store's file sits in cannot take a few pages more.
bool lacksRoom(const StorePath &path)
{
    // Enough for SQLite's shared index and a few pages of its log.
    constexpr qint64 kRoom = 64 * 1024;
    const QString folder = path.folder();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kRoom)
        return true;
    // What the file system reserves, quotas and limits on the process show only when writing.
    QTemporaryFile probe(folder + QStringLiteral("/.room-XXXXXX"));
    if (!probe.open())
        return false;
    const QByteArray block(kRoom, '\0');
    return probe.write(block) != block.size() || !probe.flush();
}

} // namespace

QString StoreFile::failure(const QString &what, const StorePath &path, const QSqlError &error)
{
    // SQLite says "disk I/O error" when it cannot make its shared index on a full disk, which reads as damage.
    constexpr int kIoError = 10;
    constexpr int kFull = 13;
    const int code = StoreSql::resultCode(error);
    if ((code == kIoError || code == kFull) && lacksRoom(path))
        return full(path.given());
    return StoreSql::describe(what, error);
}

QString StoreFile::unreadable(const StorePath &path, const QSqlError &error)
{
    return StoreSql::isDamage(error) ? damaged(path.given())
                                     : failure(QStringLiteral("%1 could not be read").arg(path.given()), path, error);
}

} // namespace tallyvane
