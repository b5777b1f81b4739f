// One running copy per store, with the real program as child processes: a store reached through links, many
// launches at once, and a lock file that is not the user's own.
#include "LaunchFixture.h"
#include "OrdinaryUser.h"
#include "app/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tallyvane {
namespace {

using test::becomeOrdinaryUser;
using test::kOrdinaryUser;
using test::ProgramRun;

class OneRunningCopyTest : public test::LaunchFixture {
protected:
    // The program as the ordinary user runs it on the test's folders (a copy of it when the build tree is closed to
    // that user); empty, with `why` set, when it cannot.
    QString programForOrdinaryUser(QString *why)
    {
        if (::geteuid() != 0)
            return QStringLiteral(TALLYVANE_EXECUTABLE);
        // The folders the test's own folders (handed to the ordinary user) sit in.
        const QString closed = test::unreachableByOrdinaryUser(
            { QFileInfo(directory.path()).absolutePath(), QFileInfo(home.path()).absolutePath() });
        const QString program = closed.isEmpty() ? test::programForOrdinaryUser(m_programCopy) : QString();
        if (program.isEmpty()) {
            *why = QStringLiteral("user %1 cannot reach %2 (a folder on its way is closed to it)")
                       .arg(kOrdinaryUser)
                       .arg(closed.isEmpty() ? QStringLiteral("the program, nor a copy of it") : closed);
        }
        return program;
    }

    // The program ended refusing the store for its lock file `lock`, which `problem`; nothing serves a later launch.
    void expectRefusedByItsLock(ProgramRun &run, const QString &lock, const QString &problem)
    {
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs)) << "runs without its lock";
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process().exitCode(), 1);
        EXPECT_EQ(printed(run).toStdString(),
            QStringLiteral("The store %1 cannot be opened: its lock file %2 %3, so Tallyvane cannot tell whether "
                           "another copy is using the store.\n")
                .arg(SingleInstance::canonicalPath(storePath()), lock, problem)
                .toStdString());
        EXPECT_TRUE(socketsIn(runtime()).isEmpty());
    }

    // The program ended refusing the store for its folder, which cannot be written for `reason`; the store and its
    // folder are as they were, and nothing serves a later launch.
    void expectRefusedByItsFolder(
        ProgramRun &run, const QString &folder, const QString &reason, const QByteArray &before)
    {
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs));
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process().exitCode(), 1);
        EXPECT_EQ(printed(run).toStdString(),
            QStringLiteral("The store %1 cannot be opened: its folder %2 cannot be written (%3), so Tallyvane cannot "
                           "keep its lock file there.\n")
                .arg(SingleInstance::canonicalPath(storePath()), folder, reason)
                .toStdString());
        EXPECT_EQ(digest(storePath()), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("tracker.store") });
        EXPECT_TRUE(socketsIn(runtime()).isEmpty());
    }

    // Ends the running program as a logout would; it ends cleanly.
    static void endBySignal(ProgramRun &run)
    {
        ASSERT_EQ(run.process().state(), QProcess::Running);
        ASSERT_GT(run.process().processId(), 0);
        ASSERT_EQ(::kill(pid_t(run.process().processId()), SIGTERM), 0);
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs));
        EXPECT_EQ(run.process().exitCode(), 0) << printed(run).toStdString();
    }

    // Hands the store's files, and the program's home with its folders, to the ordinary user when the tests run as
    // root.
    void handToOrdinaryUser(const QStringList &paths) const
    {
        if (::geteuid() != 0)
            return;
        QStringList all = paths;
        all << home.path();
        for (const char *folder : { "/runtime", "/config", "/data" }) {
            ASSERT_TRUE(QDir().mkpath(home.path() + QLatin1String(folder)));
            all << home.path() + QLatin1String(folder);
        }
        for (const QString &path : all)
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryUser), 0)
                << path.toStdString();
    }

    // Where the program is copied to for the ordinary user when the build tree is closed to it.
    QTemporaryDir m_programCopy;
};

// While a link's target does not exist yet the first copy creates it; a later launch, which finds the target, must
// still find that copy's lock and socket.
TEST_F(OneRunningCopyTest, TwoLaunchesOnALinkToAStoreNotMadeYetRunOneCopy)
{
    const QString folder = QFileInfo(directory.path()).canonicalFilePath();
    const struct {
        const char *name;
        // The links to make, each beside the store's path, and the target the last one leads to.
        std::vector<std::pair<QString, QString>> links;
        QString target;
    } cases[] = {
        { "a link beside its target", { { QStringLiteral("tracker.store"), QStringLiteral("real.store") } },
            folder + QStringLiteral("/real.store") },
        { "a chain of links into a folder not made yet",
            { { QStringLiteral("tracker.store"), QStringLiteral("hop") },
                { QStringLiteral("hop"), folder + QStringLiteral("/later/../later/real.store") } },
            folder + QStringLiteral("/later/real.store") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir(runtime()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto &[link, target] : c.links)
            ASSERT_TRUE(QFile::link(target, QDir(folder).filePath(link)));
        EXPECT_EQ(SingleInstance::canonicalPath(storePath()).toStdString(), c.target.toStdString());

        ProgramRun first(storePath(), home.path());
        waitUntilServing(first, runtime());
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(c.target); }));
        EXPECT_TRUE(QFileInfo::exists(c.target + QStringLiteral(".lock")));

        ProgramRun second(storePath(), home.path());
        expectHandedOver(second);
        EXPECT_EQ(socketsIn(runtime()).size(), 1);
        EXPECT_EQ(first.process().state(), QProcess::Running) << first.process().readAllStandardError().constData();
    }
}

