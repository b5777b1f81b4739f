/*
 * Lets tests that run as root check and run things as a fixed ordinary user. Each check forks a
 * child, drops that child to the user and tries access(); the parent reads the answer from the
 * child's exit status. programForOrdinaryUser uses these checks to pick the built program, or to
 * hand a copy of it to that user.
 */
#include "OrdinaryUser.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallyvane::test {

void becomeOrdinaryUser()
{
    if (::geteuid() != 0)
        return;
    // Groups first, then the group id, then the user id: once the user id is dropped, the process
    // can no longer change its groups or its group id.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0)
        ::_exit(3);
}

bool reachableByOrdinaryUser(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        becomeOrdinaryUser();
        ::_exit(::access(file.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal, or with status 3 because dropping to the user failed, counts as
    // not reachable.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString unreachableByOrdinaryUser(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!reachableByOrdinaryUser(path))
            return path;
    }
    return {};
}

QString programForOrdinaryUser(const QTemporaryDir &copy)
{
    const QString built = QStringLiteral(TALLYVANE_EXECUTABLE);
    // When not running as root, or when the user already reaches the built program, that program
    // is used as is.
    if (::geteuid() != 0 || reachableByOrdinaryUser(built))
        return built;
    const QString program = copy.filePath(QFileInfo(built).fileName());
    const QByteArray folder = QFile::encodeName(copy.path());
    const QByteArray file = QFile::encodeName(program);
    // The folder is given to the user as well, because a root-owned temporary folder would keep
    // the user from entering it to run the copy.
    if (!copy.isValid() || !QFile::copy(built, program) || ::chown(file.constData(), kOrdinaryUser, kOrdinaryUser) != 0
        || ::chmod(file.constData(), 0500) != 0 || ::chown(folder.constData(), kOrdinaryUser, kOrdinaryUser) != 0
        || ::chmod(folder.constData(), 0700) != 0)
        return {};
    // The copy counts only if the user can in fact reach it once it is in place.
    return reachableByOrdinaryUser(program) ? program : QString();
}

} // namespace tallyvane::test
