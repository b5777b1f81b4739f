#include "app/TerminationSignals.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace tallyvane {
namespace {

TEST(TerminationSignalsTest, EachSignalRunsTheQuitPathOnTheEventLoop)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signalNumber);
        QEventLoop loop;
        int quits = 0;
        const TerminationSignals termination([&] {
            ++quits;
            loop.exit(7);
        });
        ASSERT_TRUE(termination.isInstalled());
        ASSERT_EQ(::raise(signalNumber), 0);
        // The handler itself runs nothing: the quit waits for the event loop.
        EXPECT_EQ(quits, 0);
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        EXPECT_EQ(loop.exec(), 7);
        EXPECT_EQ(quits, 1);
    }
}

volatile sig_atomic_t s_formerActionTaken = 0;

// A signal that comes while an attempt runs: when the attempt fails it takes the action it had before, at once; when
// it succeeds it waits for the quit path.
TEST(TerminationSignalsTest, ASignalDuringAnAttemptTakesItsFormerActionOrWaitsForTheQuitPath)
{
    struct sigaction former = {};
    former.sa_handler = [](int) { s_formerActionTaken = s_formerActionTaken + 1; };
    sigemptyset(&former.sa_mask);
    struct sigaction saved = {};
    ASSERT_EQ(::sigaction(SIGHUP, &former, &saved), 0);

    EXPECT_FALSE(TerminationSignals::catchIf([] {
        EXPECT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(s_formerActionTaken, 0);
        return false;
    }));
    EXPECT_EQ(s_formerActionTaken, 1);

    EXPECT_TRUE(TerminationSignals::catchIf([] {
        EXPECT_EQ(::raise(SIGHUP), 0);
        return true;
    }));
    QEventLoop loop;
    const TerminationSignals termination([&loop] { loop.exit(7); });
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_EQ(s_formerActionTaken, 1);
    ::sigaction(SIGHUP, &saved, nullptr);
}

} // namespace
} // namespace tallyvane
