/*
 * These tests drive the workspace controller's refresh coordinator from start to finish. SetUp
 * points the provider maker at a local HTTP test server, and individual tests swap in a stub
 * provider that throws, delays or returns a chosen snapshot. After each refresh, a test checks the
 * account's sync status and sentence, its snapshot and history, its last refresh time and detected
 * metadata. It also checks the notifier's posts, the coordinator's refreshing and notified-urgent
 * id sets, and what a reopened store holds. Tests share state through the fixture's clock, store,
 * secret backend, settings and notifier, and through the server's routes and request log. A test
 * that changes the maker, a route or the timeout must do so before refreshing, and it asserts only
 * after refreshAndWait returns.
 */
#include "domain/MockDataFactory.h"
#include "platform/InMemorySecretBackend.h"
#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "providers/ProviderFactory.h"
#include "providers/UsageProviderError.h"
#include "support/HttpTestServer.h"
#include "workspace/StubUsageProvider.h"
#include "workspace/WorkspaceFixture.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tallyvane::test {
namespace {

using namespace std::chrono_literals;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// What an account says after a refresh could not read its key for this cause.
QString unreadableKeySentence(KeychainError::Cause cause)
{
    // Builds the expected sentence from the provider error type itself, so the tests follow its
    // wording instead of copying it. The -1 code matches the one the keychain is made to fail with
    // in openAIWithUnreadableKey and in the unreadable-key test.
    return UsageProviderError::unreadableCredential(KeychainError(-1, cause)).errorDescription();
}

// The two paths the OpenAI provider asks for. serveOpenAI, serveUsage and serveCosts register
// replies on them, and requestsTo counts the requests sent to each.
constexpr const char *kUsagePath = "/v1/organization/usage/completions";
constexpr const char *kCostsPath = "/v1/organization/costs";
// One hour before the fixture's fixed now. A failed refresh must leave lastRefreshAt at this
// value, and a successful one replaces it with the clock's time.
constexpr Instant kPreviousRefresh = WorkspaceFixture::kNow - 3600.0;

// One daily bucket with a single gpt-4o result; that model name is what later shows up as the
// detected model scope. has_more is false, so one page answers the usage request.
const QByteArray kUsageBody = R"({"object":"page","data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"input_tokens":1000,"output_tokens":200,"num_model_requests":10,
 "model":"gpt-4o"}]}],"has_more":false})";
// The matching costs page: one bucket of 1.5 USD.
const QByteArray kCostsBody = R"({"object":"page","data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"amount":{"value":1.5,"currency":"usd"}}]}],"has_more":false})";

// Rate-limit headers of a request window with `remaining` of 100 requests left; 10 or fewer is urgent.
Headers rateLimitHeaders(int remainingRequests)
{
    // Tokens stay at 900 of 1000 left, so the request count is the only value the tests vary. They
    // use 90 for a calm answer and 5 for an urgent one.
    return { { "x-ratelimit-limit-requests", "100" },
        { "x-ratelimit-remaining-requests", QByteArray::number(remainingRequests) },
        { "x-ratelimit-reset-requests", "1m" }, { "x-ratelimit-limit-tokens", "1000" },
        { "x-ratelimit-remaining-tokens", "900" }, { "x-ratelimit-reset-tokens", "1m" } };
}

