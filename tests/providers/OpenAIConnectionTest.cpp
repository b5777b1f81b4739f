// The connection test: probe, cost check and project detection.
#include "OpenAIServerTest.h"

#include "providers/UsageProviderError.h"

namespace tallyvane::test {
namespace {

using Reply = HttpTestServer::Reply;

// Notes the connection metadata may carry. Each case lists the ones it expects, in order, and
// every successful connection starts with N1 and N2.
const QString N1 = QStringLiteral("Detected from official OpenAI organization usage data.");
const QString N2
    = QStringLiteral("OpenAI exposes project names and rate-limit ceilings, not a consumer subscription tier.");
// Added when the project list held exactly one project whose status is exactly "active".
const QString N3 = QStringLiteral("One active project was detected automatically and used to scope its limits.");
// Added when more than one project is exactly "active"; no project is then chosen.
const QString N4 = QStringLiteral("Multiple active projects were found; response headers are shown until a project "
                                  "is selected in Edit Subscription.");
// Added when the project list request itself failed.
const QString N5 = QStringLiteral("The project list was unavailable; response headers are used when present.");
// Added whenever the connection ends with no project ID.
const QString N6 = QStringLiteral("Add a project ID to detect its friendly name and per-model rate-limit ceilings.");
// Added when the single-project request failed but an ID was known.
const QString N7
    = QStringLiteral("The project name could not be read; the project ID remains the connection identity.");
// Added when the rate-limits request failed or its body could not be read.
const QString N8
    = QStringLiteral("Project rate-limit ceilings were unavailable; response headers are used when present.");
// Added when there are neither header windows nor detected windows.
const QString N9 = QStringLiteral("No rate-limit ceiling was returned by the provider.");

// gpt-4o has requests per minute (500) and per day (0), and dall-e-3 has tokens per minute. These
// give the three kDetectedWindows. The images field yields no window, and the day ceiling of 0 is
// kept. The model scope is the sorted set, "dall-e-3, gpt-4o".
const QByteArray kRateLimitsBody
    = openai::list({ R"({"object":"project.rate_limit","id":"rl-a","model":"gpt-4o","max_requests_per_1_minute":500,
         "max_requests_per_1_day":0,"max_images_per_1_minute":10})",
        R"({"object":"project.rate_limit","id":"rl-b","model":"dall-e-3","max_tokens_per_1_minute":9000})" });
// No entry has a ceiling, so no windows are detected and the header windows stay. The empty model
// name is dropped from the scope, which sorts to "gpt-4o, o3".
const QByteArray kModelsOnlyRateLimitsBody = openai::list(
    { R"({"id":"rl-c","model":"o3"})", R"({"id":"rl-d","model":"gpt-4o"})", R"({"id":"rl-e","model":""})" });

// Wraps project objects in the list envelope that the projects endpoint returns.
Reply projectList(const QList<QByteArray> &projects)
{
    return Reply::json(200, openai::list(projects));
}

// identity is the account's project text, and rateHeaders chooses whether the probe carries
// rate-limit headers. Each unset reply leaves its path without a route. requests is the total the
// server should see, and the remaining fields are the metadata expected.
struct DetectionCase {
    const char *name;
    QString identity;
    bool rateHeaders;
    std::optional<Reply> projects;
    std::optional<Reply> project;
    std::optional<Reply> rateLimits;
    size_t requests;
    std::vector<QString> notes;
    QString displayName;
    std::optional<QString> identityDetail;
    std::optional<QString> connectionIdentifier;
    std::vector<QString> windowIDs;
    std::optional<QString> modelScope;
};

// A 500 with an error body, used for every detection step that should fail.
const Reply kFailure = Reply::json(500, R"({"error":{"message":"down"}})");
// The single-project reply for proj_1, named Main.
const Reply kMainProject = Reply::json(200, openai::project("proj_1", "Main", "active"));
// Windows built from the probe's response headers when no ceiling was detected.
const std::vector<QString> kHeaderWindows { "requests-rate-window", "tokens-rate-window" };
const std::vector<QString> kDetectedWindows { "detected-rl-a-requests-minute", "detected-rl-a-requests-day",
    "detected-rl-b-tokens-minute" };
// Display name used whenever no project name was read.
const QString kOrganization = QStringLiteral("OpenAI API organization");
// Display name once the project's name, Main, was read.
const QString kMain = QStringLiteral("OpenAI API · Main");

