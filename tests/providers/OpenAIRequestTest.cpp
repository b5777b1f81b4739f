// What the six requests put on the wire.
#include "OpenAIServerTest.h"

#include "providers/OpenAIRequests.h"
#include "providers/UsageProviderError.h"

namespace tallyvane::test {
namespace {

using Items = QList<QPair<QString, QString>>;
using Reply = HttpTestServer::Reply;

// Query times are whole Unix seconds written as decimal text. kNowUnix is kNow with its fraction
// dropped.
const QString kNowText = QString::number(openai::kNowUnix);
// The connection probe's window: one hour before now.
const QString kHourAgoText = QString::number(openai::kNowUnix - 3600);
// The refresh window: 30 * 86400 = 2,592,000 seconds before now, matching range().
const QString kMonthAgoText = QString::number(openai::kNowUnix - 30 * 86400);

// Adds canned replies and header checks on top of the loopback server from OpenAIServerTest.
class OpenAIRequestTest : public OpenAIServerTest {
protected:
    // Every request answered, with exactly one active project so the connection test reaches all five requests.
    void serveEverything()
    {
        // Only the usage reply carries rate-limit headers.
        server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders));
        server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));
        server.on(openai::kProjectsPath,
            Reply::json(200,
                openai::list({ openai::project("proj_abc", "Main", "active"),
                    openai::project("proj_old", "Old", "archived") })));
        server.on(
            "/v1/organization/projects/proj_abc", Reply::json(200, openai::project("proj_abc", "Main", "active")));
        // An empty rate-limit list still counts as a successful answer.
        server.on("/v1/organization/projects/proj_abc/rate_limits", Reply::json(200, openai::list({})));
    }

    static void expectAuthorized(const HttpTestServer::Request &request)
    {
        EXPECT_EQ(request.method, "GET");
        // The key's "+" must arrive exactly as given in the bearer header.
        EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer sk-admin-test+key"));
        EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
        // The app's own name and the build's version, never the "Mozilla/5.0" Qt sends when told nothing.
        EXPECT_EQ(request.header("User-Agent"), QByteArray("Tallyvane/" TALLYVANE_PROJECT_VERSION));
    }
};

// A connection check probes usage with 1h buckets and limit 1 over the last hour, then costs, the
// project list, the chosen project and its rate limits, in that order.
TEST_F(OpenAIRequestTest, ConnectionTestSendsItsFiveRequestsExactly)
{
    serveEverything();

    ASSERT_TRUE(connect(account()).value);

    const std::vector<HttpTestServer::Request> &requests = server.requests();
    // Exactly five requests, so nothing is retried or requested twice.
    ASSERT_EQ(requests.size(), 5u);
    for (const HttpTestServer::Request &request : requests)
        expectAuthorized(request);

    EXPECT_EQ(requests[0].path, openai::kUsagePath);
    EXPECT_EQ(requests[0].queryItems(),
        (Items {
            { "start_time", kHourAgoText }, { "end_time", kNowText }, { "bucket_width", "1h" }, { "limit", "1" } }));
    // The last hour, still in daily buckets.
    EXPECT_EQ(requests[1].path, openai::kCostsPath);
    EXPECT_EQ(requests[1].queryItems(),
        (Items {
            { "start_time", kHourAgoText }, { "end_time", kNowText }, { "bucket_width", "1d" }, { "limit", "31" } }));
    EXPECT_EQ(requests[2].path, openai::kProjectsPath);
    // The raw query is compared byte for byte, which pins parameter order and
    // include_archived=false.
    EXPECT_EQ(requests[2].rawQuery, "limit=100&include_archived=false");
    EXPECT_EQ(requests[3].path, "/v1/organization/projects/proj_abc");
    EXPECT_EQ(requests[3].rawQuery, "");
    EXPECT_EQ(requests[4].path, "/v1/organization/projects/proj_abc/rate_limits");
    EXPECT_EQ(requests[4].rawQuery, "limit=100");
}

