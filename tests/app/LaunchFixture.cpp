/*
 * Helpers for tests that launch the real program: a first run that creates the store and is ended
 * with SIGTERM, a probe of the store's lock, file hashes, a polling wait that keeps the event loop
 * turning, and checks on the app's sockets and on what a launch prints.
 */
#include "LaunchFixture.h"

#include "app/SingleInstance.h"
#include "domain/AppIdentity.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tallyvane::test {

void LaunchFixture::seedStore()
{
    ProgramRun seed(storePath(), home.path());
    ASSERT_TRUE(seed.process().waitForStarted(kExitTimeoutMs));
    // Both the store file and the held lock must be seen, so the SIGTERM lands only after the run
    // has opened its store.
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(storePath()) && lockHeld(); }));
    ASSERT_EQ(::kill(pid_t(seed.process().processId()), SIGTERM), 0);
    ASSERT_TRUE(seed.process().waitForFinished(kExitTimeoutMs));
    ASSERT_EQ(seed.process().exitCode(), 0) << seed.process().readAllStandardError().constData();
}

bool LaunchFixture::lockHeld() const
{
    const int fd = ::open(QFile::encodeName(SingleInstance::lockPath(storePath())).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // Taking a shared lock fails while another process holds an exclusive one; when it succeeds,
    // closing the descriptor gives it back.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

QByteArray LaunchFixture::digest(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file hashes to an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

bool LaunchFixture::waitFor(const std::function<bool()> &condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

QStringList LaunchFixture::socketsIn(const QString &folder)
{
    // QDir::System is needed for sockets to be listed at all.
    return QDir(folder).entryList({ QString::fromLatin1(AppIdentity::kId) + QStringLiteral("-*") }, QDir::System);
}

void LaunchFixture::waitUntilServing(ProgramRun &run, const QString &folder)
{
    ASSERT_TRUE(run.waitUntilServing(folder)) << run.process().readAllStandardError().constData();
    ASSERT_EQ(socketsIn(folder).size(), 1);
}

void LaunchFixture::expectHandedOver(ProgramRun &run)
{
    if (run.process().state() != QProcess::NotRunning) {
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs));
    }
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_EQ(printed(run).toStdString(), "");
}

QString LaunchFixture::printed(ProgramRun &run)
{
    // Empty output splits to one empty line and joins back to an empty string, which
    // expectHandedOver asks for.
    QStringList lines = QString::fromLocal8Bit(run.process().readAllStandardError()).split(QLatin1Char('\n'));
    // Qt's own word on a runtime folder that is not the user's, which some tests give on purpose.
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("QStandardPaths: ")); });
    return lines.join(QLatin1Char('\n'));
}

QString LaunchFixture::perUserFolder(const QString &temporary)
{
    // For a temporary folder /tmp/x and effective user id 1000 this gives /tmp/x/ followed by the
    // app id, a dash and 1000.
    return temporary + QStringLiteral("/%1-%2").arg(QString::fromLatin1(AppIdentity::kId)).arg(::geteuid());
}

} // namespace tallyvane::test
