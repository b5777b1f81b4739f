// The shared connection check: the connector's outcomes, the deadline, cancelling, and dropping late results.
#include "providers/OpenAIServerTest.h"

#include "providers/NetworkError.h"
#include "providers/UsageProviderError.h"
#include "workspace/ConnectionTest.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace tallyvane::test {
namespace {

using namespace std::chrono_literals;
using Reply = HttpTestServer::Reply;
using Kind = ConnectionTest::Outcome::Kind;

// Fixture over the real OpenAI connector and a local HTTP server: each outcome a check reports is
// appended to `outcomes`, and a spy on lateResultDropped records every abandoned call that later
// ends, so tests can tell reported, dropped and still-running calls apart.
class ConnectionTestTest : public OpenAIServerTest {
protected:
    void SetUp() override
    {
        OpenAIServerTest::SetUp();
        // An abandoned call ends on its own request timeout, soon enough for the test to see it dropped.
        timeout = 400ms;
        check = std::make_unique<ConnectionTest>(ConnectionTest::openAIConnector(context()));
        // The spy is made right after the check and before any start, so no dropped signal can be
        // missed.
        dropped = std::make_unique<QSignalSpy>(check.get(), &ConnectionTest::lateResultDropped);
    }

    // Tests that hit a deadline, cancel or restart leave a call in flight; TearDown waits until
    // every call counted by start() has reported or been dropped, so none outlives the test.
    void TearDown() override
    {
        // Let every abandoned call end while the event loop still turns.
        QTest::qWait(0);
        // The comparison is >= rather than ==, so outcomes pushed by a callback not set up through
        // start() cannot make this wait fail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finishedCalls() >= calls; }, 5000));
    }

    // Only the usage reply can be delayed, which lets a test keep the check running past a
    // deadline or a cancel; the costs reply always comes at once.
    void answerWithSuccess(std::chrono::milliseconds delay = 0ms)
    {
        server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody).after(delay));
        server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));
    }

    quint64 start(const QString &key = QString::fromLatin1(openai::kKey))
    {
        // Counted before the call, so TearDown also waits for a call that fails at once.
        ++calls;
        ConnectionTest::Request request;
        request.key = key;
        // Returns the generation start() hands out; tests compare it with the generation carried
        // by the dropped signal.
        return check->start(request, [this](const ConnectionTest::Outcome &outcome) { outcomes.push_back(outcome); });
    }

    bool waitForOutcome(int milliseconds = 5000)
    {
        // Returns false if nothing arrives within the limit, which callers turn into a failed
        // assertion.
        return QTest::qWaitFor([&] { return !outcomes.empty(); }, milliseconds);
    }

    // Calls that ended: those that reported and those that were dropped.
    int finishedCalls() const { return static_cast<int>(outcomes.size()) + static_cast<int>(dropped->count()); }

    std::unique_ptr<ConnectionTest> check;
    std::vector<ConnectionTest::Outcome> outcomes;
    std::unique_ptr<QSignalSpy> dropped;
    int calls = 0;
};

// A connector that answers after a wait and remembers what it was given.
class ScriptedConnector final : public UsageProvider {
public:
    // One record per connect() call: the key the maker received, the account connect() was given,
    // and whether its wait has finished.
    struct Seen {
        QString key;
        std::shared_ptr<ProviderAccount> account;
        // Set only after the sleep, so a test can wait for the connector to finish even after its
        // ConnectionTest is gone.
        bool ended = false;
    };

    // The records live in a shared vector, so they outlast both the connector and the check that
    // owns it.
    ScriptedConnector(QString key, std::chrono::milliseconds delay, std::shared_ptr<std::vector<Seen>> seen)
        : m_key(std::move(key))
        , m_delay(delay)
        , m_seen(std::move(seen))
    {
    }

