// The running copy's socket lives only in a folder that is the user's own, and answers only the user's launches.
#include "app/SocketFolder.h"
#include "LaunchFixture.h"
#include "app/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallyvane {
namespace {

using test::ProgramRun;

// A folder the program must not put its socket into.
struct UnsafeFolder {
    const char *name;
    mode_t mode;
    bool link; // to a closed folder of the user's own
    bool otherUser;
};

class SocketFolderTest : public test::LaunchFixture {
protected:
    // Makes `path` the folder `unsafe` describes, a link to `own` if it is one. `made` is false when it had to be
    // given to another user and could not: only root may do that.
    static void makeFolder(const UnsafeFolder &unsafe, const QString &own, const QString &path, bool &made)
    {
        const QByteArray file = QFile::encodeName(path);
        if (unsafe.link) {
            ASSERT_TRUE(QFile::link(own, path));
        } else {
            ASSERT_TRUE(QDir().mkpath(path));
            ASSERT_EQ(::chmod(file.constData(), unsafe.mode), 0);
        }
        made = !unsafe.otherUser || ::chown(file.constData(), kOtherUser, kOtherUser) == 0;
    }
};

// A runtime folder that is not the user's own is not used; the running copy's socket goes into a per-user folder
// in the temporary folder, made closed, and a later launch finds it there.
TEST_F(SocketFolderTest, ARuntimeFolderNotTheUsersOwnIsPassedOverForAPrivateOne)
{
    seedStore();
    const QString own = home.path() + QStringLiteral("/own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const UnsafeFolder cases[] = {
        { "open to everyone", 0777, false, false },
        { "open to the group", 0750, false, false },
        { "a link to a folder of the user's own", 0700, true, false },
        { "another user's", 0700, false, true },
    };
    QStringList skipped;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString loose = home.path() + QStringLiteral("/loose");
        const QString temporary = home.path() + QStringLiteral("/tmp");
        QDir(loose).removeRecursively();
        QFile::remove(loose);
        QDir(temporary).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(temporary));
        bool made = false;
        ASSERT_NO_FATAL_FAILURE(makeFolder(c, own, loose, made));
        if (!made) {
            skipped << c.name;
            continue;
        }
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), loose);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        const QString private_ = perUserFolder(temporary);

        ProgramRun first(environment);
        waitUntilServing(first, private_);
        EXPECT_TRUE(socketsIn(loose).isEmpty());
        EXPECT_TRUE(socketsIn(own).isEmpty());
        struct stat info { };
        ASSERT_EQ(::lstat(QFile::encodeName(private_).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());

        ProgramRun second(environment);
        expectHandedOver(second);
        EXPECT_EQ(first.process().state(), QProcess::Running);
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "giving a folder to another user needs root; not tried: " << skipped.join(", ").toStdString();
}

// Without a runtime folder, a per-user folder that someone else made first is never used: no socket goes there (the
// running copy then serves none, and a later launch says the store is in use).
TEST_F(SocketFolderTest, APerUserFolderSomeoneElseMadeFirstIsNotUsed)
{
    seedStore();
    const QString own = home.path() + QStringLiteral("/own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const QString temporary = home.path() + QStringLiteral("/tmp");
    const QString taken = perUserFolder(temporary);
    const UnsafeFolder cases[] = {
        { "open to everyone", 0777, false, false },
        { "a link to a folder of the user's own", 0700, true, false },
        { "another user's", 0700, false, true },
    };
    QStringList skipped;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(temporary).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(temporary));
        bool made = false;
        ASSERT_NO_FATAL_FAILURE(makeFolder(c, own, taken, made));
        if (!made) {
            skipped << c.name;
            continue;
        }
        QProcessEnvironment environment = this->environment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), temporary);

        ProgramRun first(environment);
        ASSERT_TRUE(first.process().waitForStarted(kExitTimeoutMs));
        ASSERT_TRUE(waitFor([this] { return lockHeld(); }));
        ProgramRun second(environment);
        ASSERT_TRUE(second.process().waitForFinished(kExitTimeoutMs));
        EXPECT_EQ(second.process().exitCode(), 1);
        EXPECT_EQ(printed(second).toStdString(),
            QStringLiteral("The store %1 is in use by another running Tallyvane.\n")
                .arg(SingleInstance::canonicalPath(storePath()))
                .toStdString());
        EXPECT_TRUE(socketsIn(taken).isEmpty());
        EXPECT_TRUE(socketsIn(own).isEmpty());
        struct stat info { };
        ASSERT_EQ(::lstat(QFile::encodeName(taken).constData(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), c.link);
        if (!c.link) {
            EXPECT_EQ(info.st_mode & 0777, c.mode);
        }
        EXPECT_EQ(first.process().state(), QProcess::Running) << first.process().readAllStandardError().constData();
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "giving a folder to another user needs root; not tried: " << skipped.join(", ").toStdString();
}