// gtest prints a case with PrintTo, so failure output shows only the scenario name instead of the
// struct's bytes.
void PrintTo(const DetectionCase &c, std::ostream *os)
{
    *os << c.name;
}

// Parameterised over DetectionCase, with the server and account helpers from OpenAIServerTest.
class DetectionTest : public OpenAIServerTest, public ::testing::WithParamInterface<DetectionCase> { };

TEST_P(DetectionTest, FollowsTheProjectAsFarAsItCan)
{
    const DetectionCase &c = GetParam();
    // The usage probe always succeeds; only its headers vary between cases.
    server.on(openai::kUsagePath,
        Reply::json(200, openai::kUsageBody, c.rateHeaders ? openai::kRateLimitHeaders : openai::Headers {}));
    // Costs always succeed, so they never add a note or change the count of requests.
    server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));
    if (c.projects)
        server.on(openai::kProjectsPath, *c.projects);
    if (c.project)
        server.on("/v1/organization/projects/proj_1", *c.project);
    if (c.rateLimits)
        server.on("/v1/organization/projects/proj_1/rate_limits", *c.rateLimits);

    // The account's identity is the project text; surrounding whitespace is trimmed, so "
    // proj_1\n" reaches proj_1.
    const auto outcome = connect(account(c.identity));

    ASSERT_TRUE(outcome.value);
    ASSERT_TRUE(outcome.value->metadata);
    const ProviderConnectionMetadata &metadata = *outcome.value->metadata;
    // For example, a named project costs 4 requests (usage, costs, project, rate limits). A lookup
    // through the list costs 5, and a list with no single active project stops at 3.
    EXPECT_EQ(server.requests().size(), c.requests);
    EXPECT_EQ(metadata.notes, c.notes);
    EXPECT_EQ(metadata.displayName, c.displayName);
    EXPECT_EQ(metadata.identityDetail, c.identityDetail);
    EXPECT_EQ(metadata.connectionIdentifier, c.connectionIdentifier);
    std::vector<QString> windowIDs;
    for (const UsageWindow &window : metadata.windows)
        windowIDs.push_back(window.id);
    // Only the window ids are compared here; RateLimitWindowsOfOneEntry checks full windows.
    EXPECT_EQ(windowIDs, c.windowIDs);
    EXPECT_EQ(metadata.modelScope, c.modelScope);
    // The description stays the same whichever detection steps succeeded.
    EXPECT_EQ(
        metadata.sourceDescription, QStringLiteral("Official OpenAI organization usage and project rate-limit APIs"));
    // The capture time is the fixed clock's instant, since nothing here moves the clock.
    EXPECT_EQ(metadata.capturedAt, openai::kNow);
}

