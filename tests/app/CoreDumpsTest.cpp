#include "app/CoreDumps.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallyvane {
namespace {

// Where a leaked block's address passes through, then is lost.
void *volatile lastBlock = nullptr;

// Leaks a block no pointer reaches any more.
[[gnu::noinline]] void leak()
{
    lastBlock = std::malloc(4096);
    lastBlock = nullptr;
}

// How a child that runs `work` and ends through exit() (so the leak check runs at its end) ended.
struct ChildEnd {
    int exitCode = -1;
    // What it wrote on standard error.
    QByteArray errors;
};

template <typename Work> ChildEnd runChild(Work work)
{
    QTemporaryFile errors;
    EXPECT_TRUE(errors.open());
    const QByteArray errorsPath = QFile::encodeName(errors.fileName());
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(errorsPath.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            ::_exit(9);
        work();
        std::exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildEnd end;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.errors = errors.readAll();
    return end;
}

TEST(CoreDumpsTest, TheProcessIsNotDumpableOnceForbidden)
{
    const int code = runChild([] {
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1)
            ::_exit(3);
        if (!CoreDumps::forbid() || ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            ::_exit(4);
    }).exitCode;
    EXPECT_EQ(code, 0);
}

// The leak check stops the process's threads through ptrace, which a process that is not dumpable refuses: it must
// still find a leak, as it does in a process that is.
TEST(CoreDumpsTest, TheSanitizersLeakCheckStillRunsInAProcessThatIsNotDumpable)
{
#if defined(__SANITIZE_ADDRESS__)
    // Its own failure to stop the threads would read "LeakSanitizer has encountered a fatal error".
    const QByteArray found = QByteArrayLiteral("ERROR: LeakSanitizer: detected memory leaks");
    const ChildEnd dumpable = runChild([] { leak(); });
    EXPECT_NE(dumpable.exitCode, 0);
    EXPECT_TRUE(dumpable.errors.contains(found)) << dumpable.errors.constData();
    const ChildEnd notDumpable = runChild([] {
        if (!CoreDumps::forbid())
            ::_exit(4);
        leak();
    });
    EXPECT_NE(notDumpable.exitCode, 0);
    EXPECT_NE(notDumpable.exitCode, 4);
    EXPECT_TRUE(notDumpable.errors.contains(found)) << notDumpable.errors.constData();
#else
    GTEST_SKIP() << "built without the sanitizers";
#endif
}

} // namespace
} // namespace tallyvane
