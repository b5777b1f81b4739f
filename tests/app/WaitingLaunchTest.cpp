// A launch that waits for the running copy's answer: a signal ends it at once, and a running copy that ends without
// answering leaves the store to it.
#include "LaunchFixture.h"
#include "app/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tallyvane {
namespace {

using test::ProgramRun;

class WaitingLaunchTest : public test::LaunchFixture { };

// A stand-in for a running copy that holds the store and takes requests but does not answer them yet, as one in a
// long start-up or quit save does: it holds the lock and listens on the socket, in this process.
class SilentHolder {
public:
    explicit SilentHolder(const QString &storePath)
    {
        // Close-on-exec, or the launches this test starts would hold it too.
        m_lock = ::open(
            QFile::encodeName(SingleInstance::lockPath(storePath)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(m_lock, LOCK_EX | LOCK_NB), 0);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        EXPECT_TRUE(m_server.listen(SingleInstance::serverName(storePath))) << m_server.errorString().toStdString();
    }
    ~SilentHolder() { end(); }

    // Whether a launch's request came in.
    bool asked()
    {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            m_requests.emplace_back(socket);
        return !m_requests.empty();
    }
    // Ends as a process does: the lock and every connection go at once, unanswered.
    void end()
    {
        if (m_lock >= 0)
            ::close(std::exchange(m_lock, -1));
        m_requests.clear();
        m_server.close();
    }

private:
    int m_lock = -1;
    QLocalServer m_server;
    std::vector<std::unique_ptr<QLocalSocket>> m_requests;
};

// Ctrl+C or SIGTERM sent to a launch that waits for the running copy's answer ends it at once, by the signal, and
// the launch says nothing and leaves the store alone.
TEST_F(WaitingLaunchTest, ASignalEndsALaunchWaitingForTheRunningCopyAtOnce)
{
    seedStore();
    const QByteArray before = digest(storePath());
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    for (const int signalNumber : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signalNumber);
        SilentHolder holder(storePath());
        ProgramRun waiting(storePath(), home.path());
        ASSERT_TRUE(waitFor([&holder] { return holder.asked(); }));
        QTest::qWait(1000);
        ASSERT_EQ(waiting.process().state(), QProcess::Running);

        ASSERT_EQ(::kill(pid_t(waiting.process().processId()), signalNumber), 0);
        QElapsedTimer ending;
        ending.start();
        ASSERT_TRUE(waiting.process().waitForFinished(kExitTimeoutMs));
        EXPECT_LT(ending.elapsed(), 1000);
        EXPECT_EQ(waiting.process().exitStatus(), QProcess::CrashExit);
        // For a process ended by a signal, QProcess gives the signal's number as its exit code.
        EXPECT_EQ(waiting.process().exitCode(), signalNumber);
        EXPECT_EQ(waiting.process().readAllStandardError().toStdString(), "");
        EXPECT_EQ(digest(storePath()), before);
    }
}

// The running copy ends without answering (a quit save longer than a launch waits for the socket): the launch that
// waited tries the lock again and opens the store once it is free.
TEST_F(WaitingLaunchTest, ALaunchWhileTheRunningCopyEndsUnansweredOpensTheStoreOnceItIsFree)
{
    seedStore();
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    SilentHolder holder(storePath());
    ProgramRun next(storePath(), home.path());
    ASSERT_TRUE(waitFor([&holder] { return holder.asked(); }));
    QTest::qWait(SingleInstance::kConnectWaitMs + 1000);
    ASSERT_EQ(next.process().state(), QProcess::Running);
    holder.end();

    // It holds the store now and answers the launch after it.
    ASSERT_TRUE(waitFor([this] { return lockHeld(); })) << next.process().readAllStandardError().constData();
    waitUntilServing(next, runtime());
    ProgramRun third(storePath(), home.path());
    expectHandedOver(third);
    EXPECT_EQ(next.process().state(), QProcess::Running);
    EXPECT_EQ(next.process().readAllStandardError().toStdString(), "");
}

} // namespace
} // namespace tallyvane
