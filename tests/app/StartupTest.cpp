#include "OrdinaryUser.h"
#include "ProgramRun.h"
#include "app/SingleInstance.h"
#include "app/StoreSetup.h"
#include "domain/AppIdentity.h"

#include "store/AccountStore.h"
#include "support/DamagedStore.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallyvane {
namespace {

using test::becomeOrdinaryUser;
using test::kOrdinaryUser;
using test::programForOrdinaryUser;
using test::ProgramRun;

constexpr int kExitTimeoutMs = ProgramRun::kExitTimeoutMs;

// The first of these programs, with xvfb-run that every run in a virtual X server needs, that is not on the PATH;
// empty when all are.
QString missingTool(std::initializer_list<const char *> tools)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        return QStringLiteral("xvfb-run");
    for (const char *tool : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    return {};
}

// What a script run in a virtual X server printed, trimmed, and its errors.
struct VirtualXRun {
    bool finished = false;
    QString printed;
    QByteArray errors;
};

// Runs `script` with sh in a virtual X server of 1280x800 with the program's store at `storePath`, to its end.
VirtualXRun runInVirtualX(const QString &storePath, const QString &home, const QString &script)
{
    // Tests run side by side, and two servers that look for a free display from the same number at once can both
    // take it: each test process starts looking from a number of its own.
    const QString firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 20000);
    ProgramRun run(storePath, home, QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
        { QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay, QStringLiteral("-s"),
            QStringLiteral("-screen 0 1280x800x24"), QStringLiteral("sh"), QStringLiteral("-c"), script });
    VirtualXRun result;
    result.finished = run.process().waitForFinished(4 * kExitTimeoutMs);
    result.printed = QString::fromLocal8Bit(run.process().readAllStandardOutput()).trimmed();
    result.errors = run.process().readAllStandardError();
    return result;
}

// The start of a script that runs in a virtual X server with openbox: starts it (its process in the shell variable
// `manager`) and waits until it manages the screen, which it shows by naming its check window on the root window, so
// it frames and places the program's windows from the first.
const QString kStartWindowManager = QStringLiteral(
    "openbox >/dev/null 2>&1 & manager=$!\n"
    "for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && break; sleep 0.1; done\n");
// The last line of such a script: ends the window manager.
const QString kStopWindowManager = QStringLiteral("kill $manager 2>/dev/null\n");

// The end of a script: waits for the program whose process is in the shell variable `process` to end and prints its
// exit status ("status 0"); one that is still running 20 seconds later is killed.
QString awaitedEnd(const char *process)
{
    return QStringLiteral("(sleep 20; kill -KILL $%1) 2>/dev/null & watchdog=$!\n"
                          "wait $%1\n"
                          "echo \"status $?\"\n"
                          "kill $watchdog 2>/dev/null\n")
        .arg(QLatin1String(process));
}

// True once the process catches this signal rather than taking its default action.
bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

// A store of `count` accounts on the sample-data connection, none refreshed yet.
void seedSampleAccounts(const QString &path, int count)
{
    const std::unique_ptr<AccountStore> store = AccountStore::open(path);
    ASSERT_NE(store, nullptr);
    for (int index = 0; index < count; ++index) {
        ProviderAccount::Parameters parameters;
        parameters.label = QStringLiteral("Sample %1").arg(index);
        parameters.connectionMode = ConnectionMode::mock;
        parameters.createdAt = 100.0 + index;
        store->insert(ProviderAccount::create(parameters));
    }
    ASSERT_TRUE(store->save());
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class StartupTest : public ::testing::Test {
protected:
    // What the program must print for a store at `path`, word for word.
    static QString expectedFailure(const QString &path)
    {
        QString message;
        const std::unique_ptr<AccountStore> store = StoreSetup::create(StorePath(path), &message);
        EXPECT_EQ(store, nullptr);
        return message;
    }

    // The program must end at once with the message and a failure code, and leave the path as it was.
    void expectRefused(const QString &storePath)
    {
        const QString message = expectedFailure(storePath);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Unable to create the local tracker store: ")));
        EXPECT_GT(message.size(), StoreSetup::kFailurePrefix.size());

        ProgramRun run(storePath, home.path());
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs));
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_NE(run.process().exitCode(), 0);
        // The message is all the program says.
        EXPECT_EQ(QString::fromLocal8Bit(run.process().readAllStandardError()).toStdString(),
            QString(message + QLatin1Char('\n')).toStdString());
    }

    // The running copy's socket, in the runtime folder the program is given.
    QStringList sockets() const
    {
        return QDir(runtime()).entryList(
            { QString::fromLatin1(AppIdentity::kId) + QStringLiteral("-*") }, QDir::System);
    }

    // Waits until the program serves on its socket (one left by a copy that was killed is not enough).
    void waitUntilServing(ProgramRun &run)
    {
        ASSERT_TRUE(run.waitUntilServing(runtime())) << run.process().readAllStandardError().constData();
        ASSERT_EQ(sockets().size(), 1);
    }

    QString runtime() const { return home.path() + QStringLiteral("/runtime"); }

    QTemporaryDir directory;
    QTemporaryDir home;
};