// Adds a local HTTP server and a per-provider request timeout to the workspace fixture, and routes
// every real provider to that server.
class RefreshTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the controller whose coordinator receives the maker
        // already exists.
        WorkspaceFixture::SetUp();
        // Without a listening server, every network case below would fail for an unrelated reason,
        // so setup stops here.
        ASSERT_TRUE(m_server.isListening());
        // The maker reads m_timeout each time it builds a provider, not once here. A test that
        // shortens the timeout before refreshing therefore affects the very next refresh.
        m_controller->refresh().setProviderMaker([this](const std::shared_ptr<ProviderAccount> &account) {
            ProviderContext context;
            context.clock = m_clock;
            context.openAIBaseUrl = m_server.baseUrl();
            context.requestTimeout = m_timeout;
            return ProviderFactory::make(*account, context);
        });
        // Default routes give a calm, successful answer with 90 of 100 requests left. Tests
        // override a route only for the case they study.
        serveOpenAI(90);
    }

    // The usage and costs answers of a healthy organization, each after `delay`.
    void serveOpenAI(int remainingRequests, std::chrono::milliseconds delay = 0ms)
    {
        // Only the usage reply carries rate-limit headers; the costs reply has none. Both replies
        // wait the same delay, which tests use to keep a refresh in flight.
        m_server.on(
            kUsagePath, HttpTestServer::Reply::json(200, kUsageBody, rateLimitHeaders(remainingRequests)).after(delay));
        m_server.on(kCostsPath, HttpTestServer::Reply::json(200, kCostsBody).after(delay));
    }

    // An OpenAI account with a stored key and the results of an earlier refresh.
    std::shared_ptr<ProviderAccount> openAIAccount(bool withKey = true)
    {
        ProviderAccount::Parameters parameters;
        parameters.provider = AIProvider::openAI;
        // The label is the name the urgent notice quotes in its body.
        parameters.label = QStringLiteral("OpenAI \u00B7 Team");
        parameters.accountKind = AccountKind::api;
        parameters.connectionMode = ConnectionMode::apiKey;
        // Created a day before now, so the account predates kPreviousRefresh.
        parameters.createdAt = kNow - 86400.0;
        parameters.sampleDataEnabled = false;
        const auto account = ProviderAccount::create(parameters);
        // The key is stored under the account's own secret reference. Passing withKey false leaves
        // it absent, which the missingKey case expects to end as unsupported.
        if (withKey)
            KeychainStore::save(QStringLiteral("sk-admin-test"), account->secretReference());
        // Previous results are given before the insert and save, so the stored record already
        // holds them. Failure cases compare the account against exactly this state.
        givePreviousResults(*account);
        m_store->insert(account);
        // Saving here lets reopened() read the account back and gives refreshes a clean store,
        // which hasChanges checks rely on.
        EXPECT_TRUE(m_store->save());
        return account;
    }

    static void givePreviousResults(ProviderAccount &account)
    {
        // setSnapshot sets the current snapshot, and record adds it to the history. After one
        // successful refresh the history therefore holds two entries: this one and the new one.
        const UsageSnapshot previous = MockDataFactory::snapshot(account.id(), account.provider(), kPreviousRefresh);
        EXPECT_TRUE(account.setSnapshot(previous));
        EXPECT_TRUE(account.record(previous));
        account.setLastRefreshAt(kPreviousRefresh);
        // A known previous status and sentence, so a refresh that writes nothing new is
        // detectable.
        account.setSyncStatus(SyncStatus::current);
        account.setSyncMessage(QStringLiteral("Refresh completed"));
    }

    // Runs one refresh of the account to its end.
    void refreshAndWait(const std::shared_ptr<ProviderAccount> &account)
    {
        // refresh only starts the work, and waitForRefreshes runs until it ends. A failed ASSERT
        // here returns from this helper only, not from the calling test.
        m_controller->refresh().refresh(account);
        ASSERT_TRUE(waitForRefreshes());
    }

    HttpTestServer m_server;
    // Ten seconds by default. Cases with a stalled reply lower it to 300 ms so the timeout path
    // ends quickly.
    std::chrono::milliseconds m_timeout { 10000 };
};

// The road of one refresh ---------------------------------------------------------------------------------------

class RefreshRoadTest;

// One row of the parameterized table: how to set up the case and what the account must show
// afterwards.
struct RoadCase {
    // Used as the test instance's name suffix by the name generator at the end of the
    // instantiation.
    const char *name;
    // Prepares the server (and the timeout) and answers the account to refresh.
    std::function<std::shared_ptr<ProviderAccount>(RefreshRoadTest &)> arrange;
    SyncStatus status;
    QString message;
    // Selects which assertions apply: a new official snapshot and history entry, or an unchanged
    // snapshot, history, refresh time and metadata.
    bool succeeds;
};

// Republishes protected fixture helpers as public members so that the free lambdas in the case
// table can call them through the fixture reference.
class RefreshRoadTest : public RefreshTest, public ::testing::WithParamInterface<RoadCase> {
public:
    void serveUsage(const HttpTestServer::Reply &reply) { m_server.on(kUsagePath, reply); }
    void serveCosts(const HttpTestServer::Reply &reply) { m_server.on(kCostsPath, reply); }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::shared_ptr<ProviderAccount> openAI(bool withKey = true) { return openAIAccount(withKey); }
    std::shared_ptr<ProviderAccount> manualWithoutSnapshot()
    {
        // A manual Gemini account added with no snapshot, which gives the "add a manual limit"
        // sentence.
        return addAccount(AIProvider::gemini, ConnectionMode::manual);
    }
    // An account whose key is stored, in a keychain that then cannot give it back.
    std::shared_ptr<ProviderAccount> openAIWithUnreadableKey(KeychainError::Cause cause)
    {
        // The key is written while the keychain still works, so it exists but cannot be read. This
        // separates the case from missingKey.
        const auto account = openAIAccount();
        // From here on, every read fails with the given cause, and the expected sentence is built
        // for that same cause.
        m_secrets->failReads(-1, cause);
        return account;
    }
};

// Builds an arrange function that swaps only the usage reply and the timeout. Costs keep their
// default route.
std::function<std::shared_ptr<ProviderAccount>(RefreshRoadTest &)> usageAnswer(
    HttpTestServer::Reply reply, std::chrono::milliseconds timeout = 10s)
{
    // The reply and timeout are captured by value because the lambda is stored in the case table
    // and runs long after this call returns.
    return [reply, timeout](RefreshRoadTest &road) {
        road.serveUsage(reply);
        road.setTimeout(timeout);
        return road.openAI();
    };
}