    AIProvider provider() const override { return AIProvider::openAI; }
    // Only connect() is exercised by these tests; validate and fetchUsage return empty values.
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount>) override { co_return {}; }
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount>, DateInterval) override
    {
        co_return UsageSnapshot {};
    }
    QCoro::Task<ProviderConnection> connect(std::shared_ptr<ProviderAccount> account) override
    {
        // An index rather than a reference is kept across the sleep, because another call's
        // push_back during the wait may reallocate the vector.
        const size_t index = m_seen->size();
        m_seen->push_back({ m_key, account });
        co_await QCoro::sleepFor(m_delay);
        (*m_seen)[index].ended = true;
        // An empty connection, so a successful check reports connected with no metadata, as the
        // key-and-account test expects.
        co_return ProviderConnection {};
    }

private:
    QString m_key;
    std::chrono::milliseconds m_delay;
    std::shared_ptr<std::vector<Seen>> m_seen;
};

ConnectionTest::ConnectorMaker scripted(
    std::shared_ptr<std::vector<ScriptedConnector::Seen>> seen, std::chrono::milliseconds delay = 0ms)
{
    // Every connector the maker builds writes into the same record vector, in the order connect()
    // is called.
    return [seen, delay](const QString &key) { return std::make_unique<ScriptedConnector>(key, delay, seen); };
}

TEST_F(ConnectionTestTest, TheDefaultTimeLimitIsTwelveSeconds)
{
    EXPECT_EQ(ConnectionTest::kDefaultTimeLimit, 12000ms);
    // A default-built check needs no connector to report the default limit.
    EXPECT_EQ(ConnectionTest().timeLimit(), std::optional<std::chrono::milliseconds>(12000ms));
}

TEST_F(ConnectionTestTest, AcceptedKeyReportsTheDetectedMetadataOnce)
{
    answerWithSuccess();
    const quint64 generation = start();
    EXPECT_TRUE(check->isRunning());
    // start() only begins the call; the outcome is delivered later from the event loop.
    EXPECT_TRUE(outcomes.empty()) << "the outcome never arrives inside start()";
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::connected);
    ASSERT_TRUE(outcomes[0].metadata);
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_FALSE(check->isRunning());
    // Finishing does not change the generation, so it still matches the value start() returned.
    EXPECT_EQ(check->generation(), generation);
    const auto probe = server.requestsTo(openai::kUsagePath);
    ASSERT_EQ(probe.size(), 1u);
    // The probe sends the key as a bearer token to the usage endpoint.
    EXPECT_EQ(probe[0].header("Authorization"), QByteArray("Bearer ") + openai::kKey);
}

// One failure the server can cause: the usage reply, the UsageProviderError kind expected (or
// none), and whether the stored exception should be a NetworkError.
struct FailureCase {
    const char *name;
    Reply reply;
    std::optional<UsageProviderError::Kind> providerError;
    bool networkError;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConnectionFailureTest : public ConnectionTestTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(ConnectionFailureTest, FailureCarriesWhatTheConnectorThrew)
{
    const FailureCase &c = GetParam();
    server.on(openai::kUsagePath, c.reply);
    start();
    ASSERT_TRUE(waitForOutcome());
    const ConnectionTest::Outcome &outcome = outcomes.at(0);
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_FALSE(outcome.metadata);
    EXPECT_FALSE(outcome.errorDescription().isEmpty());
    // When a provider error exists, the outcome's description is taken from it.
    if (c.providerError) {
        ASSERT_NE(outcome.providerError(), nullptr);
        EXPECT_EQ(outcome.providerError()->kind(), *c.providerError);
        EXPECT_EQ(outcome.errorDescription(), outcome.providerError()->errorDescription());
    } else {
        EXPECT_EQ(outcome.providerError(), nullptr);
    }
    // The stored exception is rethrown so its type can be checked; anything that is not a
    // NetworkError lands in the second handler.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const NetworkError &) {
        EXPECT_TRUE(c.networkError);
    } catch (...) {
        EXPECT_FALSE(c.networkError);
    }
}