// Hands the folders to the ordinary user when the test runs as root, so the program can run as that user.
void handToOrdinaryUser(const QStringList &folders)
{
    if (::geteuid() != 0)
        return;
    for (const QString &folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOrdinaryUser, kOrdinaryUser), 0);
    }
}

// Whether another process of the same user may read the memory-backed files of process `pid`: refused for a
// process that is not dumpable.
bool readableByTheSameUser(qint64 pid)
{
    const QByteArray environ = QStringLiteral("/proc/%1/environ").arg(pid).toLocal8Bit();
    const pid_t child = ::fork();
    if (child == 0) {
        becomeOrdinaryUser();
        const int fd = ::open(environ.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            ::_exit(errno == EACCES || errno == EPERM ? 1 : 2);
        char byte = 0;
        ::_exit(::read(fd, &byte, 1) >= 0 ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A crash of the running program leaves no core file with the keys it read, and no other process of the user reads
// its memory.
TEST_F(StartupTest, TheRunningProgramIsNotDumpable)
{
    // Removed, copy and all, when the test ends.
    const QTemporaryDir copy;
    const QString program = programForOrdinaryUser(copy);
    if (program.isEmpty()) {
        GTEST_SKIP() << "the ordinary user (uid " << kOrdinaryUser
                     << ") can reach neither the program nor a copy of it in " << QDir::tempPath().toStdString();
    }
    handToOrdinaryUser({ directory.path(), home.path(), home.path() + QStringLiteral("/runtime"),
        home.path() + QStringLiteral("/config"), home.path() + QStringLiteral("/data") });
    ProgramRun run(directory.filePath(QStringLiteral("accounts.store")), home.path(), program, {}, becomeOrdinaryUser);
    waitUntilServing(run);
    QProcess other;
    other.setChildProcessModifier(becomeOrdinaryUser);
    other.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_TRUE(readableByTheSameUser(other.processId())) << "a dumpable process of the user can be read";
    EXPECT_FALSE(readableByTheSameUser(run.process().processId()));
    other.kill();
    other.waitForFinished();
}

TEST_F(StartupTest, DirectoryAsStorePathEndsTheProgramWithTheMessage)
{
    const QString path = directory.filePath(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(path));
    expectRefused(path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(path).isEmpty());
}

TEST_F(StartupTest, FileThatIsNotAStoreIsRefusedAndLeftUntouched)
{
    const QString path = directory.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are my notes, not a database.\n");
    }
    const QByteArray before = digest(path);
    const QDateTime modified = QFileInfo(path).lastModified();

    expectRefused(path);

    EXPECT_EQ(digest(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    // SQLite leaves no journal or WAL beside a file it was never allowed to open.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList { QStringLiteral("notes.txt") });
}

TEST_F(StartupTest, UsableStorePathStartsTheProgramWithThatStore)
{
    const QString path = directory.filePath(QStringLiteral("nested/tracker.store"));
    ProgramRun run(path, home.path());
    ASSERT_TRUE(run.process().waitForStarted(kExitTimeoutMs));
    // The store is made before any window; on a busy machine that can take longer than the wait below.
    const QDeadlineTimer deadline(kExitTimeoutMs);
    while (!QFileInfo(path).isFile() && !deadline.hasExpired() && !run.process().waitForFinished(100)) { }
    // Still running after start-up: the store opened and the window is up.
    EXPECT_FALSE(run.process().waitForFinished(3000)) << run.process().readAllStandardError().constData();
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(
        QDir(home.path() + QStringLiteral("/data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // The store the program created is one this build opens again.
    QString error;
    EXPECT_NE(AccountStore::open(path, &error), nullptr) << error.toStdString();
}

TEST_F(StartupTest, UnreadableRowsAreNamedAndTheProgramStartsWithTheOthers)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    QString expected;
    {
        const std::unique_ptr<AccountStore> store = AccountStore::open(path);
        ASSERT_NE(store, nullptr);
        for (const char *label : { "readable", "unreadable" }) {
            ProviderAccount::Parameters parameters;
            parameters.label = QString::fromLatin1(label);
            store->insert(ProviderAccount::create(parameters));
        }
        ASSERT_TRUE(store->save());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("UPDATE ProviderAccount SET id = 'x' WHERE label = 'unreadable'"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    {
        const std::unique_ptr<AccountStore> store = AccountStore::open(path);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->accounts().size(), 1u);
        expected = StoreSetup::unreadableMessage(*store);
        EXPECT_TRUE(expected.startsWith(StoreSetup::kUnreadablePrefix + QStringLiteral("Row 2 ")));
    }

    ProgramRun run(path, home.path());
    run.process().setReadChannel(QProcess::StandardError);
    QByteArray printed;
    while (!printed.contains('\n') && run.process().waitForReadyRead(kExitTimeoutMs))
        printed += run.process().readAllStandardError();
    EXPECT_EQ(QString::fromLocal8Bit(printed.left(printed.indexOf('\n'))).toStdString(), expected.toStdString());
    // Still running: the window is up with the account it could read.
    EXPECT_FALSE(run.process().waitForFinished(2000)) << run.process().readAllStandardError().constData();
    run.process().kill();
    run.process().waitForFinished();

    const std::unique_ptr<AccountStore> reopened = AccountStore::open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(StoreSetup::unreadableMessage(*reopened), expected);
}

TEST_F(StartupTest, TerminationSignalsEndTheProgramThroughItsQuitPath)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 2);
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signalNumber);
        ProgramRun run(path, home.path());
        ASSERT_TRUE(run.process().waitForStarted(kExitTimeoutMs));
        QElapsedTimer waited;
        waited.start();
        while (!catches(run.process().processId(), signalNumber) && waited.elapsed() < kExitTimeoutMs)
            QThread::msleep(20);
        ASSERT_TRUE(catches(run.process().processId(), signalNumber));
        ASSERT_EQ(::kill(pid_t(run.process().processId()), signalNumber), 0);
        ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs));
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process().exitCode(), 0) << run.process().readAllStandardError().constData();
    }
}

// A signal that comes before the event loop runs: here one already pending when the program starts, delivered as
// soon as the program takes the signals over. It ends the program through the quit path, with status 0.
TEST_F(StartupTest, ASignalBeforeTheEventLoopRunsEndsTheProgramWithStatusZero)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 2);
    ProgramRun run(path, home.path(), QString(), {}, [] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        ::raise(SIGTERM);
    });
    ASSERT_TRUE(run.process().waitForStarted(kExitTimeoutMs));
    ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs)) << "still running";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0) << run.process().readAllStandardError().constData();
}