// A refresh sends only usage and then costs, both over the 30-day range in daily buckets.
TEST_F(OpenAIRequestTest, RefreshSendsUsageThenCostsExactly)
{
    serveEverything();

    ASSERT_TRUE(refresh(account()).value);

    const std::vector<HttpTestServer::Request> &requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    expectAuthorized(requests[0]);
    expectAuthorized(requests[1]);
    EXPECT_EQ(requests[0].path, openai::kUsagePath);
    // 31 daily buckets: the 30 days back from now touch 31 UTC days, today's included.
    EXPECT_EQ(requests[0].queryItems(),
        (Items { { "start_time", kMonthAgoText }, { "end_time", kNowText }, { "bucket_width", "1d" }, { "limit", "31" },
            { "group_by[]", "model" }, { "group_by[]", "api_key_id" }, { "group_by[]", "user_id" } }));
    EXPECT_EQ(requests[1].path, openai::kCostsPath);
    EXPECT_EQ(requests[1].queryItems(),
        (Items {
            { "start_time", kMonthAgoText }, { "end_time", kNowText }, { "bucket_width", "1d" }, { "limit", "31" } }));
}

// Filters come from the account's identity, model and agent texts, and are checked on both refresh
// and connect.
TEST_F(OpenAIRequestTest, FiltersFollowInOrderAndAreEncoded)
{
    serveEverything();
    // "uſer:" lower-cases to itself, so it is no user filter (case folding would have read it as one).
    const auto filtered = account(QStringLiteral("  team a+b  \n"), QStringLiteral("x, ,y,x"),
        QStringLiteral("key:abc, USER:Bob , team,Key: k1,key:,uſer:zed"));

    ASSERT_TRUE(refresh(filtered).value);
    // Clearing the log makes index 0 the connect probe rather than the earlier refresh's usage
    // request.
    server.clearRequests();
    ASSERT_TRUE(connect(filtered).value);

    // Worked example. The identity is trimmed to "team a+b". Models split on commas: blank entries
    // are dropped, while order and the duplicate x are kept. Agent entries are trimmed and their
    // key:/user: prefix matches in any case, but the value after the colon is not trimmed (" k1").
    // An empty value is kept. "team" has no prefix and is dropped.
    const Items filters { { "project_ids[]", "team a+b" }, { "models[]", "x" }, { "models[]", "y" },
        { "models[]", "x" }, { "api_key_ids[]", "abc" }, { "user_ids[]", "Bob" }, { "api_key_ids[]", " k1" },
        { "api_key_ids[]", "" } };
    const HttpTestServer::Request probe = server.requests().at(0);
    // mid(4) skips the four fixed range items that every request starts with.
    EXPECT_EQ(probe.queryItems().mid(4), filters);
    // "+" and blanks travel percent-encoded, so the server cannot read "+" as a blank.
    EXPECT_TRUE(probe.rawQuery.contains("team%20a%2Bb")) << probe.rawQuery.toStdString();
    EXPECT_FALSE(probe.rawQuery.contains('+'));
    EXPECT_FALSE(probe.rawQuery.contains(' '));

    const HttpTestServer::Request costs = server.requests().at(1);
    // The costs request takes only the project filter; model and agent filters are left off.
    EXPECT_EQ(costs.queryItems().mid(4), (Items { { "project_ids[]", "team a+b" } }));
}

TEST_F(OpenAIRequestTest, UsageRequestCarriesTheSameFiltersAfterItsGrouping)
{
    serveEverything();

    ASSERT_TRUE(
        refresh(account(QStringLiteral(" proj_1 "), QStringLiteral("gpt-4o"), QStringLiteral("user:u1"))).value);

    const Items items = server.requests().at(0).queryItems();
    // 10 items = 4 range items + 3 group_by[] + 3 filters, so the filters come after the grouping.
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(
        items.mid(7), (Items { { "project_ids[]", "proj_1" }, { "models[]", "gpt-4o" }, { "user_ids[]", "u1" } }));
}