// 401 and 403 both map to unauthorized; a non-HTTP answer and a dropped connection are network
// errors with no provider error; an undecodable 200 body is neither.
INSTANTIATE_TEST_SUITE_P(Outcomes, ConnectionFailureTest,
    ::testing::Values(
        FailureCase { "unauthorized", Reply::json(401, "{}"), UsageProviderError::Kind::unauthorized, false },
        FailureCase { "forbidden", Reply::json(403, "{}"), UsageProviderError::Kind::unauthorized, false },
        FailureCase { "rateLimited", Reply::json(429, "{}"), UsageProviderError::Kind::rateLimited, false },
        FailureCase { "server", Reply::json(503, "{}"), UsageProviderError::Kind::server, false },
        FailureCase { "notHttp", Reply::raw("garbage\r\n\r\n"), std::nullopt, true },
        FailureCase { "dropped", Reply::dropped(), std::nullopt, true },
        FailureCase { "undecodable", Reply::json(200, "not json"), std::nullopt, false }),
    openai::caseName<FailureCase>);

TEST_F(ConnectionTestTest, EmptyKeyFailsWithoutARequest)
{
    // An empty key fails inside the check before any request reaches the server.
    start(QString());
    ASSERT_TRUE(waitForOutcome());
    ASSERT_NE(outcomes[0].providerError(), nullptr);
    EXPECT_EQ(outcomes[0].providerError()->kind(), UsageProviderError::Kind::missingCredential);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ConnectionTestTest, DeadlineEndsACheckTheServerNeverAnswers)
{
    // The server never answers, so only the 20 ms deadline or the request's own 400 ms timeout can
    // end the call.
    server.on(openai::kUsagePath, Reply::stalled());
    check->setTimeLimit(20ms);
    start();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::timedOut);
    // A timeout carries no exception, unlike a failure.
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_FALSE(check->isRunning());
    // A timeout, not the network error the request's own 400 ms timeout gives: the deadline came first.

    // The abandoned call ends later with its own timeout; that result goes nowhere.
    ASSERT_TRUE(dropped->wait(5000));
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(ConnectionTestTest, AnswerAfterTheDeadlineIsIgnored)
{
    // The answer comes at 150 ms, well after the 20 ms deadline, so the timeout is reported first
    // and the success is dropped.
    answerWithSuccess(150ms);
    check->setTimeLimit(20ms);
    start();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes[0].kind, Kind::timedOut);
    ASSERT_TRUE(dropped->wait(5000));
    // The costs request shows the abandoned call went on past the usage step; its result was still
    // not reported.
    EXPECT_EQ(server.requestsTo(openai::kCostsPath).size(), 1u) << "the call did run to its end";
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::timedOut);
}

TEST_F(ConnectionTestTest, CancelDropsTheRunningCheck)
{
    answerWithSuccess(100ms);
    const quint64 generation = start();
    // Cancelled straight after start(), so no answer can arrive first.
    check->cancel();
    EXPECT_FALSE(check->isRunning());
    ASSERT_TRUE(dropped->wait(5000));
    // The dropped signal's first argument is the generation of the abandoned call.
    EXPECT_EQ(dropped->at(0).at(0).toULongLong(), generation);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(ConnectionTestTest, NewStartDropsTheEarlierCheck)
{
    answerWithSuccess(150ms);
    const quint64 first = start();
    // The route is replaced between the two starts, so the second call gets the 401.
    server.on(openai::kUsagePath, Reply::json(401, "{}"));
    const quint64 second = start();
    EXPECT_GT(second, first);
    ASSERT_TRUE(waitForOutcome());
    // The drop may already have fired while waiting for the outcome, and QSignalSpy::wait only
    // waits for a new signal, so the existing count is checked first.
    ASSERT_TRUE(dropped->count() > 0 || dropped->wait(5000));
    EXPECT_EQ(dropped->at(0).at(0).toULongLong(), first);
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_NE(outcomes[0].providerError(), nullptr);
    EXPECT_EQ(outcomes[0].providerError()->kind(), UsageProviderError::Kind::unauthorized);
}

// Destroys the check while its connector is still sleeping, then waits for the connector to
// finish; the callback must never run.
TEST_F(ConnectionTestTest, CheckThatOutlivesItsOwnerChangesNothing)
{
    auto seen = std::make_shared<std::vector<ScriptedConnector::Seen>>();
    auto owner = std::make_unique<ConnectionTest>(scripted(seen, 30ms));
    bool reported = false;
    ConnectionTest::Request request;
    request.key = QStringLiteral("sk-x");
    owner->start(request, [&](const ConnectionTest::Outcome &) { reported = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen->empty(); }, 5000));
    owner.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen->empty() && seen->at(0).ended; }, 5000));
    // Lets any queued delivery run before checking that nothing was reported.
    QTest::qWait(0);
    EXPECT_FALSE(reported);
}