// A signal that comes as the running copy's socket appears, before anything else of the program is set up: the
// program is held there by a preloaded library until the signal was sent. It holds the store
// by then, so the signal ends it through its quit path, and its socket and lock go with it.
TEST_F(StartupTest, ASignalAsTheSocketAppearsEndsTheProgramThroughItsQuitPath)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 1);
    const QTemporaryDir gate;
    QProcessEnvironment environment = ProgramRun::environment(path, home.path());
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALLYVANE_SOCKET_GATE));
    environment.insert(QStringLiteral("TALLYVANE_TEST_SOCKET_GATE"), gate.path());
    // AddressSanitizer wants its runtime first among the program's libraries; the gate only wraps rename().
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    ProgramRun run(environment);
    ASSERT_TRUE(run.process().waitForStarted(kExitTimeoutMs));
    const QDeadlineTimer deadline(kExitTimeoutMs);
    while (!QFileInfo::exists(gate.filePath(QStringLiteral("appeared"))) && !deadline.hasExpired()
        && !run.process().waitForFinished(10)) { }
    ASSERT_TRUE(QFileInfo::exists(gate.filePath(QStringLiteral("appeared"))))
        << run.process().readAllStandardError().constData();
    ASSERT_EQ(sockets().size(), 1);

    ASSERT_EQ(::kill(pid_t(run.process().processId()), SIGTERM), 0);
    QFile go(gate.filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    ASSERT_TRUE(run.process().waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0) << run.process().readAllStandardError().constData();
    EXPECT_TRUE(sockets().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::lockPath(path)));
}

