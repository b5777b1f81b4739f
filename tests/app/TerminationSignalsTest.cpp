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

} // namespace
} // namespace tallyvane