TEST_P(RefreshRoadTest, WritesTheOutcomeAndSaves)
{
    const RoadCase &road = GetParam();
    const auto account = road.arrange(*this);
    // Taken after arrange, so it includes the previous results; failure cases compare the account
    // against it.
    const ProviderAccountValues before = account->storedValues();
    const std::optional<QByteArray> historyBefore = account->snapshotHistoryData();
    // Moving the clock 10 seconds separates the new refresh time from the fixture's now. Success
    // then expects kNow + 10.
    m_clock->set(kNow + 10.0);
    // The spy must exist before the refresh starts, or it would miss the finish signal.
    QSignalSpy finished(&m_controller->refresh(), &RefreshCoordinator::refreshFinished);

    refreshAndWait(account);

    EXPECT_EQ(account->syncStatus(), road.status);
    EXPECT_EQ(account->syncMessage(), road.message);
    if (road.succeeds) {
        EXPECT_EQ(account->lastRefreshAt(), kNow + 10.0);
        ASSERT_TRUE(account->snapshot());
        EXPECT_EQ(account->snapshot()->source, UsageSource::officialAPI);
        // The history holds two entries: the previous result from givePreviousResults and this
        // refresh, which is also the current snapshot.
        EXPECT_EQ(account->snapshotHistory().size(), 2u);
        EXPECT_EQ(account->snapshotHistory().back(), *account->snapshot());
    } else {
        // On failure, only the status and sentence change; snapshot, history, refresh time and
        // detected metadata stay as they were.
        EXPECT_EQ(account->snapshotData(), before.snapshotData);
        EXPECT_EQ(account->snapshotHistoryData(), historyBefore);
        EXPECT_EQ(account->lastRefreshAt(), before.lastRefreshAt);
        EXPECT_EQ(account->detectedMetadataData(), before.detectedMetadataData);
    }
    // No case posts a notice: the healthy answers leave 90 requests, and the failures bring no
    // usage data.
    EXPECT_TRUE(m_notifier->posted().empty());
    EXPECT_TRUE(m_controller->refresh().refreshingIDs().isEmpty());
    EXPECT_EQ(finished.count(), 1);
    // No pending changes means the outcome was saved. The reopened comparison then proves the
    // saved record equals the in-memory one.
    EXPECT_FALSE(m_store->hasChanges());
    EXPECT_EQ(reopened(account->id())->storedValues(), account->storedValues());
}

// The expected outcomes by case. 401 and 403 give unauthorized, 429 gives rate limited, 503 gives
// offline with its code, and other statuses give offline with the HTTP code. Transport, decoding
// and timeout failures share the generic sentence, a missing key gives unsupported, and an
// unreadable key needs attention.
INSTANTIATE_TEST_SUITE_P(Outcomes, RefreshRoadTest,
    ::testing::Values(RoadCase { "success", [](RefreshRoadTest &road) { return road.openAI(); }, SyncStatus::current,
                          QStringLiteral("Refresh completed"), true },
        RoadCase { "successWithWarnings",
            [](RefreshRoadTest &road) {
                // A failing costs answer beside a good usage answer still stores a snapshot, but
                // marks the refresh as partial.
                road.serveCosts(HttpTestServer::Reply::json(500, "{}"));
                return road.openAI();
            },
            SyncStatus::partial, QStringLiteral("Refresh completed with warnings"), true },
        RoadCase { "unauthorized401", usageAnswer(HttpTestServer::Reply::json(401, "{}")), SyncStatus::unauthorized,
            QStringLiteral("The provider rejected this credential."), false },
        RoadCase { "unauthorized403", usageAnswer(HttpTestServer::Reply::json(403, "{}")), SyncStatus::unauthorized,
            QStringLiteral("The provider rejected this credential."), false },
        RoadCase { "rateLimited", usageAnswer(HttpTestServer::Reply::json(429, "{}")), SyncStatus::rateLimited,
            QStringLiteral("The provider asked the app to try again later."), false },
        RoadCase { "serverError", usageAnswer(HttpTestServer::Reply::json(503, "{}")), SyncStatus::offline,
            QStringLiteral("Provider server error (503)."), false },
        RoadCase { "otherStatus", usageAnswer(HttpTestServer::Reply::json(404, "{}")), SyncStatus::offline,
            QStringLiteral("OpenAI returned HTTP 404."), false },
        // Qt reports an answer that is not HTTP as a transport error, like a dropped connection.
        RoadCase { "notHTTP", usageAnswer(HttpTestServer::Reply::raw("garbage\r\n\r\n")), SyncStatus::offline,
            QStringLiteral("Refresh failed; existing snapshot was kept"), false },
        RoadCase { "undecodableBody", usageAnswer(HttpTestServer::Reply::json(200, "not json")), SyncStatus::offline,
            QStringLiteral("Refresh failed; existing snapshot was kept"), false },
        RoadCase { "droppedConnection", usageAnswer(HttpTestServer::Reply::dropped()), SyncStatus::offline,
            QStringLiteral("Refresh failed; existing snapshot was kept"), false },
        RoadCase { "timeout", usageAnswer(HttpTestServer::Reply::stalled(), 300ms), SyncStatus::offline,
            QStringLiteral("Refresh failed; existing snapshot was kept"), false },
        RoadCase { "missingKey", [](RefreshRoadTest &road) { return road.openAI(false); }, SyncStatus::unsupported,
            QStringLiteral("Live usage is not available from a documented provider API for this account type."),
            false },
        RoadCase { "noSecretService",
            [](RefreshRoadTest &road) { return road.openAIWithUnreadableKey(KeychainError::Cause::noSecretService); },
            SyncStatus::needsAttention, unreadableKeySentence(KeychainError::Cause::noSecretService), false },
        RoadCase { "keyringNotAnswering",
            [](RefreshRoadTest &road) { return road.openAIWithUnreadableKey(KeychainError::Cause::failed); },
            SyncStatus::needsAttention, unreadableKeySentence(KeychainError::Cause::failed), false },
        RoadCase { "manualWithoutSnapshot", [](RefreshRoadTest &road) { return road.manualWithoutSnapshot(); },
            SyncStatus::unsupported,
            QStringLiteral("Add a manual limit and reset time to start tracking this account."), false }),
    [](const auto &info) { return std::string(info.param.name); });

