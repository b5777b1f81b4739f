/*
 * Shared fixture and canned OpenAI organization API answers for the provider tests. SetUp insists
 * the loopback server is listening. context() points a ProviderContext at that server, with the
 * fixed clock and the current timeout. connector() builds a fresh provider from that context on
 * each call, so a test that changes timeout must do it before calling refresh or connect. Those
 * two helpers run the provider's task and wrap its result in a TaskOutcome for inspection. The
 * openai namespace supplies paths, JSON bodies, headers and small builders for replies.
 */
#pragma once

#include "providers/OpenAIUsageProvider.h"
#include "providers/ProviderContext.h"
#include "store/ProviderAccount.h"
#include "support/FixedClock.h"
#include "support/HttpTestServer.h"
#include "support/TaskOutcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

namespace tallyvane::test {

// Answers shaped like the OpenAI organization API's, and a fixture that points the connector at a loopback server.
namespace openai {

// 2024-05-01 12:00:00.9 UTC, with a fraction so the truncation of times shows.
inline constexpr Instant kNow = 736257600.9;
// kNowUnix is kNow's whole second: 736257600 + 978307200 = 1714564800.
inline constexpr qint64 kNowUnix = 1714564800;
// The "+" checks that the key reaches the header unencoded.
inline constexpr const char *kKey = "sk-admin-test+key";

inline constexpr const char *kUsagePath = "/v1/organization/usage/completions";
inline constexpr const char *kCostsPath = "/v1/organization/costs";
inline constexpr const char *kProjectsPath = "/v1/organization/projects";

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Two daily buckets: gpt-4o by a user, gpt-4o-mini by an API key.
inline const QByteArray kUsageBody = R"({"object":"page","data":[
 {"object":"bucket","start_time":1714435200,"end_time":1714521600,"results":[
  {"object":"organization.usage.completions.result","input_tokens":1000,"output_tokens":200,"input_cached_tokens":0,
   "num_model_requests":10,"project_id":null,"user_id":"user-ann","api_key_id":"key_a","model":"gpt-4o","batch":null}]},
 {"object":"bucket","start_time":1714521600,"end_time":1714608000,"results":[
  {"object":"organization.usage.completions.result","input_tokens":500,"output_tokens":50,"num_model_requests":4,
   "project_id":null,"user_id":null,"api_key_id":"key_b","model":"gpt-4o-mini","batch":null}]}],
 "has_more":false,"next_page":null})";

// A valid page with no buckets.
inline const QByteArray kEmptyUsageBody = R"({"object":"page","data":[],"has_more":false,"next_page":null})";

// The currency case differs between buckets ("usd", "USD").
inline const QByteArray kCostsBody = R"({"object":"page","data":[
 {"object":"bucket","start_time":1714435200,"end_time":1714521600,"results":[
  {"object":"organization.costs.result","amount":{"value":1.5,"currency":"usd"},"line_item":null,"project_id":null}]},
 {"object":"bucket","start_time":1714521600,"end_time":1714608000,"results":[
  {"object":"organization.costs.result","amount":{"value":2.25,"currency":"USD"},"line_item":null,"project_id":null}]}],
 "has_more":false,"next_page":null})";

// Resets use mixed duration formats such as "120ms" and "1m30s".
inline const Headers kRateLimitHeaders { { "x-ratelimit-limit-requests", "5000" },
    { "x-ratelimit-remaining-requests", "4990" }, { "x-ratelimit-reset-requests", "120ms" },
    { "x-ratelimit-limit-tokens", "800000" }, { "x-ratelimit-remaining-tokens", "790000" },
    { "x-ratelimit-reset-tokens", "1m30s" } };

// Plain concatenation with no escaping, so arguments must not contain quotes or backslashes.
inline QByteArray project(const QByteArray &id, const QByteArray &name, const QByteArray &status)
{
    return R"({"id":")" + id + R"(","object":"organization.project","name":")" + name
        + R"(","created_at":1711471533,"archived_at":null,"status":")" + status + R"("})";
}

inline QByteArray list(const QList<QByteArray> &items)
{
    // An empty list gives "data":[].
    return R"({"object":"list","data":[)" + items.join(',') + R"(],"has_more":false})";
}

// A window with the fields every window has; tests fill in the amounts they expect.
inline UsageWindow window(
    const QString &id, const QString &title, UsageUnit unit, UsageHorizon horizon, const QString &note)
{
    UsageWindow result;
    result.id = id;
    result.title = title;
    result.unit = unit;
    result.horizon = horizon;
    result.note = note;
    return result;
}

// A test name from a case's own name: letters and digits kept, everything else "_".
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    // For example, "204 empty body" becomes "204_empty_body", as gtest parameter names allow only
    // letters, digits and underscores.
    std::string name = info.param.name;
    // The cast avoids passing a negative char to isalnum, which is undefined behaviour.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

} // namespace openai

class OpenAIServerTest : public ::testing::Test {
protected:
    // An assertion in SetUp skips the test body when the server failed to bind.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // The clock is a shared pointer, so every provider built here reads the same fixed instant.
    ProviderContext context() const
    {
        ProviderContext result;
        result.clock = clock;
        result.openAIBaseUrl = server.baseUrl();
        result.requestTimeout = timeout;
        return result;
    }

    OpenAIUsageProvider connector(const QString &key = QString::fromLatin1(openai::kKey)) const
    {
        return OpenAIUsageProvider(key, context());
    }

    // Empty identity, models and agents mean the account sets no filters.
    static std::shared_ptr<ProviderAccount> account(
        const QString &identity = {}, const QString &models = {}, const QString &agents = {})
    {
        ProviderAccount::Parameters parameters;
        parameters.provider = AIProvider::openAI;
        parameters.label = QStringLiteral("OpenAI · Team");
        parameters.accountKind = AccountKind::api;
        parameters.connectionMode = ConnectionMode::apiKey;
        parameters.identityDetail = identity;
        parameters.modelScope = models;
        parameters.agentScope = agents;
        return ProviderAccount::create(parameters);
    }

    // The last 30 days up to now.
    static DateInterval range() { return DateInterval { openai::kNow - 30 * 86400.0, openai::kNow }; }

    // Builds its provider now, so it uses the key given and the current timeout.
    TaskOutcome<UsageSnapshot> refresh(
        const std::shared_ptr<ProviderAccount> &target, const QString &key = QString::fromLatin1(openai::kKey))
    {
        OpenAIUsageProvider provider = connector(key);
        return TaskOutcome<UsageSnapshot>::of(provider.fetchUsage(target, range()));
    }

    TaskOutcome<ProviderConnection> connect(
        const std::shared_ptr<ProviderAccount> &target, const QString &key = QString::fromLatin1(openai::kKey))
    {
        OpenAIUsageProvider provider = connector(key);
        return TaskOutcome<ProviderConnection>::of(provider.connect(target));
    }

    HttpTestServer server;
    // Frozen at kNow, so every request's times are predictable.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(openai::kNow);
    // Ten seconds by default; the stall tests lower it so they end quickly.
    std::chrono::milliseconds timeout { 10000 };
};

} // namespace tallyvane::test
