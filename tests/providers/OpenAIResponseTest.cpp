// How every answer of the API ends: as data, or as which error.
#include "OpenAIServerTest.h"

#include "providers/NetworkError.h"
#include "providers/ResponseDecodingError.h"
#include "providers/UsageProviderError.h"

namespace tallyvane::test {
namespace {

using Reply = HttpTestServer::Reply;

// The three ways a failed refresh can end, told apart by the error type the outcome carries.
enum class Ending { providerError, decodingError, networkError };

// error is filled in only for providerError cases and is compared exactly.
struct ResponseCase {
    const char *name;
    Reply reply;
    Ending ending;
    std::optional<UsageProviderError> error = std::nullopt;
};

// gtest prints parameters with this, so a failure shows the case's name instead of raw bytes.
void PrintTo(const ResponseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Parameterised over the status table below, on the shared loopback fixture.
class UsageResponseTest : public OpenAIServerTest, public ::testing::WithParamInterface<ResponseCase> { };

TEST_P(UsageResponseTest, EndsAsTheStatusTableSaysAndSendsNoCostsRequest)
{
    const ResponseCase &c = GetParam();
    timeout = std::chrono::milliseconds(300); // the stalled case waits this long
    server.on(openai::kUsagePath, c.reply);
    // Costs is served successfully, so any costs request would succeed; the test asserts none is
    // sent, which means a failed usage call stops the refresh.
    server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));

    const auto outcome = refresh(account());