// Ctrl+Q ends the app whatever sheet is up: the first-run wizard (a fresh store), the editor (Ctrl+N). Runs the
// program in a virtual X server.
TEST_F(StartupTest, CtrlQEndsTheProgramWithTheWizardOrTheEditorUp)
{
    if (const QString missing = missingTool({ "xdotool" }); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    const struct {
        const char *name;
        int accounts;
        QString openSheet;
        QString sheetTitle;
    } cases[] = {
        { "first-run wizard", 0, QString(), QStringLiteral("Welcome to Tallyvane") },
        { "editor", 1, QStringLiteral("xdotool key --clearmodifiers ctrl+n\n"), QStringLiteral("Add Account") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = directory.filePath(QString::fromLatin1(c.name) + QStringLiteral(".store"));
        if (c.accounts > 0)
            seedSampleAccounts(path, c.accounts);
        const QString script
            = QStringLiteral(
                  "QT_QPA_PLATFORM=xcb \"$TALLYVANE_EXECUTABLE\" & program=$!\n"
                  "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tallyvane$' | head -n 1)\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "%1"
                  "sheet=$(timeout 60 xdotool search --sync --onlyvisible --name '^%2$' | head -n 1)\n"
                  "xdotool windowfocus --sync \"$sheet\"\n"
                  "sleep 0.5\n"
                  "xdotool key --clearmodifiers ctrl+q\n")
                  .arg(c.openSheet, c.sheetTitle)
            + awaitedEnd("program");
        const VirtualXRun run = runInVirtualX(path, home.path(), script);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.printed, QStringLiteral("status 0")) << run.errors.constData();
    }
}

// The window manager's close button on the main window while the first-run wizard (a fresh store) is up ends the
// program. Runs it in a virtual X server with openbox, whose close button sits at the right end of the title bar.
TEST_F(StartupTest, TheCloseButtonUnderTheFirstRunWizardEndsTheProgram)
{
    if (const QString missing = missingTool({ "xdotool", "openbox", "xwininfo", "xprop" }); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    const QString path = directory.filePath(QStringLiteral("fresh.store"));
    // The window is framed once openbox has set its frame's extents, which give the title bar's height.
    const QString script = kStartWindowManager
        + QStringLiteral(
            "QT_QPA_PLATFORM=xcb \"$TALLYVANE_EXECUTABLE\" & program=$!\n"
            "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tallyvane$' | head -n 1)\n"
            "timeout 60 xdotool search --sync --onlyvisible --name '^Welcome to Tallyvane$' >/dev/null\n"
            "for i in $(seq 100); do xprop -id \"$window\" _NET_FRAME_EXTENTS | grep -q '=' && break; sleep 0.1; "
            "done\n"
            "x=$(xwininfo -id \"$window\" | awk '/Absolute upper-left X/ {print $4}')\n"
            "y=$(xwininfo -id \"$window\" | awk '/Absolute upper-left Y/ {print $4}')\n"
            "width=$(xwininfo -id \"$window\" | awk '/Width/ {print $2}')\n"
            "title=$(xprop -id \"$window\" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')\n"
            "xdotool mousemove $((x + width - 10)) $((y - title / 2)) click 1\n")
        + awaitedEnd("program") + kStopWindowManager;
    const VirtualXRun run = runInVirtualX(path, home.path(), script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.printed, QStringLiteral("status 0")) << run.errors.constData();
}

// A session's logout while the app refreshes: it ends through the quit path with status 0 and leaves every account
// whole. Runs the program in a virtual X server, where Ctrl+R starts a refresh of every account; the signal comes
// with the second refresh, once the first one's outcomes are saved.
TEST_F(StartupTest, ASignalDuringARefreshWaveSavesTheOutcomesInAndEndsCleanly)
{
    if (const QString missing = missingTool({ "xdotool" }); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    constexpr int kAccounts = 200;
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, kAccounts);

    const QString script
        = QStringLiteral("QT_QPA_PLATFORM=xcb \"$TALLYVANE_EXECUTABLE\" & program=$!\n"
                         "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tallyvane$' | head -n 1)\n"
                         "xdotool windowfocus --sync \"$window\"\n"
                         "xdotool key --clearmodifiers ctrl+r\n"
                         "for i in $(seq 600); do [ -s \"$TALLYVANE_STORE_PATH-wal\" ] && break; sleep 0.1; done\n"
                         "xdotool key --clearmodifiers ctrl+r\n"
                         "kill -TERM $program\n"
                         "wait $program\n"
                         "echo \"status $?\"\n");
    const VirtualXRun run = runInVirtualX(path, home.path(), script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.printed, QStringLiteral("status 0")) << run.errors.constData();

    const std::unique_ptr<AccountStore> store = AccountStore::open(path);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->accounts().size(), size_t(kAccounts));
    for (const auto &account : store->accounts()) {
        EXPECT_EQ(account->syncMessage(), QStringLiteral("Refresh completed"));
        EXPECT_TRUE(account->lastRefreshAt().has_value());
        const size_t entries = account->snapshotHistory().size();
        EXPECT_TRUE(entries == 1 || entries == 2) << entries;
    }
}

TEST_F(StartupTest, ASecondLaunchOnAHeldStoreHandsOverToTheRunningCopyAndEnds)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 2);
    ProgramRun first(path, home.path());
    waitUntilServing(first);

    ProgramRun second(path, home.path());
    ASSERT_TRUE(second.process().waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(second.process().readAllStandardError().toStdString(), "");
    // The running copy goes on, and still answers the next launch.
    EXPECT_FALSE(first.process().waitForFinished(1000)) << first.process().readAllStandardError().constData();
    ProgramRun third(path, home.path());
    ASSERT_TRUE(third.process().waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(third.process().exitCode(), 0) << third.process().readAllStandardError().constData();
}

// The copy holding the store here is this test, so what a later launch asks of it can be seen.
TEST_F(StartupTest, ASecondLaunchAsksTheRunningCopyToShowItsWindowAndLeavesTheStoreAlone)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    const QString runtime = home.path() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The user's own: no one else may enter it.
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const test::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    {
        SingleInstance holder { StorePath(path) };
        ASSERT_EQ(holder.claim(), SingleInstance::Claim::held);
        int shown = 0;
        holder.setShowHandler([&shown] {
            ++shown;
            return true;
        });

        ProgramRun second(path, home.path());
        const QDeadlineTimer deadline(kExitTimeoutMs);
        while (!second.process().waitForFinished(10) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_EQ(second.process().state(), QProcess::NotRunning);
        EXPECT_EQ(second.process().exitCode(), 0) << second.process().readAllStandardError().constData();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // The lock file goes with the copy that held it.
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::lockPath(path)));
    EXPECT_TRUE(sockets().isEmpty());
}

