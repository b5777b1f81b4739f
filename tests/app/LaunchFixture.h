#pragma once

#include "ProgramRun.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/types.h>

namespace tallyvane::test {

// Launches of the real program on one store, each with a home of its own in a temporary folder.
class LaunchFixture : public ::testing::Test {
protected:
    static constexpr int kExitTimeoutMs = ProgramRun::kExitTimeoutMs;
    // A user id that is not ours, for files and folders given to it (only root may do that).
    static constexpr uid_t kOtherUser = 65534;

    QString storePath() const { return directory.filePath(QStringLiteral("tracker.store")); }
    QString runtime() const { return home.path() + QStringLiteral("/runtime"); }
    QProcessEnvironment environment() const { return ProgramRun::environment(storePath(), home.path()); }

    // A store made by a first run of the program, which has ended.
    void seedStore();
    // Whether a process holds the store's lock.
    bool lockHeld() const;

    static QByteArray digest(const QString &path);
    // Waits up to `ms` for `condition`, turning the event loop meanwhile.
    static bool waitFor(const std::function<bool()> &condition, int ms = kExitTimeoutMs);
    // The app's sockets in `folder`.
    static QStringList socketsIn(const QString &folder);
    // Waits until the program serves on its socket in `folder` (a socket left by a copy that ended is not enough), and
    // that socket is the only one there.
    static void waitUntilServing(ProgramRun &run, const QString &folder);
    // The launch ends with status 0 and says nothing: the running copy showed its window.
    static void expectHandedOver(ProgramRun &run);
    // What the program printed on its error output, but for Qt's warnings about the runtime folder.
    static QString printed(ProgramRun &run);
    // The per-user socket folder in the temporary folder `temporary`.
    static QString perUserFolder(const QString &temporary);

    QTemporaryDir directory;
    QTemporaryDir home;
};

} // namespace tallyvane::test