// Status matching is exact and case-sensitive: "Active" and "archived" do not count, so a list of
// one "active" project picks proj_1. A blank identity reads as no project. When rate limits are
// not read, the model scope comes from the usage body, "gpt-4o, gpt-4o-mini".
INSTANTIATE_TEST_SUITE_P(Scenarios, DetectionTest,
    ::testing::Values(DetectionCase { "named project read whole", " proj_1\n", true, std::nullopt, kMainProject,
                          Reply::json(200, kRateLimitsBody), 4, { N1, N2 }, kMain, QStringLiteral("Main"),
                          QStringLiteral("proj_1"), kDetectedWindows, QStringLiteral("dall-e-3, gpt-4o") },
        DetectionCase { "one active project found", "", true,
            projectList({ openai::project("proj_1", "Main", "active"), openai::project("proj_2", "Old", "archived"),
                openai::project("proj_3", "Shut", "Active") }),
            kMainProject, Reply::json(200, kRateLimitsBody), 5, { N1, N2, N3 }, kMain, QStringLiteral("Main"),
            QStringLiteral("proj_1"), kDetectedWindows, QStringLiteral("dall-e-3, gpt-4o") },
        DetectionCase { "two active projects", "", false,
            projectList({ openai::project("proj_1", "A", "active"), openai::project("proj_2", "B", "active") }),
            std::nullopt, std::nullopt, 3, { N1, N2, N4, N6, N9 }, kOrganization, std::nullopt, std::nullopt, {},
            QStringLiteral("gpt-4o, gpt-4o-mini") },
        DetectionCase { "two active projects with headers", "", true,
            projectList({ openai::project("proj_1", "A", "active"), openai::project("proj_2", "B", "active") }),
            std::nullopt, std::nullopt, 3, { N1, N2, N4, N6 }, kOrganization, std::nullopt, std::nullopt,
            kHeaderWindows, QStringLiteral("gpt-4o, gpt-4o-mini") },
        DetectionCase { "no project exactly active", "  \n ", false,
            projectList({ openai::project("proj_1", "A", "Active") }), std::nullopt, std::nullopt, 3,
            { N1, N2, N6, N9 }, kOrganization, std::nullopt, std::nullopt, {}, QStringLiteral("gpt-4o, gpt-4o-mini") },
        DetectionCase { "project list fails", "", false, kFailure, std::nullopt, std::nullopt, 3,
            { N1, N2, N5, N6, N9 }, kOrganization, std::nullopt, std::nullopt, {},
            QStringLiteral("gpt-4o, gpt-4o-mini") },
        DetectionCase { "project fails, ceilings read", " proj_1\t", true, std::nullopt, kFailure,
            Reply::json(200, kRateLimitsBody), 4, { N1, N2, N7 }, kOrganization, std::nullopt, QStringLiteral("proj_1"),
            kDetectedWindows, QStringLiteral("dall-e-3, gpt-4o") },
        DetectionCase { "ceilings fail", "proj_1", true, std::nullopt, kMainProject, Reply::json(200, "not json"), 4,
            { N1, N2, N8 }, kMain, QStringLiteral("Main"), QStringLiteral("proj_1"), kHeaderWindows,
            QStringLiteral("gpt-4o, gpt-4o-mini") },
        DetectionCase { "every detection step fails", "", false,
            projectList({ openai::project("proj_1", "Main", "active") }), Reply::json(404, "{}"), kFailure, 5,
            { N1, N2, N3, N7, N8, N9 }, kOrganization, std::nullopt, QStringLiteral("proj_1"), {},
            QStringLiteral("gpt-4o, gpt-4o-mini") },
        DetectionCase { "ceilings without numbers keep header windows", "proj_1", true, std::nullopt, kMainProject,
            Reply::json(200, kModelsOnlyRateLimitsBody), 4, { N1, N2 }, kMain, QStringLiteral("Main"),
            QStringLiteral("proj_1"), kHeaderWindows, QStringLiteral("gpt-4o, o3") }),
    openai::caseName<DetectionCase>);

// Only an empty key or a failed probe makes connect fail. A 5xx becomes "Provider server error",
// while other statuses name the HTTP code. 401 and 429 map to their own error kinds.
TEST_F(OpenAIServerTest, ConnectionFailsOnlyForAnEmptyKeyOrAFailedProbe)
{
    // Costs are routed so that a failure can only come from the probe.
    server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));
    struct Case {
        const char *name;
        QString key;
        Reply probe;
        UsageProviderError error;
    };
    const Case cases[] = {
        { "empty key", QString(), Reply::json(200, openai::kUsageBody), UsageProviderError::missingCredential() },
        { "401", QStringLiteral("sk"), Reply::json(401, "{}"), UsageProviderError::unauthorized() },
        { "429", QStringLiteral("sk"), Reply::json(429, "{}"), UsageProviderError::rateLimited() },
        { "404", QStringLiteral("sk"), Reply::json(404, "{}"),
            UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 404.")) },
        { "503", QStringLiteral("sk"), Reply::json(503, "{}"),
            UsageProviderError::server(QStringLiteral("Provider server error (503).")) },
    };
    for (const Case &c : cases) {
        // Clears the server's record so that each case counts only its own requests.
        server.clearRequests();
        server.on(openai::kUsagePath, c.probe);
        const auto outcome = connect(account(), c.key);
        ASSERT_NE(outcome.errorAs<UsageProviderError>(), nullptr) << c.name;
        EXPECT_EQ(*outcome.errorAs<UsageProviderError>(), c.error) << c.name;
        // Nothing follows a failed probe; an empty key sends nothing at all.
        EXPECT_EQ(server.requests().size(), c.key.isEmpty() ? 0u : 1u) << c.name;
    }
}

