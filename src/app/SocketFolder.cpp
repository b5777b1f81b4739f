#include "app/SocketFolder.h"

#include "domain/AppIdentity.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane {

QString SocketFolder::find()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isOwn(runtime))
        return QDir::cleanPath(runtime);
    return ownFallback();
}

QString SocketFolder::ownFallback()
{
    const QString folder = QDir::tempPath() + QLatin1Char('/') + QString::fromLatin1(AppIdentity::kId)
        + QLatin1Char('-') + QString::number(::geteuid());
    // Made closed from the start; one that already exists is used only once it is found to be the user's own.
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    return isOwn(folder) ? folder : QString();
}

bool SocketFolder::isOwn(const QString &path)
{
    struct stat info { };
    // Not followed: a link in a shared folder can be turned to another folder at any time by whoever made it.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace tallyvane