// The key reaches the connector untrimmed, and the request's account is the one handed to
// connect().
TEST_F(ConnectionTestTest, ConnectorGetsTheKeyAsGivenAndTheAccountOfTheRequest)
{
    auto seen = std::make_shared<std::vector<ScriptedConnector::Seen>>();
    ConnectionTest scriptedCheck(scripted(seen));
    const std::shared_ptr<ProviderAccount> existing = account(QStringLiteral("proj_1"));
    ConnectionTest::Request request;
    request.key = QStringLiteral("  sk-spaced\n");
    request.account = existing;
    scriptedCheck.start(request, [&](const ConnectionTest::Outcome &outcome) { outcomes.push_back(outcome); });
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes[0].kind, Kind::connected);
    EXPECT_FALSE(outcomes[0].metadata);
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ(seen->at(0).key, QStringLiteral("  sk-spaced\n"));
    EXPECT_EQ(seen->at(0).account, existing);
}

struct TemporaryCase {
    const char *name;
    QString label;
    QString expectedLabel;
};

void PrintTo(const TemporaryCase &c, std::ostream *os)
{
    *os << c.name;
}

// A plain parameterised test without the server fixture, since temporaryAccount() is called on the
// class and sends nothing.
class TemporaryAccountTest : public ::testing::TestWithParam<TemporaryCase> { };

// The temporary account copies the request's fields as given (identity detail untrimmed) and gets
// a fresh id; it has empty scopes and no metadata or snapshot.
TEST_P(TemporaryAccountTest, IsBuiltFromTheRequestWithRecordDefaults)
{
    ConnectionTest::Request request;
    request.label = GetParam().label;
    request.provider = AIProvider::openAI;
    request.accountKind = AccountKind::api;
    request.identityDetail = QStringLiteral(" proj_9 ");
    const std::shared_ptr<ProviderAccount> temporary = ConnectionTest::temporaryAccount(request);
    EXPECT_EQ(temporary->label(), GetParam().expectedLabel);
    EXPECT_EQ(temporary->provider(), AIProvider::openAI);
    EXPECT_EQ(temporary->accountKind(), AccountKind::api);
    EXPECT_EQ(temporary->identityDetail(), QStringLiteral(" proj_9 "));
    EXPECT_EQ(temporary->modelScope(), QString());
    EXPECT_EQ(temporary->agentScope(), QString());
    EXPECT_FALSE(temporary->detectedMetadata());
    EXPECT_FALSE(temporary->snapshot());
    EXPECT_FALSE(temporary->id().isNull());
}

// Only an empty label is replaced by the default; a label of spaces is kept as typed.
INSTANTIATE_TEST_SUITE_P(Labels, TemporaryAccountTest,
    ::testing::Values(TemporaryCase { "empty", QString(), QStringLiteral("Connection test") },
        TemporaryCase { "spaces", QStringLiteral("   "), QStringLiteral("   ") },
        TemporaryCase { "typed", QStringLiteral(" Team "), QStringLiteral(" Team ") }),
    openai::caseName<TemporaryCase>);

} // namespace
} // namespace tallyvane::test