// Ten launches at once on one store: one runs, the others hand over to it.
TEST_F(OneRunningCopyTest, TenLaunchesAtOnceGiveOneCopy)
{
    seedStore();
    std::vector<std::unique_ptr<ProgramRun>> launches;
    for (int index = 0; index < 10; ++index)
        launches.push_back(std::make_unique<ProgramRun>(storePath(), home.path()));
    const auto ended = [&launches] {
        int count = 0;
        for (const auto &launch : launches)
            count += launch->process().state() == QProcess::NotRunning ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(waitFor([&] { return ended() == 9; }, 4 * kExitTimeoutMs)) << ended() << " ended";
    EXPECT_FALSE(waitFor([&] { return ended() == 10; }, 1000));
    for (const auto &launch : launches) {
        if (launch->process().state() == QProcess::NotRunning)
            expectHandedOver(*launch);
    }
    EXPECT_EQ(socketsIn(runtime()).size(), 1);
}

// What a launch's request gets back from the copy that holds the store: "shown" when a window was shown, and the
// connection closed unanswered when none was, so the launch never ends on a promise of a window that is not there.
TEST_F(OneRunningCopyTest, TheRunningCopySaysShownOnlyWhenAWindowWasShown)
{
    ASSERT_TRUE(QDir().mkpath(runtime()));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    SingleInstance holder { StorePath(storePath()) };
    ASSERT_EQ(holder.claim(), SingleInstance::Claim::held);
    bool windowShown = false;
    int asked = 0;
    holder.setShowHandler([&] {
        ++asked;
        return windowShown;
    });
    for (const bool shown : { false, true }) {
        SCOPED_TRACE(shown);
        windowShown = shown;
        // Asked from another thread, as a launch would ask: this one serves the request.
        auto answer = std::async(std::launch::async, [name = SingleInstance::serverName(storePath())] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(kExitTimeoutMs))
                return QByteArray("no connection");
            socket.write("show\n");
            QByteArray read;
            while (socket.waitForReadyRead(kExitTimeoutMs))
                read += socket.readAll();
            read += socket.readAll();
            return read;
        });
        ASSERT_TRUE(
            waitFor([&answer] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(answer.get(), shown ? QByteArray("shown\n") : QByteArray());
    }
    EXPECT_EQ(asked, 2);
}

// A lock file that is not the user's own: the launch refuses, naming the file and why, and never opens the store.
TEST_F(OneRunningCopyTest, ALockFileNotTheUsersOwnIsRefusedByName)
{
    seedStore();
    const QByteArray before = digest(storePath());
    const QString lock = SingleInstance::lockPath(storePath());
    const QString elsewhere = directory.filePath(QStringLiteral("elsewhere"));
    // What the other user holds.
    int held = -1;
    const struct {
        const char *name;
        std::function<bool()> arrange;
        const char *why;
    } cases[] = {
        { "a symbolic link", [&] { return QFile::link(elsewhere, lock); }, "is a symbolic link" },
        { "a folder", [&] { return QDir().mkpath(lock); }, "could not be opened (Is a directory)" },
        // Only in a folder others may write could another user have put it there.
        { "another user's file, held by them, in a folder its group may write",
            [&] {
                held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (::chmod(QFile::encodeName(directory.path()).constData(), 0775) != 0)
                    return false;
                return held >= 0 && ::fchown(held, kOtherUser, kOtherUser) == 0 && ::flock(held, LOCK_EX) == 0;
            },
            "belongs to another user" },
        // The kernel refuses to open another user's link in a shared folder (sticky and open to all) at all.
        { "another user's link in a shared folder",
            [&] {
                return ::chmod(QFile::encodeName(directory.path()).constData(), 01777) == 0
                    && QFile::link(elsewhere, lock)
                    && ::lchown(QFile::encodeName(lock).constData(), kOtherUser, kOtherUser) == 0;
            },
            "is a symbolic link" },
    };
    QStringList skipped;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(lock).removeRecursively();
        QFile::remove(lock);
        const bool arranged = c.arrange();
        if (!arranged) {
            skipped << c.name;
            continue;
        }
        ProgramRun run(storePath(), home.path());
        ASSERT_NO_FATAL_FAILURE(expectRefusedByItsLock(run, lock, QString::fromLatin1(c.why)));
        EXPECT_EQ(digest(storePath()), before);
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        if (held >= 0)
            ::close(std::exchange(held, -1));
    }
    if (held >= 0)
        ::close(held);
    if (!skipped.isEmpty())
        GTEST_SKIP() << "giving a file to another user needs root; not tried: " << skipped.join(", ").toStdString();
}