// Stubbed outcomes ----------------------------------------------------------------------------------------------

TEST_F(RefreshTest, EveryErrorBecomesAStatusAndSentence)
{
    const auto account = openAIAccount();
    const ProviderAccountValues before = account->storedValues();
    // Each case throws something from inside the provider and names the status and sentence the
    // account must end with.
    struct Case {
        std::function<void()> raise;
        SyncStatus status;
        QString message;
    };
    // The last two rows throw a standard exception and a plain int. Both must fall back to offline
    // with the generic sentence.
    const Case cases[] = {
        { [] { throw UsageProviderError::unsupported(QStringLiteral("Not here.")); }, SyncStatus::unsupported,
            QStringLiteral("Not here.") },
        { [] { throw UsageProviderError::server(QStringLiteral("Down.")); }, SyncStatus::offline,
            QStringLiteral("Down.") },
        { [] { throw UsageProviderError::missingCredential(); }, SyncStatus::unauthorized,
            QStringLiteral("No credential is stored for this account.") },
        { [] { throw UsageProviderError::unauthorized(); }, SyncStatus::unauthorized,
            QStringLiteral("The provider rejected this credential.") },
        { [] { throw UsageProviderError::rateLimited(); }, SyncStatus::rateLimited,
            QStringLiteral("The provider asked the app to try again later.") },
        { [] { throw UsageProviderError::malformedResponse(); }, SyncStatus::offline,
            QStringLiteral("The provider returned data the app could not read.") },
        { [] { throw std::runtime_error("boom"); }, SyncStatus::offline,
            QStringLiteral("Refresh failed; existing snapshot was kept") },
        { [] { throw 42; }, SyncStatus::offline, QStringLiteral("Refresh failed; existing snapshot was kept") },
    };
    // The same account serves every case in turn. Because failures keep the old snapshot, each row
    // can compare against the one before-state.
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.message.toStdString());
        // The maker captures the case by reference. This works because refreshAndWait ends the
        // refresh before the loop moves to the next case.
        m_controller->refresh().setProviderMaker([&testCase](const std::shared_ptr<ProviderAccount> &) {
            return std::make_unique<StubUsageProvider>([&testCase]() -> UsageSnapshot {
                testCase.raise();
                // Needed only to satisfy the return type: every raise in the table throws before
                // this line.
                return {};
            });
        });

        refreshAndWait(account);

        EXPECT_EQ(account->syncStatus(), testCase.status);
        EXPECT_EQ(account->syncMessage(), testCase.message);
        EXPECT_EQ(account->snapshotData(), before.snapshotData);
        EXPECT_EQ(account->lastRefreshAt(), before.lastRefreshAt);
    }
}

// A keychain that cannot give the key back sends nothing and leaves no "unsupported" behind; once it answers, the
// next refresh goes through.
TEST_F(RefreshTest, AKeyThatCannotBeReadIsNeverTakenForNone)
{
    const auto account = openAIAccount();
    // Called without a cause, the expected sentence is the one for a failed keychain.
    m_secrets->failReads(-1);
    refreshAndWait(account);
    // An unreadable key must stop the refresh before any request reaches the server.
    EXPECT_TRUE(m_server.requests().empty());
    // The reopened store shows the needs-attention status, so this outcome was saved, not just
    // held in memory.
    EXPECT_EQ(reopened(account->id())->syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(account->syncMessage(), unreadableKeySentence(KeychainError::Cause::failed));

    // nullopt switches the read failure off, and the next refresh reads the stored key normally.
    m_secrets->failReads(std::nullopt);
    refreshAndWait(account);
    EXPECT_EQ(account->syncStatus(), SyncStatus::current);
    EXPECT_EQ(account->syncMessage(), QStringLiteral("Refresh completed"));
    EXPECT_EQ(reopened(account->id())->syncStatus(), SyncStatus::current);
    EXPECT_FALSE(m_server.requests().empty());
}

TEST_F(RefreshTest, SnapshotThatCannotBeStoredFailsAndKeepsThePreviousOne)
{
    const auto account = openAIAccount();
    const ProviderAccountValues before = account->storedValues();
    const std::optional<QByteArray> historyBefore = account->snapshotHistoryData();
    m_controller->refresh().setProviderMaker([this](const std::shared_ptr<ProviderAccount> &target) {
        return std::make_unique<StubUsageProvider>([this, target] {
            UsageSnapshot snapshot = MockDataFactory::snapshot(target->id(), AIProvider::openAI, kNow);
            snapshot.source = UsageSource::officialAPI;
            // A NaN usage value makes the snapshot one that cannot be stored. The refresh must
            // then report offline and keep the previous state. front() relies on the mock snapshot
            // having at least one window.
            snapshot.windows.front().used = std::numeric_limits<double>::quiet_NaN();
            return snapshot;
        });
    });

    refreshAndWait(account);

    EXPECT_EQ(account->syncStatus(), SyncStatus::offline);
    EXPECT_EQ(account->syncMessage(), QStringLiteral("Refresh failed; existing snapshot was kept"));
    EXPECT_EQ(account->snapshotData(), before.snapshotData);
    EXPECT_EQ(account->snapshotHistoryData(), historyBefore);
    EXPECT_EQ(account->lastRefreshAt(), before.lastRefreshAt);
    EXPECT_EQ(account->detectedMetadataData(), before.detectedMetadataData);
    EXPECT_EQ(reopened(account->id())->syncStatus(), SyncStatus::offline);
}

TEST_F(RefreshTest, AsksForThirtyCalendarDaysUpToNow)
{
    const auto account = openAIAccount();
    // The stub writes the date interval it was asked for into this variable.
    std::optional<DateInterval> asked;
    m_controller->refresh().setProviderMaker([this, &asked](const std::shared_ptr<ProviderAccount> &target) {
        return std::make_unique<StubUsageProvider>(
            [this, target] { return MockDataFactory::snapshot(target->id(), AIProvider::openAI, kNow); }, 0ms, &asked);
    });
    // 2024-03-10 is the day daylight-saving time starts in the pinned zone: 30 days back is an hour shorter.
    refreshAndWait(account);

    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->end, kNow);
    EXPECT_EQ(asked->start, addingCalendarDays(kNow, -30));
    // A fixed 30 × 86,400 = 2,592,000 seconds would be wrong here: across the daylight-saving
    // change the span is one hour shorter, 2,588,400.
    EXPECT_NE(asked->end - asked->start, 30 * 86400.0);
}

