#include "store/StoreCopy.h"

#include "store/StorePath.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tallyvane {

namespace {

// The files of a store that hold what it keeps: the file, its write-ahead log and its rollback journal. SQLite's
// shared index is made again from the log, so it is not copied; a file of that name beside the copy would be taken
// for the copy's, so it must be free all the same.
constexpr std::array<QLatin1String, 3> kKept = { QLatin1String(""), QLatin1String("-wal"), QLatin1String("-journal") };
constexpr QLatin1String kIndex("-shm");

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closes it now, answering errno's value on failure, else 0.
    int close()
    {
        const int result = ::close(std::exchange(m_fd, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Copies what is left to read of `source` to `target`, and flushes it to the disk; answers errno's value on failure,
// else 0.
int copyInto(int source, int target)
{
    std::array<char, 64 * 1024> buffer {};
    for (;;) {
        const ssize_t read = ::read(source, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            break;
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::write(target, buffer.data() + written, size_t(read - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0)
                return errno;
            written += step;
        }
    }
    // A copy that is not yet on the disk would be no copy should the power fail once the store is opened.
    return ::fsync(target) == 0 ? 0 : errno;
}

// Copies `from` into `to`, which is made here and must not exist (EEXIST when it does); answers errno's value on
// failure, else 0. A copy begun and not finished is removed.
int copyFile(const QString &from, const QString &to)
{
    Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return errno;
    Descriptor target(
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (target.get() < 0)
        return errno;
    int error = copyInto(source.get(), target.get());
    if (error == 0)
        error = target.close();
    if (error != 0)
        QFile::remove(to);
    return error;
}

// Flushes the folder's entries, so the copies' names are on the disk too.
int syncFolder(const QString &folder)
{
    Descriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return errno;
    return ::fsync(directory.get()) == 0 ? 0 : errno;
}

} // namespace

QString StoreCopy::nameFor(const StorePath &path, const QDateTime &when)
{
    return path.real() + QStringLiteral(".damaged-") + when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

StoreCopy::Made StoreCopy::make(const StorePath &path, const QString &copy)
{
    QStringList sources;
    for (const QLatin1String suffix : kKept) {
        if (suffix.isEmpty() || QFileInfo::exists(path.real() + suffix))
            sources << suffix;
    }
    for (int attempt = 1;; ++attempt) {
        const QString name = attempt == 1 ? copy : copy + QLatin1Char('-') + QString::number(attempt);
        const auto taken = [&name](QLatin1String suffix) {
            const QFileInfo file(name + suffix);
            return file.exists() || file.isSymLink();
        };
        if (std::any_of(kKept.begin(), kKept.end(), taken) || taken(kIndex))
            continue;
        QStringList made;
        int error = 0;
        for (const QString &suffix : sources) {
            error = copyFile(path.real() + suffix, name + suffix);
            if (error != 0)
                break;
            made << name + suffix;
        }
        if (error == 0)
            error = syncFolder(QFileInfo(name).absolutePath());
        if (error == 0)
            return { name, QString() };
        // A part of a copy is no copy.
        for (const QString &file : made)
            QFile::remove(file);
        // A name taken meanwhile: the next one.
        if (error != EEXIST)
            return { QString(), systemError(error) };
    }
}

} // namespace tallyvane
