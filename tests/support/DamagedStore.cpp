/*
 * Builds a store whose write-ahead log is damaged inside the second of three saves, and reads back
 * the labels plain SQLite finds. make saves two long-labelled accounts three times and copies the
 * main file and its -wal log while the store is still open. It then locates the commit frames in
 * the log, zeroes one 512-byte sector inside the second save, and writes both files to the given
 * path. SQLite ignores log frames from the first bad checksum on, so a reader should see only the
 * first save, whose labels firstSave gives.
 */
#include "support/DamagedStore.h"

#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace tallyvane::test {

namespace {

// SQLite's write-ahead log layout: a 32-byte log header, then frames of a 24-byte header followed
// by one page.
constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;
constexpr qsizetype kSector = 512;
// At least three saves are needed, since the second save is found between the last three commits.
constexpr int kSaves = 3;

QString labelOf(int save, int account)
{
    // Long enough that each save writes several pages.
    return QStringLiteral("Save %1 account %2 ").arg(save).arg(account) + QString(3000, QLatin1Char('x'));
}

// Reads four bytes at offset as a big-endian unsigned number, e.g. 00 00 10 00 gives 4096.
quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype index = offset; index < offset + 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[index]);
    return value;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

QStringList DamagedStore::firstSave()
{
    return { labelOf(1, 1), labelOf(1, 2) };
}

bool DamagedStore::make(const QString &path)
{
    const QTemporaryDir directory;
    const QString live = directory.filePath(QStringLiteral("live.store"));
    QByteArray file;
    QByteArray log;
    QString error;
    // Set up and closed, so the file holds the set-up and the log only the saves.
    if (!AccountStore::open(live, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    {
        const std::unique_ptr<AccountStore> store = AccountStore::open(live, &error);
        if (!store) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        for (int save = 1; save <= kSaves; ++save) {
            for (int account = 1; account <= 2; ++account) {
                ProviderAccount::Parameters parameters;
                parameters.label = labelOf(save, account);
                // Orders rows by save and account, e.g. save 2 account 1 gets 201.
                parameters.createdAt = 100.0 * save + account;
                store->insert(ProviderAccount::create(parameters));
            }
            if (!store->save(&error)) {
                ADD_FAILURE() << error.toStdString();
                return false;
            }
        }
        // Taken while the store is open, as a process killed now leaves them: no check-point has reached the file.
        file = bytesOf(live);
        log = bytesOf(live + QStringLiteral("-wal"));
    }
    // A log no larger than its header holds no frames.
    if (log.size() <= kLogHeader) {
        ADD_FAILURE() << "no log was left";
        return false;
    }
    // The page size sits at byte 8 of the log header, so a 4096-byte page gives 4120-byte frames.
    const qsizetype frame = kFrameHeader + qsizetype(bigEndian32(log, 8));
    // The frames that end a transaction.
    std::vector<qsizetype> commits;
    // Only whole frames are counted, so a partial trailing frame is ignored.
    for (qsizetype index = 0; kLogHeader + (index + 1) * frame <= log.size(); ++index) {
        // A frame header's second field is non-zero only on the frame that commits a transaction.
        if (bigEndian32(log, kLogHeader + index * frame + 4) != 0)
            commits.push_back(index);
    }
    // One transaction a save.
    if (commits.size() != size_t(kSaves)) {
        ADD_FAILURE() << "the log ends " << commits.size() << " transactions";
        return false;
    }
    const qsizetype secondSaveEnd = commits[commits.size() - 2];
    // With commits at frames 3, 7 and 11, the second save runs from frame 4 to frame 7.
    const qsizetype secondSaveStart = commits[commits.size() - 3] + 1;
    if (file.isEmpty()) {
        ADD_FAILURE() << "the store file is empty";
        return false;
    }
    // At least two frames are needed so that one comes before the commit frame.
    if (secondSaveEnd - secondSaveStart < 1) {
        ADD_FAILURE() << "the second save is one frame";
        return false;
    }
    // A sector of the frame before the second save's last one, well inside its page.
    const qsizetype middle = kLogHeader + (secondSaveEnd - 1) * frame;
    // Rounds down to a sector boundary at least 512 bytes into the frame's page, e.g. middle 24752
    // gives (24752 + 24 + 1024) / 512 * 512 = 25600, inside page bytes 24776 to 28872.
    const qsizetype sector = (middle + kFrameHeader + 2 * kSector) / kSector * kSector;
    // The changed page no longer matches its frame checksum, so recovery stops there.
    log.replace(sector, kSector, QByteArray(kSector, '\0'));
    if (!writeFile(path, file) || !writeFile(path + QStringLiteral("-wal"), log)) {
        ADD_FAILURE() << "the store could not be written at " << path.toStdString();
        return false;
    }
    return true;
}

// Reads from copies, so opening with SQLite cannot recover or rewrite the given files.
QStringList DamagedStore::labelsSQLiteReads(const QString &path)
{
    const QTemporaryDir directory;
    const QString copy = directory.filePath(QStringLiteral("copy.store"));
    QStringList labels;
    // The main file and its log; a missing log is simply not copied.
    for (const char *suffix : { "", "-wal" }) {
        if (QFile::exists(path + QLatin1String(suffix))
            && !QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix))) {
            ADD_FAILURE() << "no copy of " << path.toStdString() << suffix;
            return labels;
        }
    }
    // A fresh name that cannot clash with any other open connection.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        // The label's raw bytes are fetched as a blob and decoded as UTF-8 here.
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT CAST(label AS BLOB) FROM ProviderAccount ORDER BY createdAt")));
        while (query.next())
            labels << QString::fromUtf8(query.value(0).toByteArray());
        db.close();
    }
    // Runs after the block has destroyed the database handle, so the connection can be removed.
    QSqlDatabase::removeDatabase(connection);
    return labels;
}

} // namespace tallyvane::test
