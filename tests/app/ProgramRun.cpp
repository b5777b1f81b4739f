#include "ProgramRun.h"

#include <QDir>
#include <QFile>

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
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No desktop services are needed to start; a missing bus is a silent no-op.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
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

void ProgramRun::start(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
    const std::function<void()> &inChild)
{
    m_process.setProcessEnvironment(environment);
    if (inChild)
        m_process.setChildProcessModifier(inChild);
    m_process.start(program.isEmpty() ? QStringLiteral(TALLYVANE_EXECUTABLE) : program, arguments);
}

} // namespace tallyvane::test