// An identity made only of whitespace trims to empty, so no project_ids[] item is added.
TEST_F(OpenAIRequestTest, IdentityOfBlanksNamesNoProject)
{
    serveEverything();

    ASSERT_TRUE(connect(account(QStringLiteral(" \t\n "))).value);

    const std::vector<HttpTestServer::Request> &requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].queryItems().size(), 4);
    EXPECT_EQ(requests[1].queryItems().size(), 4);
    // So the project is looked for in the list instead.
    EXPECT_EQ(requests[2].path, openai::kProjectsPath);
}

// The id is percent-encoded as a single segment, so "/" becomes %2F and "?" becomes %3F.
TEST_F(OpenAIRequestTest, ProjectIdIsOneEscapedPathSegment)
{
    // A slash or a query character in the id must not reach another endpoint.
    server.on("/v1/organization/projects/team%20a%2Fb%3Fx", Reply::json(200, openai::project("p", "Team", "active")));
    // No project list is fetched here, because the identity already names the project.
    server.on(openai::kUsagePath, Reply::json(200, openai::kEmptyUsageBody));

    ASSERT_TRUE(connect(account(QStringLiteral("team a/b?x"))).value);

    std::vector<QByteArray> paths;
    for (const HttpTestServer::Request &request : server.requests())
        paths.push_back(request.path);
    EXPECT_EQ(paths,
        (std::vector<QByteArray> { openai::kUsagePath, openai::kCostsPath, "/v1/organization/projects/team%20a%2Fb%3Fx",
            "/v1/organization/projects/team%20a%2Fb%3Fx/rate_limits" }));
}

// Empty, "." and ".." throw because URL dot-segment handling would rewrite the path. "..." is an
// ordinary segment and is kept verbatim.
TEST(OpenAIRequestsTest, DotSegmentsAreNotProjectIds)
{
    const QUrl base(QStringLiteral("https://api.openai.com"));
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        EXPECT_THROW(OpenAIRequests::project(base, id), UsageProviderError);
        EXPECT_THROW(OpenAIRequests::projectRateLimits(base, id), UsageProviderError);
    }
    EXPECT_EQ(OpenAIRequests::project(base, QStringLiteral("...")).toEncoded(),
        "https://api.openai.com/v1/organization/projects/...");
}

// Instants count seconds from a reference date. unixSeconds shifts them by
// kReferenceDateUnixOffset and truncates toward zero. Non-finite or huge values give nullopt.
TEST(OpenAIRequestsTest, TimesDropTheirFraction)
{
    struct Case {
        Instant instant;
        std::optional<QString> text;
    };
    // kNow is 736257600.9; adding the offset gives 1714564800.9, written as 1714564800. The offset
    // is 1714564800 - 736257600 = 978307200.
    const Case cases[] = {
        { openai::kNow, kNowText }, // .9 after a whole second: that second
        { -kReferenceDateUnixOffset, QStringLiteral("0") },
        { -kReferenceDateUnixOffset - 0.5, QStringLiteral("0") }, // toward zero before 1970 too
        { -kReferenceDateUnixOffset - 1.5, QStringLiteral("-1") },
        { std::numeric_limits<double>::infinity(), std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { 1e300, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenAIRequests::unixSeconds(c.instant), c.text) << c.instant;
}

// An infinite end time cannot be written as Unix seconds, so each builder throws its own
// invalid-URL error before anything is sent.
TEST(OpenAIRequestsTest, RangeThatCannotBeWrittenSendsNothing)
{
    const QUrl base(QStringLiteral("https://api.openai.com"));
    const DateInterval endless { 0.0, std::numeric_limits<double>::infinity() };
    try {
        OpenAIRequests::usage(base, {}, endless);
        ADD_FAILURE() << "no error";
    } catch (const UsageProviderError &error) {
        EXPECT_EQ(error, UsageProviderError::server(QStringLiteral("The OpenAI usage URL was invalid.")));
    }
    try {
        OpenAIRequests::costs(base, {}, endless);
        ADD_FAILURE() << "no error";
    } catch (const UsageProviderError &error) {
        EXPECT_EQ(error, UsageProviderError::server(QStringLiteral("The OpenAI costs URL was invalid.")));
    }
}

} // namespace
} // namespace tallyvane::test
