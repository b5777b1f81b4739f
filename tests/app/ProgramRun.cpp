/*
 * Starts the program under test in a QProcess with an environment that keeps it away from the real
 * home and the desktop, and lets a test wait until the program answers on its local socket. Both
 * constructors go through start(), which sets the environment and an optional child hook before
 * launching. The destructor kills a process that is still running and waits for it to end.
 */
#include "ProgramRun.h"

#include "domain/AppIdentity.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

namespace tallyvane::test {

QProcessEnvironment ProgramRun::environment(const QString &storePath, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALLYVANE_STORE_PATH"), storePath);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Settings and the default store of the child never touch the real home.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The runtime folder is for its owner alone, as the XDG base directory rules ask; mkpath does
    // nothing when the folder exists already.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No desktop services are needed to start; a missing bus is a silent no-op.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    // In an AddressSanitizer build, leak reports at the child's exit are turned off.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Passed on so that a `program` that runs the built one in turn can find it.
    environment.insert(QStringLiteral("TALLYVANE_EXECUTABLE"), QStringLiteral(TALLYVANE_EXECUTABLE));
    return environment;
}

ProgramRun::ProgramRun(const QString &storePath, const QString &home, const QString &program,
    const QStringList &arguments, const std::function<void()> &inChild)
{
    start(environment(storePath, home), program, arguments, inChild);
}

ProgramRun::ProgramRun(const QProcessEnvironment &environment)
{
    start(environment, QString(), {}, {});
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool ProgramRun::waitUntilServing(const QString &socketFolder)
{
    // This wait comes before the deadline starts, so the whole call can take up to twice
    // kExitTimeoutMs, that is 60 s.
    if (!m_process.waitForStarted(kExitTimeoutMs))
        return false;
    const QDeadlineTimer deadline(kExitTimeoutMs);
    // Polls in 20 ms steps. When waitForFinished answers true the program has ended, which ends
    // the loop and makes the result false.
    while (!deadline.hasExpired() && !m_process.waitForFinished(20)) {
        const QStringList sockets
            = QDir(socketFolder)
                  .entryList({ QString::fromLatin1(AppIdentity::kId) + QStringLiteral("-*") }, QDir::System);
        for (const QString &name : sockets) {
            QLocalSocket socket;
            socket.connectToServer(QDir(socketFolder).filePath(name));
            // A connection proves a live server. The result is still true only while our own
            // process runs, so a copy that ended meanwhile does not pass.
            if (socket.waitForConnected(1000))
                return m_process.state() == QProcess::Running;
        }
    }
    return false;
}

void ProgramRun::start(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
    const std::function<void()> &inChild)
{
    m_process.setProcessEnvironment(environment);
    if (inChild)
        m_process.setChildProcessModifier(inChild);
    // An empty program means the built one.
    m_process.start(program.isEmpty() ? QStringLiteral(TALLYVANE_EXECUTABLE) : program, arguments);
}

} // namespace tallyvane::test