// Which folders count as the user's own.
TEST_F(SocketFolderTest, OnlyAClosedFolderOfTheUsersOwnCounts)
{
    const QString folder = home.path() + QStringLiteral("/folder");
    const QString link = home.path() + QStringLiteral("/link");
    const struct {
        const char *name;
        mode_t mode;
        bool otherUser;
        bool own;
    } cases[] = {
        { "closed", 0700, false, true },
        { "readable by others", 0755, false, false },
        { "writable by the group", 0770, false, false },
        { "enterable by others", 0701, false, false },
        { "another user's, closed", 0700, true, false },
    };
    QStringList skipped;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        if (c.otherUser && ::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser) != 0) {
            skipped << c.name;
            continue;
        }
        EXPECT_EQ(SocketFolder::isOwn(folder), c.own);
    }
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(SocketFolder::isOwn(link)) << "a link to a closed folder";
    EXPECT_FALSE(SocketFolder::isOwn(home.path() + QStringLiteral("/missing")));
    if (!skipped.isEmpty())
        GTEST_SKIP() << "giving a folder to another user needs root; not tried: " << skipped.join(", ").toStdString();
}

// In a child of this process: connects to the socket at `path` as another user, asks to be shown and says through
// its exit status what came back: 0 the connection closed unanswered, 1 an answer, 2 no connection, 3 nothing in
// time, 4 no change of user.
pid_t askAsAnotherUser(const QByteArray &path, uid_t otherUser)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Only system calls from here on: the child of a threaded process. The request is the other user's (its effective
    // user), while the file-system user stays root, so the folder closed to that user can still be entered.
    if (::syscall(SYS_setresuid, -1, otherUser, -1) != 0)
        ::_exit(4);
    ::syscall(SYS_setfsuid, 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof(address.sun_path) - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
        ::_exit(2);
    if (::write(fd, "show\n", 5) != 5)
        ::_exit(2);
    pollfd answer { fd, POLLIN, 0 };
    if (::poll(&answer, 1, 10000) <= 0)
        ::_exit(3);
    char buffer[16];
    ::_exit(::read(fd, buffer, sizeof(buffer)) > 0 ? 1 : 0);
}

// Another user who reaches the running copy's socket gets no answer, and the window is not shown for them; the
// user's own launch still is.
TEST_F(SocketFolderTest, TheRunningCopyAnswersOnlyItsOwnUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";
    ASSERT_TRUE(QDir().mkpath(runtime()));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    SingleInstance holder { StorePath(storePath()) };
    ASSERT_EQ(holder.claim(), SingleInstance::Claim::held);
    int shown = 0;
    holder.setShowHandler([&shown] {
        ++shown;
        return true;
    });
    ASSERT_EQ(socketsIn(runtime()).size(), 1);

    const pid_t child = askAsAnotherUser(QFile::encodeName(SingleInstance::serverName(storePath())), kOtherUser);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0 closed unanswered, 1 answered, 2 no connection, 3 no end, 4 no user";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);

    test::ProgramRun own(storePath(), home.path());
    const bool ended = waitFor([&own] { return own.process().state() == QProcess::NotRunning; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(own.process().exitCode(), 0) << own.process().readAllStandardError().constData();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace tallyvane
