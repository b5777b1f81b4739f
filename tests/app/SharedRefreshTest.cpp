// Several main windows on one store refresh it as one: one automatic refresh per interval, one notice per urgent
// episode, and a manual refresh in any window joins the one running. A real OpenAI connector against a loopback
// server.
#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "platform/KeychainStore.h"
#include "providers/ProviderContext.h"
#include "providers/ProviderFactory.h"
#include "support/AppFixture.h"
#include "support/HttpTestServer.h"
#include "workspace/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace tallyvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

constexpr const char *kUsagePath = "/v1/organization/usage/completions";
constexpr const char *kCostsPath = "/v1/organization/costs";

const QByteArray kUsageBody = R"({"object":"page","data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"input_tokens":1000,"output_tokens":200,"num_model_requests":10,
 "model":"gpt-4o"}]}],"has_more":false})";
const QByteArray kCostsBody = R"({"object":"page","data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"amount":{"value":1.5,"currency":"usd"}}]}],"has_more":false})";

// The rate-limit headers of an organization with 5 of 100 requests left: urgent.
const QList<QPair<QByteArray, QByteArray>> kUrgentHeaders { { "x-ratelimit-limit-requests", "100" },
    { "x-ratelimit-remaining-requests", "5" }, { "x-ratelimit-reset-requests", "1m" },
    { "x-ratelimit-limit-tokens", "1000" }, { "x-ratelimit-remaining-tokens", "900" },
    { "x-ratelimit-reset-tokens", "1m" } };

class SharedRefreshTest : public test::AppFixture {
protected:
    SharedRefreshTest()
    {
        m_settings->setOnboardingCompleted(true);
        m_settings->setAutoRefreshEnabled(true);
        m_settings->setThresholdNotificationsEnabled(true);
        m_account = addAccount(
            account(AIProvider::openAI).label(QStringLiteral("Team")).mode(ConnectionMode::apiKey).sample(false));
        KeychainStore::save(QStringLiteral("sk-admin-test"), m_account->secretReference());
        serve(0ms);
    }

    void serve(std::chrono::milliseconds delay)
    {
        m_server.on(kUsagePath, HttpTestServer::Reply::json(200, kUsageBody, kUrgentHeaders).after(delay));
        m_server.on(kCostsPath, HttpTestServer::Reply::json(200, kCostsBody).after(delay));
    }

    // Two main windows, as File ▸ New Window opens them, each pointed at the loopback server.
    void openTwoWindows()
    {
        windows.openWindow()->action(QStringLiteral("newWindow"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(windows.windows().size(), 2u);
        for (MainWindow *window : windows.windows()) {
            ASSERT_TRUE(window->controller().hasStarted());
            window->controller().refresh().setProviderMaker([this](const std::shared_ptr<ProviderAccount> &account) {
                ProviderContext context;
                context.clock = m_clock;
                context.openAIBaseUrl = m_server.baseUrl();
                return ProviderFactory::make(*account, context);
            });
        }
    }

    // Waits until no window has a refresh in flight.
    bool settled()
    {
        const QDeadlineTimer deadline(10000);
        for (MainWindow *window : windows.windows()) {
            while (!window->controller().refresh().refreshingIDs().isEmpty()) {
                if (deadline.hasExpired())
                    return false;
                QEventLoop loop;
                QTimer::singleShot(20, &loop, &QEventLoop::quit);
                loop.exec();
            }
        }
        return true;
    }

    size_t storedHistory() { return reopened(m_account->id())->snapshotHistory().size(); }

    HttpTestServer m_server;
    std::shared_ptr<ProviderAccount> m_account;
    AppWindows windows { *m_store, *m_settings, m_clock, m_notifier, [](const QUrl &) {} };
};

// Each window's automatic refresh comes due at the same moment; the store is refreshed once, and the account's
// urgent episode is announced once.
TEST_F(SharedRefreshTest, TwoWindowsGiveOneRefreshAndOneNoticePerInterval)
{
    openTwoWindows();
    const double interval = windows.windows().front()->controller().refresh().autoRefreshMinutes() * 60.0;
    const size_t historyBefore = storedHistory();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        for (MainWindow *window : windows.windows())
            window->controller().refresh().autoRefreshTick(kNow + round * interval);
        ASSERT_TRUE(settled());
        EXPECT_EQ(m_server.requestsTo(kUsagePath).size(), size_t(round));
        EXPECT_EQ(storedHistory(), historyBefore + size_t(round));
        EXPECT_EQ(m_notifier->posted().size(), 1u);
    }
}

// A refresh asked for in the second window while the first one's is out joins it: one request, and both windows
// show the account as refreshing until it ends.
TEST_F(SharedRefreshTest, AManualRefreshInAnyWindowJoinsTheOneRunning)
{
    serve(300ms);
    openTwoWindows();
    MainWindow *first = windows.windows().front();
    MainWindow *second = windows.windows().back();
    first->action(QStringLiteral("refreshUsage"))->trigger();
    second->action(QStringLiteral("refreshUsage"))->trigger();
    EXPECT_TRUE(first->controller().refresh().refreshingIDs().contains(m_account->id()));
    EXPECT_TRUE(second->controller().refresh().refreshingIDs().contains(m_account->id()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_server.requestsTo(kUsagePath).size(), 1u);
    EXPECT_EQ(m_notifier->posted().size(), 1u);
}

} // namespace
} // namespace tallyvane