// A key of only blanks is not refused locally; it is sent, and the 401 decides.
TEST_F(OpenAIServerTest, BlankKeyIsSentAndTheAPIDecides)
{
    server.on(openai::kUsagePath, Reply::json(401, "{}"));

    const auto outcome = connect(account(), QStringLiteral(" "));

    ASSERT_NE(outcome.errorAs<UsageProviderError>(), nullptr);
    ASSERT_EQ(server.requests().size(), 1u);
    // The header arrives as just the scheme, with nothing after "Bearer".
    EXPECT_EQ(server.requests()[0].header("Authorization"), QByteArray("Bearer"));
}

// A cost check that is refused, fails, returns a non-object body or drops the connection turns off
// only the cost flag. It adds no note, and validate reports the same flags as connect.
TEST_F(OpenAIServerTest, FailedCostCheckOnlyClearsTheCostFlag)
{
    // longWindow is false for this account; every other flag is set when costs load.
    const ProviderCapabilities withCosts { .historicalUsage = true,
        .cost = true,
        .shortWindow = true,
        .longWindow = false,
        .remainingRequests = true,
        .remainingTokens = true,
        .resetTimestamps = true };
    ProviderCapabilities withoutCosts = withCosts;
    withoutCosts.cost = false;

    server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders));
    // The identity "p" is used for both the project and rate-limit paths below.
    server.on("/v1/organization/projects/p", Reply::json(200, openai::project("p", "P", "active")));
    server.on("/v1/organization/projects/p/rate_limits", Reply::json(200, kRateLimitsBody));
    struct Case {
        Reply costs;
        ProviderCapabilities capabilities;
    };
    const Case cases[] = { { Reply::json(200, openai::kCostsBody), withCosts },
        { Reply::json(403, "{}"), withoutCosts }, { Reply::json(500, "{}"), withoutCosts },
        { Reply::json(200, "[]"), withoutCosts }, { Reply::dropped(), withoutCosts } };
    // The costs route is replaced on each pass, while the probe and project routes stay.
    for (const Case &c : cases) {
        server.on(openai::kCostsPath, c.costs);
        const auto connection = connect(account(QStringLiteral("p")));
        ASSERT_TRUE(connection.value);
        EXPECT_EQ(connection.value->capabilities, c.capabilities);
        EXPECT_EQ(connection.value->metadata->notes, (std::vector<QString> { N1, N2 }));

        OpenAIUsageProvider provider = connector();
        const auto validated = TaskOutcome<ProviderCapabilities>::of(provider.validate(account(QStringLiteral("p"))));
        EXPECT_EQ(validated.value, c.capabilities);
    }
}