TEST_F(StartupTest, AStoreHeldByACopyThatDoesNotAnswerIsNamedAsInUse)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 1);
    const QByteArray before = digest(path);
    // Holds the lock as a running copy would, but serves no socket.
    const int fd = ::open(QFile::encodeName(SingleInstance::lockPath(path)).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    ProgramRun second(path, home.path());
    ASSERT_TRUE(second.process().waitForFinished(kExitTimeoutMs));
    ::close(fd);
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.process().exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(second.process().readAllStandardError()).toStdString(),
        QStringLiteral("The store %1 is in use by another running Tallyvane.\n")
            .arg(SingleInstance::canonicalPath(path))
            .toStdString());
    EXPECT_EQ(digest(path), before);
}

TEST_F(StartupTest, ALaunchAfterTheRunningCopyWasKilledOpensTheStore)
{
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 2);
    {
        ProgramRun killed(path, home.path());
        waitUntilServing(killed);
        ASSERT_EQ(::kill(pid_t(killed.process().processId()), SIGKILL), 0);
        ASSERT_TRUE(killed.process().waitForFinished(kExitTimeoutMs));
    }
    // Its socket is left behind, and its lock file.
    ASSERT_EQ(sockets().size(), 1);
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::lockPath(path)));

    ProgramRun next(path, home.path());
    EXPECT_FALSE(next.process().waitForFinished(3000)) << next.process().readAllStandardError().constData();
    waitUntilServing(next);
    // The stale socket was replaced by one that answers.
    ProgramRun third(path, home.path());
    ASSERT_TRUE(third.process().waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(third.process().exitCode(), 0) << third.process().readAllStandardError().constData();
    EXPECT_EQ(next.process().state(), QProcess::Running);
}