TEST_F(RefreshTest, FailedSaveKeepsTheOutcomeInMemoryAndEndsTheRefresh)
{
    const auto account = openAIAccount();
    // Every later store save fails from this point on.
    failSaves(true);

    refreshAndWait(account);

    EXPECT_EQ(account->syncStatus(), SyncStatus::current);
    // The outcome stays in memory as an unsaved change, and the refresh still ends. The reopened
    // store keeps the previous refresh time.
    EXPECT_TRUE(m_store->hasChanges());
    EXPECT_TRUE(m_controller->refresh().refreshingIDs().isEmpty());
    EXPECT_EQ(reopened(account->id())->lastRefreshAt(), kPreviousRefresh);
}

// Detected metadata ---------------------------------------------------------------------------------------------

TEST_F(RefreshTest, OfficialSnapshotGivesAnAccountWithoutMetadataTheFallback)
{
    const auto account = openAIAccount();
    // The precondition: the account has no detected metadata before its first official snapshot.
    ASSERT_FALSE(account->detectedMetadata());

    refreshAndWait(account);

    const auto metadata = account->detectedMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, QStringLiteral("OpenAI API organization"));
    EXPECT_EQ(metadata->sourceDescription, QStringLiteral("Official provider usage API"));
    EXPECT_EQ(metadata->capturedAt, account->snapshot()->capturedAt);
    EXPECT_EQ(metadata->modelScope, QStringLiteral("gpt-4o"));
    // The limited rate windows join the detected ones.
    ASSERT_EQ(metadata->windows.size(), 2u);
    // The first detected window comes from the request rate limit in the usage reply's headers.
    EXPECT_EQ(metadata->windows[0].id, QStringLiteral("requests-rate-window"));
    EXPECT_EQ(account->modelScopeText(), QStringLiteral("gpt-4o"));
}

struct FallbackCase {
    const char *name;
    AIProvider provider;
    // Gemini gets no fallback display name, so the expected name stays empty.
    std::optional<QString> displayName;
};

class RefreshFallbackMetadataTest : public RefreshTest, public ::testing::WithParamInterface<FallbackCase> { };

TEST_P(RefreshFallbackMetadataTest, OfficialSnapshotWithoutMetadataMergesIntoTheFallback)
{
    // An API-key account with no stored key works here because the stub provider ignores
    // credentials.
    const auto account = addAccount(GetParam().provider, ConnectionMode::apiKey);
    UsageWindow limited;
    limited.id = QStringLiteral("requests-rate-window");
    limited.title = QStringLiteral("Requests / minute");
    limited.unit = UsageUnit::requests;
    limited.horizon = UsageHorizon::shortTerm;
    limited.modelName = QStringLiteral("model-b");
    limited.used = 3.0;
    limited.limit = 100.0;
    // A copy of the limited window with its limit removed. Only the limited one is expected among
    // the metadata windows.
    UsageWindow unlimited = limited;
    unlimited.id = QStringLiteral("model-a-usage");
    unlimited.modelName = QStringLiteral("model-a");
    unlimited.limit = std::nullopt;
    UsageSnapshot official;
    official.source = UsageSource::officialAPI;
    // The metadata's captured time must be the snapshot's capture time, here 120 s before now, not
    // the refresh time.
    official.capturedAt = kNow - 120.0;
    official.windows = { limited, unlimited };
    m_controller->refresh().setProviderMaker([official](const std::shared_ptr<ProviderAccount> &) {
        return std::make_unique<StubUsageProvider>([official] { return official; });
    });

    refreshAndWait(account);

    ProviderConnectionMetadata expected;
    expected.displayName = GetParam().displayName;
    // The windows list model-b then model-a, but the expected scope reads "model-a, model-b".
    expected.modelScope = QStringLiteral("model-a, model-b");
    expected.windows = { limited };
    expected.sourceDescription = QStringLiteral("Official provider usage API");
    expected.capturedAt = kNow - 120.0;
    EXPECT_EQ(account->detectedMetadata(), expected);
    EXPECT_EQ(account->modelScope(), QStringLiteral("model-a, model-b"));
    EXPECT_EQ(account->syncStatus(), SyncStatus::current);
}

