#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace tallyvane::test {

// Runs the program with the store at `storePath` on the offscreen platform; killed, if still running, when it goes.
class ProgramRun {
public:
    static constexpr int kExitTimeoutMs = 30000;

    // What the program runs with: its store, a home of its own (settings, data, and a private runtime folder in
    // `home`/runtime), no session bus.
    static QProcessEnvironment environment(const QString &storePath, const QString &home);

    // Runs the program itself, or `program` with `arguments` (which runs it in turn) in the same environment.
    // `inChild` runs in the child before the program starts.
    explicit ProgramRun(const QString &storePath, const QString &home, const QString &program = QString(),
        const QStringList &arguments = {}, const std::function<void()> &inChild = {});
    // Runs the program itself in this environment.
    explicit ProgramRun(const QProcessEnvironment &environment);
    ~ProgramRun();

    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    QProcess &process() { return m_process; }

    // Waits until the program serves on its socket in `socketFolder`: the socket takes a connection, which one left
    // by a copy that ended does not. False when the program ended first, or after kExitTimeoutMs.
    bool waitUntilServing(const QString &socketFolder);

private:
    void start(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
        const std::function<void()> &inChild);

    QProcess m_process;
};

} // namespace tallyvane::test
