// The application's network managers: requests spread beyond one manager's six connections, and a shutdown at any
// moment ends every request in flight and the tasks awaiting them.
#include "OpenAIServerTest.h"

#include "providers/NetworkError.h"
#include "providers/NetworkPool.h"
#include "providers/OpenAITransport.h"
#include "providers/OpenAIUsageAssembly.h"
#include "support/MessageRecorder.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <set>

namespace tallyvane::test {
namespace {

using Reply = HttpTestServer::Reply;

// A task started and left running, as the refresh starts its own; it records how it ended.
struct Ending {
    bool ended = false;
    std::optional<UsageSnapshot> snapshot;
    std::exception_ptr error;
};

QCoro::Task<> refreshLeftRunning(OpenAIUsageProvider provider, std::shared_ptr<ProviderAccount> account,
    DateInterval range, std::shared_ptr<Ending> ending)
{
    try {
        ending->snapshot = co_await provider.fetchUsage(std::move(account), range);
    } catch (...) {
        ending->error = std::current_exception();
    }
    ending->ended = true;
}

class NetworkPoolTest : public OpenAIServerTest {
protected:
    void TearDown() override { NetworkPool::shutDown(); }

    // Turns the event loop until the server has seen `count` requests to `path`.
    bool waitForRequests(const QByteArray &path, std::size_t count)
    {
        return QTest::qWaitFor([&] { return server.requestsTo(path).size() >= count; }, 10000);
    }

    static std::optional<QNetworkReply::NetworkError> networkErrorOf(const std::exception_ptr &error)
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const NetworkError &networkError) {
            return networkError.code();
        } catch (...) {
        }
        return std::nullopt;
    }
};

TEST_F(NetworkPoolTest, RequestsBeyondOneManagersConnectionsGoToAnotherUpToTheLimit)
{
    NetworkPool::shutDown();
    server.on(openai::kUsagePath, Reply::stalled());
    // Every manager full, and one more.
    const int requestCount = NetworkPool::kRequestsPerManager * NetworkPool::kMaxManagers + 1;

    std::vector<std::shared_ptr<Ending>> endings;
    for (int index = 0; index < requestCount; ++index) {
        endings.push_back(std::make_shared<Ending>());
        refreshLeftRunning(connector(), account(), range(), endings.back());
    }
    // Every request but the last reaches the server at once: none waits in a manager's queue for a connection.
    ASSERT_TRUE(waitForRequests(openai::kUsagePath, requestCount - 1));

    const QList<QNetworkAccessManager *> managers = NetworkPool::managers();
    EXPECT_EQ(managers.size(), NetworkPool::kMaxManagers);
    std::multiset<qsizetype> loads;
    for (const QNetworkAccessManager *manager : managers)
        loads.insert(manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly).size());
    // The one beyond the limit waits at the least busy manager.
    std::multiset<qsizetype> expected;
    for (int index = 0; index < NetworkPool::kMaxManagers; ++index)
        expected.insert(NetworkPool::kRequestsPerManager + (index == 0 ? 1 : 0));
    EXPECT_EQ(loads, expected);

    NetworkPool::shutDown();
    for (const auto &ending : endings)
        EXPECT_TRUE(ending->ended);
}

TEST_F(NetworkPoolTest, AnIdleManagerIsReusedAndAGivenOneKept)
{
    NetworkPool::shutDown();
    std::set<QNetworkAccessManager *> distinct;
    // With nothing in flight, every request may use the first manager.
    for (int index = 0; index < 3; ++index)
        distinct.insert(&NetworkPool::manager());
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_EQ(&ProviderContext().networkAccessManager(), *distinct.begin());

    // A context given its own manager keeps it.
    QNetworkAccessManager own;
    ProviderContext context;
    context.network = &own;
    EXPECT_EQ(&context.networkAccessManager(), &own);
}

TEST_F(NetworkPoolTest, ShutdownMidRequestEndsTheWaitingRefreshAndFreesWhatItHolds)
{
    server.on(openai::kUsagePath, Reply::stalled());
    auto ending = std::make_shared<Ending>();
    std::weak_ptr<ProviderAccount> held;
    {
        const auto target = account();
        held = target;
        refreshLeftRunning(connector(), target, range(), ending);
    }
    ASSERT_TRUE(waitForRequests(openai::kUsagePath, 1));
    ASSERT_FALSE(ending->ended);
    ASSERT_FALSE(held.expired()) << "only the suspended refresh holds the account";

    {
        const MessageRecorder recorder;
        NetworkPool::shutDown();
        EXPECT_TRUE(recorder.messages().isEmpty()) << recorder.joined().toStdString();
    }

    // Ended at once, without the event loop turning: the task and everything it held are gone.
    EXPECT_TRUE(ending->ended);
    EXPECT_EQ(networkErrorOf(ending->error), QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(NetworkPool::managers().isEmpty());
    EXPECT_EQ(server.requestsTo(openai::kCostsPath).size(), 0u);
}

TEST_F(NetworkPoolTest, ShutdownWhileCostsAreAwaitedStartsNoFurtherRequest)
{
    server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders));
    server.on(openai::kCostsPath, Reply::stalled());
    auto ending = std::make_shared<Ending>();
    refreshLeftRunning(connector(), account(), range(), ending);
    ASSERT_TRUE(waitForRequests(openai::kCostsPath, 1));

    NetworkPool::shutDown();

    // The aborted costs request is a failed one, as any other.
    ASSERT_TRUE(ending->ended);
    ASSERT_TRUE(ending->snapshot);
    EXPECT_EQ(
        ending->snapshot->warnings, std::vector<QString> { OpenAIUsageAssembly::kCostsUnavailableWarning.toString() });
}

QCoro::Task<> twoRequests(OpenAITransport transport, QUrl url, std::shared_ptr<std::vector<std::exception_ptr>> errors)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            co_await transport.authorizedGET(url, QStringLiteral("HTTP %1"));
        } catch (...) {
            errors->push_back(std::current_exception());
        }
    }
}

TEST_F(NetworkPoolTest, ATaskResumedByTheShutdownCannotStartAnotherRequest)
{
    server.on(openai::kUsagePath, Reply::stalled());
    auto errors = std::make_shared<std::vector<std::exception_ptr>>();
    QUrl url = server.baseUrl();
    url.setPath(QString::fromLatin1(openai::kUsagePath));
    twoRequests(OpenAITransport(QString::fromLatin1(openai::kKey), context()), url, errors);
    ASSERT_TRUE(waitForRequests(openai::kUsagePath, 1));

    NetworkPool::shutDown();

    ASSERT_EQ(errors->size(), 2u);
    EXPECT_EQ(networkErrorOf(errors->at(0)), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(networkErrorOf(errors->at(1)), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(server.requestsTo(openai::kUsagePath).size(), 1u);

    // Once it is over, requests go out again through new managers.
    server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders));
    server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));
    EXPECT_TRUE(refresh(account()).value);
}

} // namespace
} // namespace tallyvane::test