INSTANTIATE_TEST_SUITE_P(Providers, RefreshFallbackMetadataTest,
    ::testing::Values(FallbackCase { "openAI", AIProvider::openAI, QStringLiteral("OpenAI API organization") },
        FallbackCase { "gemini", AIProvider::gemini, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RefreshTest, LastRefreshIsWhenTheResultIsWrittenNotWhenItWasCaptured)
{
    const auto account = openAIAccount();
    m_controller->refresh().setProviderMaker([this](const std::shared_ptr<ProviderAccount> &target) {
        return std::make_unique<StubUsageProvider>([this, target] {
            // The answer arrives a while after the snapshot was taken.
            m_clock->set(kNow + 30.0);
            return MockDataFactory::snapshot(target->id(), target->provider(), kNow);
        });
    });

    refreshAndWait(account);

    ASSERT_TRUE(account->snapshot());
    EXPECT_EQ(account->snapshot()->capturedAt, kNow);
    EXPECT_EQ(account->lastRefreshAt(), kNow + 30.0);
}

TEST_F(RefreshTest, OfficialSnapshotMergesIntoExistingMetadata)
{
    const auto account = openAIAccount();
    ProviderConnectionMetadata detected;
    detected.displayName = QStringLiteral("Acme");
    detected.connectionIdentifier = QStringLiteral("proj_1");
    detected.sourceDescription = QStringLiteral("Connection test");
    detected.notes = { QStringLiteral("note") };
    // Earlier metadata from a connection test. Its name, identifier, source and notes must survive
    // the refresh.
    ASSERT_TRUE(account->applyDetectedMetadata(detected));

    refreshAndWait(account);

    const auto metadata = account->detectedMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, QStringLiteral("Acme"));
    EXPECT_EQ(metadata->connectionIdentifier, QStringLiteral("proj_1"));
    EXPECT_EQ(metadata->sourceDescription, QStringLiteral("Connection test"));
    EXPECT_EQ(metadata->notes, detected.notes);
    // Of all the metadata fields, only the captured time follows the new snapshot.
    EXPECT_EQ(metadata->capturedAt, account->snapshot()->capturedAt);
}

TEST_F(RefreshTest, LocalSnapshotsLeaveTheMetadataAlone)
{
    ProviderConnectionMetadata detected;
    detected.sourceDescription = QStringLiteral("Connection test");
    // Mock and manual accounts both produce local snapshots, which must leave detected metadata
    // untouched.
    for (const ConnectionMode mode : { ConnectionMode::mock, ConnectionMode::manual }) {
        const auto account = addAccount(AIProvider::anthropic, mode);
        // Previous results are needed because a manual account without a snapshot refreshes as
        // unsupported.
        givePreviousResults(*account);
        ASSERT_TRUE(account->setDetectedMetadata(detected));
        const auto before = account->detectedMetadataData();

        refreshAndWait(account);

        // Streams the mode's raw value so that a failure names the loop iteration.
        EXPECT_EQ(account->syncStatus(), SyncStatus::current) << rawValue(mode).toStdString();
        EXPECT_EQ(account->detectedMetadataData(), before);
        EXPECT_EQ(account->snapshot()->source, mode == ConnectionMode::mock ? UsageSource::mock : UsageSource::manual);
    }
}

// In flight and concurrency -------------------------------------------------------------------------------------

TEST_F(RefreshTest, SecondRefreshWhileOneIsInFlightSendsNothing)
{
    const auto account = openAIAccount();
    // The 100 ms delay keeps the first refresh in flight while the second call is made.
    serveOpenAI(90, 100ms);
    QSignalSpy changes(&m_controller->refresh(), &RefreshCoordinator::refreshingChanged);

    m_controller->refresh().refresh(account);
    // The id enters the refreshing set as soon as refresh is called, before any answer arrives.
    EXPECT_TRUE(m_controller->refresh().refreshingIDs().contains(account->id()));
    m_controller->refresh().refresh(account);
    ASSERT_TRUE(waitForRefreshes());

    EXPECT_EQ(m_server.requestsTo(kUsagePath).size(), 1u);
    EXPECT_EQ(m_server.requestsTo(kCostsPath).size(), 1u);
    // Two changes: the id joining the refreshing set and leaving it. The ignored second call adds
    // neither.
    EXPECT_EQ(changes.count(), 2);

    // Once it ended, a new call starts a new refresh.
    refreshAndWait(account);
    // Once the first refresh ended, a new call reaches the server again, bringing usage requests
    // to two.
    EXPECT_EQ(m_server.requestsTo(kUsagePath).size(), 2u);
}

TEST_F(RefreshTest, AccountsRefreshConcurrently)
{
    std::vector<std::shared_ptr<ProviderAccount>> accounts;
    for (int index = 0; index < 10; ++index)
        accounts.push_back(openAIAccount());
    int started = 0;
    int answered = 0;
    // The counters are captured by reference. started counts providers made, and answered counts
    // fetches that ran.
    m_controller->refresh().setProviderMaker([&started, &answered](const std::shared_ptr<ProviderAccount> &account) {
        ++started;
        return std::make_unique<StubUsageProvider>(
            [&answered, account] {
                ++answered;
                return MockDataFactory::snapshot(account->id(), account->provider(), kNow);
            },
            20ms);
    });

    m_controller->refresh().refreshAllAccounts();

    // Every fetch is under way before the first one answers.
    EXPECT_EQ(started, 10);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(m_controller->refresh().refreshingIDs().size(), 10);
    ASSERT_TRUE(waitForRefreshes());
    EXPECT_EQ(answered, 10);
    for (const auto &account : accounts)
        EXPECT_EQ(account->syncStatus(), SyncStatus::current);
}

TEST_F(RefreshTest, CostsAreAskedOnlyOnceUsageHasAnswered)
{
    const auto account = openAIAccount();
    // Usage never answers, and the 300 ms timeout ends the refresh.
    m_server.on(kUsagePath, HttpTestServer::Reply::stalled());
    m_timeout = 300ms;

    refreshAndWait(account);

    // The usage request never answered, so nothing else was sent.
    ASSERT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(m_server.requests()[0].path, QByteArray(kUsagePath));

    // Healthy routes are restored and the request log is cleared, so the next counts cover only
    // the second refresh.
    serveOpenAI(90);
    m_server.clearRequests();
    refreshAndWait(account);
    ASSERT_EQ(m_server.requests().size(), 2u);
    EXPECT_EQ(m_server.requests()[0].path, QByteArray(kUsagePath));
    // The order shows the costs request is sent only after the usage answer.
    EXPECT_EQ(m_server.requests()[1].path, QByteArray(kCostsPath));
}

TEST_F(RefreshTest, ResultGoesToTheAccountObjectRefreshedNotToAnotherWithItsID)
{
    // A damaged store can hold two records with one id.
    const auto first = openAIAccount();
    // A second record with the first account's id, an Anthropic mock.
    ProviderAccount::Parameters parameters;
    parameters.id = first->id();
    parameters.provider = AIProvider::anthropic;
    parameters.label = QStringLiteral("Twin");
    parameters.connectionMode = ConnectionMode::mock;
    parameters.createdAt = kNow;
    const auto twin = addAccount(parameters);
    // A lookup by id finds the first account, so a result routed by id would land on the wrong
    // object.
    ASSERT_EQ(m_store->account(first->id()), first);
    const ProviderAccountValues firstBefore = first->storedValues();
    m_controller->refresh().setProviderMaker([](const std::shared_ptr<ProviderAccount> &account) {
        return std::make_unique<StubUsageProvider>(
            [account] { return MockDataFactory::snapshot(account->id(), account->provider(), kNow); });
    });

    refreshAndWait(twin);

    EXPECT_EQ(twin->syncMessage(), QStringLiteral("Refresh completed"));
    // The clock was not moved, so the twin's refresh time is kNow.
    EXPECT_EQ(twin->lastRefreshAt(), kNow);
    // The first account keeps every stored value.
    EXPECT_EQ(first->storedValues(), firstBefore);
}

// Urgent notices ------------------------------------------------------------------------------------------------

TEST_F(RefreshTest, UrgentAccountNotifiesOncePerEpisode)
{
    const auto account = openAIAccount();
    // Notices are switched on; the episode rules below depend on it.
    m_settings->setThresholdNotificationsEnabled(true);
    struct Step {
        int remainingRequests;
        bool failUsage;
        size_t postsAfter;
        bool notifiedAfter;
    };
    const Step steps[] = {
        { 5, false, 1, true }, // crosses into urgent: one notice
        { 5, false, 1, true }, // still urgent: none
        { 5, true, 1, true }, // a failure neither notifies nor clears
        { 90, false, 1, false }, // calm again: the episode ends
        { 5, false, 2, true }, // the next crossing notifies again
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.remainingRequests);
        serveOpenAI(step.remainingRequests);
        // Overrides only the usage route after serveOpenAI, so costs stay healthy and the refresh
        // fails on usage.
        if (step.failUsage)
            m_server.on(kUsagePath, HttpTestServer::Reply::json(500, "{}"));

        refreshAndWait(account);

        EXPECT_EQ(m_notifier->posted().size(), step.postsAfter);
        // The notified-urgent set remembers an open episode, and a calm refresh removes the
        // account from it.
        EXPECT_EQ(m_controller->refresh().notifiedUrgentIDs().contains(account->id()), step.notifiedAfter);
    }
    const NotificationRequest &notice = m_notifier->posted().front();
    // The notice identifier is built from the account's secret reference, and the body quotes its
    // label.
    EXPECT_EQ(notice.identifier, QStringLiteral("usage-urgent-") + account->secretReference());
    EXPECT_EQ(notice.body, QStringLiteral("OpenAI \u00B7 Team is at or above a tracked usage limit."));
}

