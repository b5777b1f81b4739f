// The reader of a store's write-ahead log, given any bytes as a log: it never crashes, and what it answers holds
// together, whatever the store's page size it is told (none, as for an empty file, or one of the seeds' sizes).
#include "FuzzCheck.h"

#include "store/WriteAheadLog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tallyvane;

namespace {

// The reader takes a path: each input is written to one file of this process's, removed at exit.
const QString &logPath()
{
    static const QString path = [] {
        const QString made
            = QDir::tempPath() + QStringLiteral("/tallyvane-wal-fuzz-%1").arg(QCoreApplication::applicationPid());
        std::atexit([] { QFile::remove(logPath()); });
        return made;
    }();
    return path;
}

void check(const WriteAheadLog &log)
{
    TALLYVANE_FUZZ_CHECK(!log.otherVersion || log.readable);
    TALLYVANE_FUZZ_CHECK(!log.readable || WriteAheadLog::isPageSize(log.pageSize));
    TALLYVANE_FUZZ_CHECK(log.readable || (log.pageCount == 0 && log.firstPage.isEmpty() && log.holds.empty()));
    TALLYVANE_FUZZ_CHECK(!log.damagedHeader || !log.readable);
    TALLYVANE_FUZZ_CHECK(!log.damagedFrame || log.readable);
    TALLYVANE_FUZZ_CHECK(log.commits() == (log.readable && log.pageCount > 0));
    if (log.commits())
        TALLYVANE_FUZZ_CHECK(!log.holds.empty() && log.holds.size() <= log.pageCount);
    else
        TALLYVANE_FUZZ_CHECK(log.holds.empty() && log.firstPage.isEmpty());
    TALLYVANE_FUZZ_CHECK(log.firstPage.isEmpty() || log.firstPage.size() == qsizetype(log.pageSize));
    // A committed first page is a whole one, so the newest whole one is there too.
    TALLYVANE_FUZZ_CHECK(log.firstPage.isEmpty() || (log.holdsWholeFrame && !log.wholeFirstPage.isEmpty()));
    TALLYVANE_FUZZ_CHECK(log.wholeFirstPage.isEmpty() || WriteAheadLog::isPageSize(quint32(log.wholeFirstPage.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QFile file(logPath());
    TALLYVANE_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    TALLYVANE_FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    file.close();
    for (const quint32 storePageSize : { 0u, 512u, 1024u }) {
        const WriteAheadLog log = WriteAheadLog::read(logPath(), storePageSize);
        check(log);
        if (log.readable)
            TALLYVANE_FUZZ_CHECK(log.pageSize
                == WriteAheadLog::bigEndian32(QByteArray::fromRawData(reinterpret_cast<const char *>(data), 12), 8));
    }
    return 0;
}
