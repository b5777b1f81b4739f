#include "domain/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

} // namespace

bool PrivateFiles::makeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makeFolder(parent))
        return false;
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), kFolderMode) != 0) {
        const int error = errno;
        if (error == EEXIST && QFileInfo(folder).isDir())
            return true;
        // What is there is no folder.
        errno = error == EEXIST ? ENOTDIR : error;
        return false;
    }
    // The umask may have taken bits the user needs; it never adds any.
    return ::chmod(name.constData(), kFolderMode) == 0;
}

bool PrivateFiles::makeFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0) {
        // A link found here is not the file: the program that opens the path next would make its target with the
        // mode it likes.
        struct stat found { };
        return errno == EEXIST && ::lstat(name.constData(), &found) == 0 && S_ISREG(found.st_mode);
    }
    const bool made = ::fchmod(fd, kFileMode) == 0;
    ::close(fd);
    return made;
}

std::optional<QString> PrivateFiles::whyUnwritable(const QString &folder)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return std::nullopt;
    const int error = errno;
    if (error != EACCES && error != EPERM && error != EROFS)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace tallyvane