TEST_F(RefreshTest, CalmRefreshEndsTheEpisodeWhateverTheSetting)
{
    const auto account = openAIAccount();
    m_settings->setThresholdNotificationsEnabled(true);
    serveOpenAI(5);
    refreshAndWait(account);
    ASSERT_EQ(m_notifier->posted().size(), 1u);

    // Turning notices off does not forget the open episode.
    m_settings->setThresholdNotificationsEnabled(false);
    serveOpenAI(5);
    refreshAndWait(account);
    EXPECT_TRUE(m_controller->refresh().notifiedUrgentIDs().contains(account->id()));
    // A calm refresh clears the episode even while notices are off.
    serveOpenAI(90);
    refreshAndWait(account);
    EXPECT_FALSE(m_controller->refresh().notifiedUrgentIDs().contains(account->id()));

    // Found urgent while notices are off: not announced and not remembered, so switching on announces it.
    serveOpenAI(5);
    refreshAndWait(account);
    EXPECT_EQ(m_notifier->posted().size(), 1u);
    EXPECT_FALSE(m_controller->refresh().notifiedUrgentIDs().contains(account->id()));
    // The route still answers 5 requests left, so the next refresh with notices on finds the
    // account urgent and announces it.
    m_settings->setThresholdNotificationsEnabled(true);
    refreshAndWait(account);
    EXPECT_EQ(m_notifier->posted().size(), 2u);
}

