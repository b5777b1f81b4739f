// Refreshes that run together: their outcomes are saved at once, a slow one holds back no one's results for long,
// and quitting while a request is out ends its task and leaves nothing behind.
#include "platform/KeychainStore.h"
#include "providers/NetworkPool.h"
#include "providers/ProviderFactory.h"
#include "support/HttpTestServer.h"
#include "support/MessageRecorder.h"
#include "workspace/WorkspaceFixture.h"

#include <QTest>

#include <chrono>
#include <vector>

namespace tallyvane::test {
namespace {

using namespace std::chrono_literals;
using Reply = HttpTestServer::Reply;

constexpr const char *kUsagePath = "/v1/organization/usage/completions";
constexpr const char *kCostsPath = "/v1/organization/costs";
constexpr Instant kPreviousRefresh = WorkspaceFixture::kNow - 3600.0;

const QByteArray kUsageBody = R"({"object":"page","data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"input_tokens":1000,"output_tokens":200,"num_model_requests":10,
 "model":"gpt-4o"}]}],"has_more":false})";
const QByteArray kCostsBody = R"({"object":"page","data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"amount":{"value":1.5,"currency":"usd"}}]}],"has_more":false})";
const QList<QPair<QByteArray, QByteArray>> kRateLimitHeaders
    = { { "x-ratelimit-limit-requests", "100" }, { "x-ratelimit-remaining-requests", "90" },
          { "x-ratelimit-limit-tokens", "1000" }, { "x-ratelimit-remaining-tokens", "900" } };

class RefreshWaveTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        ASSERT_TRUE(m_server.isListening());
        m_controller->refresh().setProviderMaker([this](const std::shared_ptr<ProviderAccount> &account) {
            ProviderContext context;
            context.clock = m_clock;
            context.openAIBaseUrl = m_server.baseUrl();
            context.requestTimeout = m_timeout;
            return ProviderFactory::make(*account, context);
        });
        // Each account's key says how the server treats it.
        m_server.setHandler([](const HttpTestServer::Request &request) -> std::optional<Reply> {
            const bool stalls = request.header("Authorization") == QByteArray("Bearer sk-admin-stalls");
            if (stalls)
                return Reply::stalled();
            if (request.path == kUsagePath)
                return Reply::json(200, kUsageBody, kRateLimitHeaders);
            return Reply::json(200, kCostsBody);
        });
    }

    void TearDown() override
    {
        WorkspaceFixture::TearDown();
        NetworkPool::shutDown();
    }

    // An OpenAI account with the key that makes the server answer, or stall, and an earlier refresh's time.
    std::shared_ptr<ProviderAccount> openAIAccount(bool stalls = false)
    {
        ProviderAccount::Parameters parameters;
        parameters.provider = AIProvider::openAI;
        parameters.label = QStringLiteral("OpenAI \u00B7 Team");
        parameters.accountKind = AccountKind::api;
        parameters.connectionMode = ConnectionMode::apiKey;
        parameters.createdAt = kNow - 86400.0;
        const auto account = ProviderAccount::create(parameters);
        KeychainStore::save(stalls ? QStringLiteral("sk-admin-stalls") : QStringLiteral("sk-admin-answers"),
            account->secretReference());
        account->setLastRefreshAt(kPreviousRefresh);
        m_store->insert(account);
        EXPECT_TRUE(m_store->save());
        return account;
    }

    // Counts the saves that write at least one row from now on.
    void countSaves()
    {
        m_store->setSaveInterruption([this](int rowsWritten) {
            if (rowsWritten == 1)
                ++m_saves;
            return true;
        });
    }

    HttpTestServer m_server;
    std::chrono::milliseconds m_timeout { 10000 };
    int m_saves = 0;
};

TEST_F(RefreshWaveTest, AccountsRefreshedTogetherAreSavedOnce)
{
    std::vector<std::shared_ptr<ProviderAccount>> accounts;
    for (int index = 0; index < 4; ++index)
        accounts.push_back(openAIAccount());
    countSaves();

    m_controller->refresh().refreshAllAccounts();
    ASSERT_TRUE(waitForRefreshes());

    EXPECT_EQ(m_saves, 1);
    EXPECT_FALSE(m_store->hasChanges());
    for (const auto &account : accounts) {
        EXPECT_EQ(account->syncStatus(), SyncStatus::current);
        EXPECT_EQ(reopened(account->id())->lastRefreshAt(), kNow);
    }

    // A refresh on its own is saved when it ends, as before.
    m_saves = 0;
    m_controller->refresh().refresh(accounts.front());
    ASSERT_TRUE(waitForRefreshes());
    EXPECT_EQ(m_saves, 1);
    EXPECT_FALSE(m_store->hasChanges());
}

TEST_F(RefreshWaveTest, OneHangingUntilItsTimeoutHoldsBackNoOnesResultsForLong)
{
    m_timeout = std::chrono::milliseconds(RefreshCoordinator::kResultSaveDelayMilliseconds) + 3s;
    const auto fast = openAIAccount();
    const auto other = openAIAccount();
    const auto hanging = openAIAccount(true);
    countSaves();

    m_controller->refresh().refreshAllAccounts();

    // The answered ones reach the disk while the hanging one is still out.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return m_saves == 1 && reopened(fast->id())->lastRefreshAt() == kNow
                && reopened(other->id())->lastRefreshAt() == kNow;
        },
        RefreshCoordinator::kResultSaveDelayMilliseconds + 2000));
    EXPECT_TRUE(m_controller->refresh().refreshingIDs().contains(hanging->id()));

    ASSERT_TRUE(waitForRefreshes(20000));
    EXPECT_EQ(m_saves, 2);
    EXPECT_EQ(reopened(hanging->id())->syncStatus(), SyncStatus::offline);
    EXPECT_FALSE(m_store->hasChanges());
}

TEST_F(RefreshWaveTest, QuitWhileARequestIsOutEndsItsTaskKeepsEarlierResultsAndPrintsNothing)
{
    const auto answered = openAIAccount();
    const auto waiting = openAIAccount(true);
    const long heldBefore = waiting.use_count();
    m_controller->refresh().refreshAllAccounts();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return m_controller->refresh().refreshingIDs().size() == 1 && m_server.requestsTo(kUsagePath).size() == 2;
        },
        10000));
    ASSERT_TRUE(m_controller->refresh().refreshingIDs().contains(waiting->id()));
    ASSERT_GT(waiting.use_count(), heldBefore) << "the suspended refresh holds the account";

    {
        const MessageRecorder recorder;
        // As the application quits: the window and its controller go, then the network.
        m_controller.reset();
        NetworkPool::shutDown();
        EXPECT_TRUE(recorder.messages().isEmpty()) << recorder.joined().toStdString();
    }

    // The task ended and let go of what it held, and wrote nothing to the account it was refreshing.
    EXPECT_EQ(waiting.use_count(), heldBefore);
    EXPECT_EQ(waiting->lastRefreshAt(), kPreviousRefresh);
    EXPECT_EQ(reopened(waiting->id())->lastRefreshAt(), kPreviousRefresh);
    // The outcome that had come in before is on disk.
    EXPECT_EQ(reopened(answered->id())->lastRefreshAt(), kNow);
    EXPECT_FALSE(m_store->hasChanges());
}

} // namespace
} // namespace tallyvane::test