// A lock file that shows another owner is refused only where another user could have put it, in a folder that group
// or others may write. In a folder only its owner may write (the user's own lock file on NFS with root squashed, or on
// sshfs without its ids mapped, shows another owner) it is locked as any other, and removed by the copy that held it.
TEST_F(OneRunningCopyTest, ALockFileShowingAnotherOwnerIsRefusedOnlyInAFolderOthersMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    seedStore();
    const QByteArray before = digest(storePath());
    const QString lock = SingleInstance::lockPath(storePath());
    const QByteArray folder = QFile::encodeName(directory.path());
    const struct {
        mode_t folderMode;
        bool refused;
    } cases[] = { { 0777, true }, { 0775, true }, { 0757, true }, { 0700, false }, { 0755, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::number(c.folderMode, 8).toStdString());
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchown(fd, kOtherUser, kOtherUser), 0);
        ::close(fd);

        ProgramRun run(storePath(), home.path());
        if (c.refused) {
            ASSERT_NO_FATAL_FAILURE(expectRefusedByItsLock(run, lock, QStringLiteral("belongs to another user")));
            ASSERT_TRUE(QFile::remove(lock));
        } else {
            ASSERT_NO_FATAL_FAILURE(waitUntilServing(run, runtime()));
            EXPECT_TRUE(lockHeld());
            ASSERT_NO_FATAL_FAILURE(endBySignal(run));
            EXPECT_FALSE(QFileInfo::exists(lock));
        }
        EXPECT_EQ(digest(storePath()), before);
    }
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
}

// A lock file the user cannot open in a folder only they may write: the refusal names the file and the system's
// reason, whoever the file shows as its owner.
TEST_F(OneRunningCopyTest, ALockFileThatCannotBeOpenedInTheUsersOwnFolderIsRefusedWithTheSystemsReason)
{
    QString why;
    const QString program = programForOrdinaryUser(&why);
    if (program.isEmpty())
        GTEST_SKIP() << why.toStdString();
    seedStore();
    const QString lock = SingleInstance::lockPath(storePath());
    // Made by this user: as root, one the ordinary user may not open; else one its owner may only read.
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0400), 0);
    }
    ASSERT_NO_FATAL_FAILURE(handToOrdinaryUser({ directory.path(), storePath() }));

    ProgramRun run(storePath(), home.path(), program, {}, becomeOrdinaryUser);
    ASSERT_NO_FATAL_FAILURE(
        expectRefusedByItsLock(run, lock, QStringLiteral("could not be opened (Permission denied)")));
}

// A store in a folder that cannot be written is refused by its folder: no lock file can be made beside it, and SQLite
// could not make its log there either. Tried as an ordinary user, to whom the folder's mode applies.
TEST_F(OneRunningCopyTest, AStoreInAFolderThatCannotBeWrittenIsRefusedByItsFolderAndLeftAsItIs)
{
    QString why;
    const QString program = programForOrdinaryUser(&why);
    if (program.isEmpty())
        GTEST_SKIP() << why.toStdString();
    seedStore();
    ASSERT_NO_FATAL_FAILURE(handToOrdinaryUser({ directory.path(), storePath() }));
    const QByteArray before = digest(storePath());
    const QString folder = QFileInfo(directory.path()).canonicalFilePath();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    {
        ProgramRun run(storePath(), home.path(), program, {}, becomeOrdinaryUser);
        ASSERT_NO_FATAL_FAILURE(expectRefusedByItsFolder(run, folder, QStringLiteral("Permission denied"), before));
    }

    // The same user runs on it once the folder can be written: the folder was all that stood in the way.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    ProgramRun run(storePath(), home.path(), program, {}, becomeOrdinaryUser);
    ASSERT_NO_FATAL_FAILURE(waitUntilServing(run, runtime()));
    ASSERT_NO_FATAL_FAILURE(endBySignal(run));
}

// A read-only mount of the store's folder, which stops root as well: made in a mount namespace of the program's own.
TEST_F(OneRunningCopyTest, AStoreOnAReadOnlyMountIsRefusedByItsFolder)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare, which makes the mount namespace, is not installed";
    seedStore();
    const QString folder = QFileInfo(directory.path()).canonicalFilePath();
    // Mounts the folder read-only over itself, then runs the program given.
    const auto inReadOnlyMount = [&folder](const QString &program) {
        return QStringList { QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$2\""),
            QStringLiteral("sh"), folder, program };
    };
    QProcess probe;
    probe.start(unshare, inReadOnlyMount(QStringLiteral("true")));
    if (!probe.waitForFinished(kExitTimeoutMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "a read-only mount needs root and mount namespaces: "
                     << probe.readAllStandardError().trimmed().constData();
    const QByteArray before = digest(storePath());

    ProgramRun run(storePath(), home.path(), unshare, inReadOnlyMount(QStringLiteral(TALLYVANE_EXECUTABLE)));
    ASSERT_NO_FATAL_FAILURE(expectRefusedByItsFolder(run, folder, QStringLiteral("Read-only file system"), before));
}

} // namespace
} // namespace tallyvane