// Deletion and closing while a refresh is out -------------------------------------------------------------------

TEST_F(RefreshTest, AccountDeletedMidRefreshStaysDeleted)
{
    const auto doomed = openAIAccount();
    const auto kept = openAIAccount();
    // Both accounts would be urgent after the 200 ms delay, so any notice shows which refresh was
    // written.
    serveOpenAI(5, 200ms);
    m_settings->setThresholdNotificationsEnabled(true);
    QSignalSpy finished(&m_controller->refresh(), &RefreshCoordinator::refreshFinished);

    m_controller->refresh().refreshAllAccounts();
    // The delete is requested and carried out while both refreshes are in flight.
    m_controller->windowState().requestDelete(doomed->id());
    m_controller->deleteSelectedAccount();
    ASSERT_TRUE(waitForRefreshes());

    // Both refreshes still end and signal, including the deleted account's.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_TRUE(m_controller->refresh().refreshingIDs().isEmpty());
    EXPECT_FALSE(m_store->account(doomed->id()));
    EXPECT_FALSE(m_store->hasChanges());
    // Only the surviving account was written and announced.
    EXPECT_EQ(kept->syncStatus(), SyncStatus::current);
    // The deleted account object keeps its previous refresh time: its result was dropped.
    EXPECT_EQ(doomed->lastRefreshAt(), kPreviousRefresh);
    ASSERT_EQ(m_notifier->posted().size(), 1u);
    EXPECT_EQ(m_notifier->posted().front().identifier, QStringLiteral("usage-urgent-") + kept->secretReference());
    const auto stored = reopenedAccounts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->id(), kept->id());
}

TEST_F(RefreshTest, ClosingTheWindowMidRefreshWritesNothing)
{
    const auto account = openAIAccount();
    serveOpenAI(90, 200ms);
    m_controller->refresh().refresh(account);

    // Destroying the controller while the 200 ms reply is outstanding.
    m_controller.reset();
    QEventLoop loop;
    // Waiting 600 ms, well past the reply's delay, so a late result would have had time to be
    // written.
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(account->lastRefreshAt(), kPreviousRefresh);
    EXPECT_FALSE(m_store->hasChanges());
}

// What the menu command refreshes -------------------------------------------------------------------------------

TEST_F(RefreshTest, RefreshSelectionFollowsTheSidebar)
{
    // Mock accounts, so refreshes need no server; the stub records each id asked for.
    const auto openAI = addAccount(AIProvider::openAI, ConnectionMode::mock);
    const auto claude = addAccount(AIProvider::anthropic, ConnectionMode::mock);
    const auto claudeToo = addAccount(AIProvider::anthropic, ConnectionMode::mock);
    std::vector<QUuid> asked;
    m_controller->refresh().setProviderMaker([&asked](const std::shared_ptr<ProviderAccount> &account) {
        asked.push_back(account->id());
        return std::make_unique<StubUsageProvider>(
            [account] { return MockDataFactory::snapshot(account->id(), account->provider(), kNow); });
    });
    struct Case {
        SidebarSelection selection;
        std::vector<QUuid> refreshed;
    };
    // Expected ids follow the order in which the accounts were added. A provider or account id
    // with no match refreshes nothing.
    const Case cases[] = {
        { SidebarSelection::ofProvider(AIProvider::anthropic), { claude->id(), claudeToo->id() } },
        { SidebarSelection::ofProvider(AIProvider::gemini), {} },
        { SidebarSelection::ofAccount(openAI->id()), { openAI->id() } },
        { SidebarSelection::ofAccount(QUuid::createUuid()), {} },
        { SidebarSelection::overview(), { openAI->id(), claude->id(), claudeToo->id() } },
    };
    for (const Case &testCase : cases) {
        asked.clear();
        m_controller->windowState().setSelection(testCase.selection);
        // Refreshes what the current sidebar selection covers; the wait and comparison follow
        // before the next case clears the record.
        m_controller->refreshSelection();
        ASSERT_TRUE(waitForRefreshes());
        EXPECT_EQ(asked, testCase.refreshed);
    }
}

} // namespace
} // namespace tallyvane::test
