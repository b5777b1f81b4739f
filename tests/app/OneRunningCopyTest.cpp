// One running copy per store, with the real program as child processes: a store reached through links, many
// launches at once, and a lock file that is not the user's own.
#include "LaunchFixture.h"
#include "app/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <gtest/gtest.h>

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

using test::ProgramRun;

class OneRunningCopyTest : public test::LaunchFixture { };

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
    SingleInstance holder(storePath());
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
        { "another user's file, held by them",
            [&] {
                held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs)) << "runs without its lock";
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process().exitCode(), 1);
        EXPECT_EQ(QString::fromLocal8Bit(run.process().readAllStandardError()).toStdString(),
            QStringLiteral("The store %1 cannot be opened: its lock file %2 %3, so Tallyvane cannot tell whether "
                           "another copy is using the store.\n")
                .arg(SingleInstance::canonicalPath(storePath()), lock, QString::fromLatin1(c.why))
                .toStdString());
        EXPECT_EQ(digest(storePath()), before);
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        EXPECT_TRUE(socketsIn(runtime()).isEmpty());
        if (held >= 0)
            ::close(std::exchange(held, -1));
    }
    if (held >= 0)
        ::close(held);
    if (!skipped.isEmpty())
        GTEST_SKIP() << "giving a file to another user needs root; not tried: " << skipped.join(", ").toStdString();
}

} // namespace
} // namespace tallyvane