// A header window is built only when its limit header exists. The requests case has limit 100 and
// remaining 120, so used is 100 − 120 = −20, and a reset of "1s" gives now + 1. Remaining tokens
// without a limit are dropped, and a tokens limit without remaining or reset keeps used and
// resetAt empty.
TEST_F(OpenAIServerTest, ProbeWindowsKeepOnlyThoseWithALimit)
{
    // An empty project list means no detected windows, so only header windows are left.
    server.on(openai::kProjectsPath, projectList({}));
    struct Case {
        const char *name;
        openai::Headers headers;
        const char *id;
        double limit;
        std::optional<double> used;
        std::optional<Instant> resetAt;
    };
    const Case cases[] = {
        { "tokens remaining without limit dropped",
            { { "x-ratelimit-limit-requests", "100" }, { "x-ratelimit-remaining-requests", "120" },
                { "x-ratelimit-reset-requests", "1s" }, { "x-ratelimit-remaining-tokens", "5" },
                { "x-ratelimit-reset-tokens", "2s" } },
            "requests-rate-window", 100.0, -20.0, openai::kNow + 1.0 },
        { "tokens limit without remaining kept",
            { { "x-ratelimit-remaining-requests", "3" }, { "x-ratelimit-limit-tokens", "900" } }, "tokens-rate-window",
            900.0, std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        server.on(openai::kUsagePath, Reply::json(200, openai::kEmptyUsageBody, c.headers));

        const auto outcome = connect(account());

        ASSERT_TRUE(outcome.value) << c.name;
        const std::vector<UsageWindow> &windows = outcome.value->metadata->windows;
        ASSERT_EQ(windows.size(), 1u) << c.name;
        EXPECT_EQ(windows[0].id, QString::fromLatin1(c.id)) << c.name;
        EXPECT_EQ(windows[0].limit, c.limit) << c.name;
        EXPECT_EQ(windows[0].used, c.used) << c.name;
        EXPECT_EQ(windows[0].resetAt, c.resetAt) << c.name;
    }
}

// Models named in the probe's results give a sorted, distinct scope: "a, b". Without any, the
// account's own list is used, with entries trimmed and blanks dropped but order and duplicates
// kept: "x, y, x". With neither, there is no scope.
TEST_F(OpenAIServerTest, ModelScopeFromProbeOrAccount)
{
    server.on(openai::kProjectsPath, projectList({}));
    struct Case {
        QByteArray results;
        QString accountModels;
        std::optional<QString> scope;
    };
    const Case cases[] = {
        { R"({"model":"b"},{"model":"a"},{"model":"b"})", QStringLiteral("z"), QStringLiteral("a, b") },
        { R"({"num_model_requests":1})", QStringLiteral(" x, ,y,x "), QStringLiteral("x, y, x") },
        { "", QString(), std::nullopt },
    };
    for (const Case &c : cases) {
        server.on(openai::kUsagePath,
            Reply::json(200, R"({"data":[{"start_time":1714521600,"results":[)" + c.results + "]}]}"));
        const auto outcome = connect(account(QString(), c.accountModels));
        ASSERT_TRUE(outcome.value);
        EXPECT_EQ(outcome.value->metadata->modelScope, c.scope);
    }
}

// The usage body is empty and has no rate headers, so every window comes from the project's
// ceilings. Per-minute entries are short-term, while the day entry is billing with its limit of 0
// kept. The images ceiling gives no window.
TEST_F(OpenAIServerTest, RateLimitWindowsOfOneEntry)
{
    server.on(openai::kUsagePath, Reply::json(200, openai::kEmptyUsageBody));
    server.on("/v1/organization/projects/p", Reply::json(200, openai::project("p", "P", "active")));
    server.on("/v1/organization/projects/p/rate_limits", Reply::json(200, kRateLimitsBody));

    const auto outcome = connect(account(QStringLiteral("p")));

    ASSERT_TRUE(outcome.value);
    const std::vector<UsageWindow> &windows = outcome.value->metadata->windows;
    ASSERT_EQ(windows.size(), 3u);
    // The per-minute window is compared whole, so its title, unit, horizon, note, model and limit
    // all have to match.
    UsageWindow perMinute = openai::window(QStringLiteral("detected-rl-a-requests-minute"),
        QStringLiteral("gpt-4o · Requests / minute"), UsageUnit::requests, UsageHorizon::shortTerm,
        QStringLiteral("Detected from the official OpenAI project rate-limit endpoint"));
    perMinute.modelName = QStringLiteral("gpt-4o");
    perMinute.limit = 500.0;
    EXPECT_EQ(windows[0], perMinute);
    EXPECT_EQ(windows[1].title, QStringLiteral("gpt-4o · Requests / day"));
    EXPECT_EQ(windows[1].horizon, UsageHorizon::billing);
    EXPECT_EQ(windows[1].limit, 0.0);
    EXPECT_EQ(
        windows[1].note, QStringLiteral("Detected daily project ceiling; OpenAI does not report a weekly cap here"));
    EXPECT_EQ(windows[2].title, QStringLiteral("dall-e-3 · Tokens / minute"));
    EXPECT_EQ(windows[2].unit, UsageUnit::tokens);
}

TEST_F(OpenAIServerTest, MetadataKeepsTheProbesCaptureTime)
{
    server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders));
    server.on("/v1/organization/projects/p/rate_limits", Reply::json(200, kRateLimitsBody));
    // Time moves on while detection runs.
    server.setHandler([this](const HttpTestServer::Request &request) -> std::optional<HttpTestServer::Reply> {
        if (request.path != openai::kUsagePath)
            clock->advance(60.0);
        return std::nullopt;
    });

    const auto outcome = connect(account(QStringLiteral("p")));

    ASSERT_TRUE(outcome.value);
    // The metadata's capture time is read when the probe succeeds, before detection moves the
    // clock.
    EXPECT_EQ(outcome.value->metadata->capturedAt, openai::kNow);
    EXPECT_GT(clock->now(), openai::kNow);
}

} // namespace
} // namespace tallyvane::test
