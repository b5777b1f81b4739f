#include "store/StoreFile.h"

#include "store/StoreSchema.h"
#include "store/StoreSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

namespace tallyvane {

namespace {

const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
constexpr qsizetype kHeaderSize = 100;

// What the file is, as the first look finds it.
enum class Finding { fresh, ours, notOurs, damaged, unchecked };

// What the header of the file said before anything else was looked at.
enum class Header { empty, unmarked, marked };

quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype index = 0; index < 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    return value;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Asks SQLite about a private copy of the file and its WAL and journal, for the cases the header cannot answer: a
// file whose latest state, marks included, may still sit in its WAL or journal, and a store whose size disagrees
// with its header (a check-point or a full disk stops between writing the header and growing the file, and SQLite
// still reads the whole store from its WAL). SQLite's answer on the copy decides; the file itself stays untouched.
Finding lookAtCopy(const QString &path, Header header, QString *detail)
{
    if (!QFileInfo(path).isFile())
        return Finding::notOurs;
    QTemporaryDir directory;
    if (!directory.isValid()) {
        *detail = directory.errorString();
        return Finding::unchecked;
    }
    const QString copy = directory.filePath(QStringLiteral("look.sqlite"));
    for (const QLatin1String suffix : { QLatin1String(""), QLatin1String("-wal"), QLatin1String("-journal") }) {
        if (!suffix.isEmpty() && fileSize(path + suffix) == 0)
            continue;
        QFile source(path + suffix);
        if (!source.copy(copy + suffix)) {
            *detail = source.errorString();
            return Finding::unchecked;
        }
    }
    const bool pendingWal = fileSize(copy + QStringLiteral("-wal")) > 0;
    const QString connection = QStringLiteral("tallyvane-look-") + QUuid::createUuid().toString(QUuid::Id128);
    Finding finding = Finding::notOurs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        QSqlError error;
        const std::optional<qint64> applicationId
            = db.open() ? StoreSql::pragma(db, QStringLiteral("application_id"), error) : std::nullopt;
        if (applicationId == StoreSchema::kApplicationId) {
            // Ours, and whole: every page SQLite needs is there, in the file or in its WAL.
            QSqlQuery check(db);
            finding = check.exec(QStringLiteral("PRAGMA quick_check(1)")) && check.next()
                    && check.value(0).toString() == QLatin1String("ok")
                ? Finding::ours
                : Finding::damaged;
        } else if (applicationId == 0 && StoreSql::isEmptyDatabase(db)
            && StoreSql::pragma(db, QStringLiteral("user_version"), error) == 0) {
            // A set-up of ours that SQLite rolls back (set up again once open), or an empty file whose stale
            // journal SQLite drops; an empty database with a WAL of its own is another program's.
            if (header == Header::marked)
                finding = Finding::ours;
            else if (header == Header::empty && !pendingWal)
                finding = Finding::fresh;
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
    if (header.isEmpty())
        return pendingWal || pendingJournal ? lookAtCopy(path, Header::empty, detail) : Finding::fresh;
    if (header.size() < kHeaderSize || !header.startsWith(kSqliteHeader))
        return Finding::notOurs;
    // Another program's journal is never ours to roll back, not even on a copy.
    if (bigEndian32(header, 68) != StoreSchema::kApplicationId)
        return pendingWal ? lookAtCopy(path, Header::unmarked, detail) : Finding::notOurs;
    // The header's page count, trusted while its "valid for" counter matches the change counter, says how long the
    // file must at least be, unless the missing pages are in the WAL. Other damage shows when SQLite meets it.
    quint32 pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pageCount = bigEndian32(header, 28);
    const bool cutShort
        = bigEndian32(header, 24) == bigEndian32(header, 92) && fileSize(path) < qint64(pageCount) * pageSize;
    if (pendingWal || pendingJournal || cutShort)
        return lookAtCopy(path, Header::marked, detail);
    return Finding::ours;
}

} // namespace

StoreFile::Look StoreFile::look(const QString &path, QString *refusal)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        StoreSql::setError(refusal, QStringLiteral("%1 is not a file.").arg(path));
        return Look::refused;
    }
    QByteArray header;
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            StoreSql::setError(refusal, QStringLiteral("%1 could not be read (%2).").arg(path, file.errorString()));
            return Look::refused;
        }
        header = file.read(kHeaderSize);
    } else if (!QDir().mkpath(info.absolutePath())) {
        StoreSql::setError(refusal, QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath()));
        return Look::refused;
    }
    QString detail;
    switch (firstLook(path, header, &detail)) {
    case Finding::fresh:
        return Look::fresh;
    case Finding::ours:
        return Look::ours;
    case Finding::notOurs:
        StoreSql::setError(refusal, notOurs(path));
        return Look::refused;
    case Finding::damaged:
        StoreSql::setError(refusal, damaged(path));
        return Look::refused;
    case Finding::unchecked:
        StoreSql::setError(
            refusal, QStringLiteral("%1 could not be checked before opening it (%2).").arg(path, detail));
        return Look::refused;
    }
    return Look::refused;
}

QString StoreFile::notOurs(const QString &path)
{
    return QStringLiteral("%1 is not a Tallyvane store.").arg(path);
}

QString StoreFile::damaged(const QString &path)
{
    return QStringLiteral("%1 is damaged.").arg(path);
}

QString StoreFile::unreadable(const QString &path, const QSqlError &error)
{
    return StoreSql::isDamage(error) ? damaged(path)
                                     : StoreSql::describe(QStringLiteral("%1 could not be read").arg(path), error);
}

} // namespace tallyvane