    EXPECT_FALSE(outcome.value);
    switch (c.ending) {
    case Ending::providerError: {
        const auto *error = outcome.errorAs<UsageProviderError>();
        ASSERT_NE(error, nullptr);
        // Dereferencing c.error relies on every providerError case setting it.
        EXPECT_EQ(*error, *c.error) << error->errorDescription().toStdString();
        break;
    }
    case Ending::decodingError:
        EXPECT_NE(outcome.errorAs<ResponseDecodingError>(), nullptr);
        EXPECT_EQ(outcome.errorAs<UsageProviderError>(), nullptr);
        break;
    case Ending::networkError:
        EXPECT_NE(outcome.errorAs<NetworkError>(), nullptr);
        break;
    }
    EXPECT_FALSE(server.requestsTo(openai::kUsagePath).empty());
    EXPECT_TRUE(server.requestsTo(openai::kCostsPath).empty());
}

// 401 and 403 map to unauthorized, and 429 to rateLimited. 500 and 599 give "Provider server error
// (N).", and other statuses give "OpenAI returned HTTP N.". A 204 is accepted as a status, but its
// empty body fails to decode.
INSTANTIATE_TEST_SUITE_P(StatusTable, UsageResponseTest,
    ::testing::Values(ResponseCase { "401", Reply::json(401, R"({"error":{"message":"Invalid key"}})"),
                          Ending::providerError, UsageProviderError::unauthorized() },
        ResponseCase { "403", Reply::json(403, R"({"error":{"message":"Forbidden"}})"), Ending::providerError,
            UsageProviderError::unauthorized() },
        ResponseCase { "429", Reply::json(429, R"({"error":{"message":"Slow down"}})"), Ending::providerError,
            UsageProviderError::rateLimited() },
        ResponseCase { "500", Reply::json(500, "{}"), Ending::providerError,
            UsageProviderError::server(QStringLiteral("Provider server error (500).")) },
        ResponseCase { "599", Reply::json(599, "{}"), Ending::providerError,
            UsageProviderError::server(QStringLiteral("Provider server error (599).")) },
        ResponseCase { "404", Reply::json(404, "{}"), Ending::providerError,
            UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 404.")) },
        ResponseCase { "400", Reply::json(400, "{}"), Ending::providerError,
            UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 400.")) },
        // Qt files a 407 under its proxy errors, but the server answered it.
        ResponseCase { "407", Reply::json(407, "{}"), Ending::providerError,
            UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 407.")) },
        // A redirect is answered, never followed, so the key cannot travel to another host.
        ResponseCase { "302", Reply::json(302, "", { { "Location", "http://198.51.100.7/steal" } }),
            Ending::providerError, UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 302.")) },
        // Qt's HTTP client reports bytes that are not HTTP as a closed connection, the same as a drop.
        ResponseCase { "not HTTP", Reply::raw("SSH-2.0-OpenSSH_9.2\r\n"), Ending::networkError },
        ResponseCase { "broken status line", Reply::raw("HTTP/1.1 abc\r\n\r\n"), Ending::networkError },
        ResponseCase { "204 empty body", Reply::json(204, ""), Ending::decodingError },
        ResponseCase { "not JSON", Reply::json(200, "<html>oops</html>"), Ending::decodingError },
        ResponseCase { "no data key", Reply::json(200, R"({"object":"page"})"), Ending::decodingError },
        ResponseCase {
            "bucket without start_time", Reply::json(200, R"({"data":[{"results":[]}]})"), Ending::decodingError },
        ResponseCase { "fractional start_time", Reply::json(200, R"({"data":[{"start_time":1.5,"results":[]}]})"),
            Ending::decodingError },
        ResponseCase { "dropped connection", Reply::dropped(), Ending::networkError },
        ResponseCase { "stalled server", Reply::stalled(), Ending::networkError }),
    openai::caseName<ResponseCase>);

// A response with no status at all is malformed, whatever its body. "%1" is the slot for the
// status in the message template.
TEST(OpenAITransportTest, AnswerWithoutHTTPStatusIsMalformed)
{
    try {
        OpenAITransport::validate(OpenAITransport::Response { std::nullopt, "{}", {} }, QStringLiteral("HTTP %1."));
        ADD_FAILURE() << "no error";
    } catch (const UsageProviderError &error) {
        EXPECT_EQ(error, UsageProviderError::malformedResponse());
    }
}

// A second live server is the redirect target, so any followed redirect would show up in its log.
TEST_F(OpenAIServerTest, RedirectIsNotFollowed)
{
    HttpTestServer elsewhere;
    server.on(openai::kUsagePath,
        HttpTestServer::Reply::json(307, "", { { "Location", elsewhere.baseUrl().toEncoded() + openai::kUsagePath } }));

    const auto outcome = refresh(account());

    ASSERT_NE(outcome.errorAs<UsageProviderError>(), nullptr);
    EXPECT_EQ(*outcome.errorAs<UsageProviderError>(),
        UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 307.")));
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(OpenAIServerTest, StalledServerEndsInATimeout)
{
    // Either network code is accepted, since both can end a request cut short by the timeout.
    timeout = std::chrono::milliseconds(200);
    server.on(openai::kUsagePath, HttpTestServer::Reply::stalled());

    const auto outcome = refresh(account());

    const auto *error = outcome.errorAs<NetworkError>();
    ASSERT_NE(error, nullptr);
    // Streaming the code names the unexpected value on failure.
    EXPECT_TRUE(error->code() == QNetworkReply::OperationCanceledError || error->code() == QNetworkReply::TimeoutError)
        << error->code();
}

// Keys holding CR, LF, tab or DEL are refused as unauthorized before sending, for both refresh and
// connect. The empty server log proves no header was written.
TEST_F(OpenAIServerTest, KeyWithALineBreakIsNeverSent)
{
    server.on(openai::kUsagePath, HttpTestServer::Reply::json(200, openai::kUsageBody));

    for (const QString &key : { QStringLiteral("sk-admin\r\nX-Injected: 1"), QStringLiteral("sk-admin\n"),
             QStringLiteral("sk\tadmin"), QStringLiteral("sk-admin\x7f") }) {
        const auto refreshed = refresh(account(), key);
        ASSERT_NE(refreshed.errorAs<UsageProviderError>(), nullptr);
        EXPECT_EQ(*refreshed.errorAs<UsageProviderError>(), UsageProviderError::unauthorized());

        const auto connected = connect(account(), key);
        ASSERT_NE(connected.errorAs<UsageProviderError>(), nullptr);
        EXPECT_EQ(*connected.errorAs<UsageProviderError>(), UsageProviderError::unauthorized());
    }
    EXPECT_TRUE(server.requests().empty());
}

// Only the 404 wording differs for costs ("for costs."); 5xx and 401 map as they do for usage.
TEST_F(OpenAIServerTest, CostsRequestHasItsOwnStatusText)
{
    struct Case {
        int status;
        UsageProviderError error;
    };
    const Case cases[] = {
        { 404, UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 404 for costs.")) },
        { 503, UsageProviderError::server(QStringLiteral("Provider server error (503).")) },
        { 401, UsageProviderError::unauthorized() },
    };
    // One provider is reused while the costs reply changes on each iteration.
    OpenAIUsageProvider provider = connector();
    for (const Case &c : cases) {
        server.on(openai::kCostsPath, HttpTestServer::Reply::json(c.status, "{}"));

        // fetchCosts is called directly, with a scope built from the account, bypassing usage.
        const auto outcome
            = TaskOutcome<OpenAICostResponse>::of(provider.fetchCosts(OpenAIAccountScope::of(*account()), range()));

        ASSERT_NE(outcome.errorAs<UsageProviderError>(), nullptr) << c.status;
        EXPECT_EQ(*outcome.errorAs<UsageProviderError>(), c.error) << c.status;
    }
}

// An unparsable base address fails each fetch with its own "could not be created" error.
TEST_F(OpenAIServerTest, BaseAddressThatDoesNotParseSendsNothing)
{
    ProviderContext broken = context();
    // "not a url" replaces only the base address; the clock and timeout come from the fixture.
    broken.openAIBaseUrl = QUrl(QStringLiteral("not a url"));
    OpenAIUsageProvider provider(QString::fromLatin1(openai::kKey), broken);

    const auto usage = TaskOutcome<UsageSnapshot>::of(provider.fetchUsage(account(), range()));
    const auto costs
        = TaskOutcome<OpenAICostResponse>::of(provider.fetchCosts(OpenAIAccountScope::of(*account()), range()));

    ASSERT_NE(usage.errorAs<UsageProviderError>(), nullptr);
    EXPECT_EQ(*usage.errorAs<UsageProviderError>(),
        UsageProviderError::server(QStringLiteral("The OpenAI usage endpoint could not be created.")));
    ASSERT_NE(costs.errorAs<UsageProviderError>(), nullptr);
    EXPECT_EQ(*costs.errorAs<UsageProviderError>(),
        UsageProviderError::server(QStringLiteral("The OpenAI costs endpoint could not be created.")));
}

} // namespace
} // namespace tallyvane::test