// In a virtual X server with a window manager: the running copy's window, minimised, comes back and is the active
// window once a second launch has ended.
TEST_F(StartupTest, ASecondLaunchBringsTheRunningCopysMinimisedWindowBackToTheFront)
{
    if (const QString missing = missingTool({ "xdotool", "openbox", "xprop" }); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    const QString path = directory.filePath(QStringLiteral("tracker.store"));
    seedSampleAccounts(path, 2);

    const QString script = kStartWindowManager
        + QStringLiteral(
            "QT_QPA_PLATFORM=xcb \"$TALLYVANE_EXECUTABLE\" & first=$!\n"
            "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tallyvane$' | head -n 1)\n"
            "xdotool windowminimize --sync \"$window\"\n"
            "xprop -id \"$window\" WM_STATE | grep -o 'window state: [A-Za-z]*'\n"
            "QT_QPA_PLATFORM=xcb timeout 60 \"$TALLYVANE_EXECUTABLE\"\n"
            "echo \"second launch $?\"\n"
            "for i in $(seq 300); do [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$window\" ] && break; sleep 0.1; "
            "done\n"
            "xprop -id \"$window\" WM_STATE | grep -o 'window state: [A-Za-z]*'\n"
            "[ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$window\" ] && echo 'the first window is active'\n"
            "kill $first\n"
            "wait $first\n")
        + kStopWindowManager;
    const VirtualXRun run = runInVirtualX(path, home.path(), script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.printed.toStdString(),
        "window state: Iconic\n"
        "second launch 0\n"
        "window state: Normal\n"
        "the first window is active")
        << run.errors.constData();
}

// With the first-run wizard up, a second launch brings the wizard to the front with its window, so the keys the user
// presses next reach it: Ctrl+Q there ends the program.
TEST_F(StartupTest, ASecondLaunchDuringTheFirstRunWizardBringsTheWizardToTheFront)
{
    if (const QString missing = missingTool({ "xdotool", "openbox", "xprop" }); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    const QString path = directory.filePath(QStringLiteral("fresh.store"));

    const QString script = kStartWindowManager
        + QStringLiteral(
            "QT_QPA_PLATFORM=xcb \"$TALLYVANE_EXECUTABLE\" & first=$!\n"
            "timeout 60 xdotool search --sync --onlyvisible --name '^Welcome to Tallyvane$' >/dev/null\n"
            "sleep 1\n"
            "QT_QPA_PLATFORM=xcb timeout 60 \"$TALLYVANE_EXECUTABLE\"\n"
            "echo \"second launch $?\"\n"
            "active() { xdotool getactivewindow getwindowname 2>/dev/null; }\n"
            "for i in $(seq 300); do [ \"$(active)\" = 'Welcome to Tallyvane' ] && break; sleep 0.1; done\n"
            "[ \"$(active)\" = 'Welcome to Tallyvane' ] && echo 'the wizard is active'\n"
            "xdotool key --clearmodifiers ctrl+q\n")
        + awaitedEnd("first") + kStopWindowManager;
    const VirtualXRun run = runInVirtualX(path, home.path(), script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.printed.toStdString(),
        "second launch 0\n"
        "the wizard is active\n"
        "status 0")
        << run.errors.constData();
}

// The refusal window, in a virtual X server with openbox: a store with an earlier damaged save offers to open its last
// intact save, which Tab and Return take (the window opens on Close); the program then keeps copies of both files
// beside the store and runs as usual, so a signal ends it through its quit path with status 0. Escape still closes it
// with status 1, and no other refusal offers the way through: Tab and Return close those.
TEST_F(StartupTest, ARefusalForDamageOffersToOpenTheLastIntactSaveAndNoOtherDoes)
{
    if (const QString missing = missingTool({ "xdotool", "openbox", "xprop" }); !missing.isEmpty())
        GTEST_SKIP() << "needs " << missing.toStdString();
    enum class Store { damaged, textFile, damagedWithALinkForItsLock };
    const struct {
        const char *name;
        Store store;
        const char *keys;
        bool opens;
    } cases[] = {
        { "damaged, Tab and Return", Store::damaged, "Tab Return", true },
        { "damaged, Escape", Store::damaged, "Escape", false },
        { "a text file, Tab and Return", Store::textFile, "Tab Return", false },
        { "a lock it may not use, Tab and Return", Store::damagedWithALinkForItsLock, "Tab Return", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("tracker.store"));
        if (c.store == Store::textFile) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("These are my notes, not a database.\n");
        } else {
            ASSERT_TRUE(test::DamagedStore::make(path));
        }
        if (c.store == Store::damagedWithALinkForItsLock) {
            ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")), SingleInstance::lockPath(path)));
        }
        std::map<QString, QByteArray> before;
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            before[name] = digest(folder.filePath(name));

        const QString script = kStartWindowManager
            + QStringLiteral(
                "QT_QPA_PLATFORM=xcb \"$TALLYVANE_EXECUTABLE\" & program=$!\n"
                "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tallyvane$' | head -n 1)\n"
                "xdotool windowfocus --sync \"$window\"\n"
                "sleep 0.5\n"
                "xdotool key --clearmodifiers %1\n"
                // Long enough for the main window to be up, when the store was opened.
                "sleep 3\n"
                "kill -TERM $program 2>/dev/null\n")
                  .arg(QLatin1String(c.keys))
            + awaitedEnd("program") + kStopWindowManager;
        const VirtualXRun run = runInVirtualX(path, home.path(), script);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.printed.toStdString(), c.opens ? "status 0" : "status 1") << run.errors.constData();

        const QStringList copies
            = QDir(folder.path()).entryList({ QStringLiteral("tracker.store.damaged-*") }, QDir::Files | QDir::Hidden);
        if (!c.opens) {
            EXPECT_EQ(copies, QStringList());
            std::map<QString, QByteArray> after;
            for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
                after[name] = digest(folder.filePath(name));
            EXPECT_EQ(after, before);
            continue;
        }
        // Both files, byte for byte as they were, and the store opened as SQLite opens it: at its first save.
        ASSERT_EQ(copies.size(), 2) << copies.join(u' ').toStdString();
        EXPECT_TRUE(copies[1] == copies[0] + QStringLiteral("-wal")) << copies.join(u' ').toStdString();
        EXPECT_EQ(digest(folder.filePath(copies[0])), before.at(QStringLiteral("tracker.store")));
        EXPECT_EQ(digest(folder.filePath(copies[1])), before.at(QStringLiteral("tracker.store-wal")));
        QString error;
        const std::unique_ptr<AccountStore> store = AccountStore::open(path, &error);
        ASSERT_NE(store, nullptr) << error.toStdString();
        QStringList labels;
        for (const auto &account : store->accounts())
            labels << account->label();
        EXPECT_EQ(labels, test::DamagedStore::firstSave());
    }
}

} // namespace
} // namespace tallyvane
