// One refresh: the usage and costs answers made into a snapshot.
#include "OpenAIServerTest.h"

#include "providers/OpenAIUsageAssembly.h"

namespace tallyvane::test {
namespace {

using Reply = HttpTestServer::Reply;

// The assembly's warning sentences as QStrings, so tests compare snapshot.warnings with the exact
// texts emitted: kWarning1 is the missing-ceiling warning, kWarning2 no buckets, kWarning3 costs
// unavailable, kWarning4 no cost amounts and kWarning5 mixed currency.
const QString kWarning1 = OpenAIUsageAssembly::kMissingCeilingWarning.toString();
const QString kWarning2 = OpenAIUsageAssembly::kNoBucketsWarning.toString();
const QString kWarning3 = OpenAIUsageAssembly::kCostsUnavailableWarning.toString();
const QString kWarning4 = OpenAIUsageAssembly::kNoCostAmountsWarning.toString();
const QString kWarning5 = OpenAIUsageAssembly::kMixedCurrencyWarning.toString();
// The three overflow warnings, one each for the requests, tokens and spend sums that exceed the
// largest finite double.
const QString kRequestsOverflow = OpenAIUsageAssembly::kRequestsOverflowWarning.toString();
const QString kTokensOverflow = OpenAIUsageAssembly::kTokensOverflowWarning.toString();
const QString kSpendOverflow = OpenAIUsageAssembly::kSpendOverflowWarning.toString();

// Converts a bucket's Unix start_time to the app's Instant by subtracting
// kReferenceDateUnixOffset, so history point dates can be matched to the start times written in
// the JSON bodies.
Instant dayStart(qint64 unixSeconds)
{
    return static_cast<double>(unixSeconds) - kReferenceDateUnixOffset;
}

// Builds a one-page usage answer holding a single bucket from 1714521600 to 86400 s later, marked
// has_more false. The results text is pasted in raw, so it must be zero or more comma-separated
// JSON objects; an empty string gives a bucket with no results.
QByteArray usageBody(const QByteArray &results)
{
    return R"({"object":"page","data":[{"object":"bucket","start_time":1714521600,"end_time":1714608000,"results":[)"
        + results + R"(]}],"has_more":false})";
}

// Builds one costs bucket per entry, with start times 86400 s apart from 1714435200. Two entries
// give buckets at 1714435200 and 1714521600, the same days that dayStart checks in the full-answer
// test. An empty entry gives a bucket with no results.
QByteArray costsBody(const QList<QByteArray> &bucketResults)
{
    QList<QByteArray> buckets;
    qint64 start = 1714435200;
    for (const QByteArray &results : bucketResults) {
        buckets.append(
            R"({"object":"bucket","start_time":)" + QByteArray::number(start) + R"(,"results":[)" + results + "]}");
        start += 86400;
    }
    return R"({"object":"page","data":[)" + buckets.join(',') + "]}";
}

// Builds one costs result. The value is spliced in unquoted, so "1.7e308" stays a JSON number. A
// null currency leaves the currency key out, which the no-currency spend case relies on.
QByteArray amount(const char *value, const char *currency = nullptr)
{
    QByteArray json = QByteArray(R"({"object":"organization.costs.result","amount":{"value":)") + value;
    if (currency)
        json += QByteArray(R"(,"currency":")") + currency + '"';
    return json + "}}";
}

// Collects window ids in snapshot order, so one comparison checks both which windows exist and
// their order.
std::vector<QString> ids(const std::vector<UsageWindow> &windows)
{
    std::vector<QString> result;
    for (const UsageWindow &window : windows)
        result.push_back(window.id);
    return result;
}

class OpenAIUsageRefreshTest : public OpenAIServerTest {
protected:
    // Serves the two replies on the usage and costs paths, then runs one refresh of the fixture's
    // account. On a failed refresh it records a non-fatal failure and returns a default snapshot,
    // so the caller's checks still run and fail on empty data instead of dereferencing a missing
    // value.
    UsageSnapshot refreshed(const Reply &usage, const Reply &costs)
    {
        server.on(openai::kUsagePath, usage);
        server.on(openai::kCostsPath, costs);
        const auto outcome = refresh(account());
        if (!outcome.value) {
            ADD_FAILURE() << "the refresh failed";
            return {};
        }
        return *outcome.value;
    }
};

TEST_F(OpenAIUsageRefreshTest, NoBucketsNoHeadersAndNoCosts)
{
    // Usage with no buckets and no rate-limit headers, and costs failing with 500.
    const UsageSnapshot snapshot
        = refreshed(Reply::json(200, openai::kEmptyUsageBody), Reply::json(500, R"({"error":{"message":"down"}})"));

    EXPECT_EQ(snapshot.source, UsageSource::officialAPI);
    EXPECT_EQ(snapshot.capturedAt, openai::kNow);
    // Both rate windows and both selected-range windows are present even without data. The spend
    // window is absent because the costs request failed.
    ASSERT_EQ(ids(snapshot.windows),
        (std::vector<QString> {
            "requests-rate-window", "tokens-rate-window", "requests-selected-range", "tokens-selected-range" }));
    for (int i : { 0, 1 }) {
        const UsageWindow &rate = snapshot.windows[i];
        EXPECT_EQ(rate.horizon, UsageHorizon::shortTerm);
        // With no rate-limit headers, a rate window carries no limit, remaining, used or reset
        // figure at all.
        EXPECT_FALSE(rate.limit || rate.reportedRemaining || rate.used || rate.resetAt) << rate.id.toStdString();
    }
    for (int i : { 2, 3 }) {
        const UsageWindow &range = snapshot.windows[i];
        EXPECT_EQ(range.horizon, UsageHorizon::historical);
        // An empty range gives totals of 0, not missing figures, and no model list.
        EXPECT_EQ(range.used, 0.0);
        EXPECT_EQ(range.modelName, std::nullopt);
    }
    EXPECT_TRUE(snapshot.modelSummaries.empty());
    EXPECT_TRUE(snapshot.history.empty());
    EXPECT_TRUE(snapshot.billingHistory.empty());
    // The order is fixed: missing ceiling, then no buckets, then costs unavailable. Any warning
    // makes the snapshot partial.
    EXPECT_EQ(snapshot.warnings, (std::vector<QString> { kWarning1, kWarning2, kWarning3 }));
    EXPECT_TRUE(snapshot.isPartial());
}

TEST_F(OpenAIUsageRefreshTest, FullAnswerGivesEveryWindowAndNoWarning)
{
    const UsageSnapshot snapshot = refreshed(
        Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders), Reply::json(200, openai::kCostsBody));

    ASSERT_EQ(snapshot.windows.size(), 5u);
    UsageWindow requestsRate = openai::window(QStringLiteral("requests-rate-window"),
        QStringLiteral("Requests / current rate window"), UsageUnit::requests, UsageHorizon::shortTerm,
        QStringLiteral("From the official OpenAI usage response and rate-limit headers"));
    requestsRate.limit = 5000.0;
    requestsRate.reportedRemaining = 4990.0;
    requestsRate.used = 10.0;
    // The reset is kNow plus an offset taken from the rate-limit headers, so it depends on the
    // fixed clock.
    requestsRate.resetAt = openai::kNow + 0.12;
    EXPECT_EQ(snapshot.windows[0], requestsRate);
    EXPECT_EQ(snapshot.windows[1].used, 10000.0);
    EXPECT_EQ(snapshot.windows[1].resetAt, openai::kNow + 90.0);

    EXPECT_EQ(snapshot.windows[2].used, 14.0);
    // The range window names each model seen, joined by ", ".
    EXPECT_EQ(snapshot.windows[2].modelName, QStringLiteral("gpt-4o, gpt-4o-mini"));
    EXPECT_EQ(snapshot.windows[3].used, 1750.0);
    EXPECT_EQ(snapshot.windows[3].note, QStringLiteral("Historical input + output tokens; not a rate-limit ceiling"));

    // The spend window is in dollars with a billing horizon. Its used value is the sum of the two
    // cost buckets, 1.5 + 2.25 = 3.75.
    UsageWindow spend = openai::window(QStringLiteral("spend-selected-range"),
        QStringLiteral("API spend / selected range"), UsageUnit::dollars, UsageHorizon::billing,
        QStringLiteral("Cost from the official organization costs endpoint; no budget ceiling reported"));
    spend.used = 3.75;
    EXPECT_EQ(snapshot.windows[4], spend);

    // There is one history point per usage bucket, holding that bucket's request count, and one
    // billing point per costs bucket, holding its dollar amount.
    EXPECT_EQ(snapshot.history,
        (std::vector<UsagePoint> { { dayStart(1714435200), 10.0, UsageUnit::requests, std::nullopt, std::nullopt },
            { dayStart(1714521600), 4.0, UsageUnit::requests, std::nullopt, std::nullopt } }));
    EXPECT_EQ(snapshot.billingHistory,
        (std::vector<UsagePoint> { { dayStart(1714435200), 1.5, UsageUnit::dollars, std::nullopt, std::nullopt },
            { dayStart(1714521600), 2.25, UsageUnit::dollars, std::nullopt, std::nullopt } }));
    ASSERT_EQ(snapshot.modelSummaries.size(), 2u);
    // A summary's name joins the model and the agent with " · ".
    EXPECT_EQ(snapshot.modelSummaries[0].modelName, QStringLiteral("gpt-4o · user-ann"));
    EXPECT_EQ(snapshot.modelSummaries[1].modelName, QStringLiteral("gpt-4o-mini · key_b"));
    EXPECT_TRUE(snapshot.warnings.empty());
    // Every number is finite, so the account can store the snapshot.
    EXPECT_TRUE(account()->setSnapshot(snapshot));
}

TEST_F(OpenAIUsageRefreshTest, RateWindowsFromPartialOrOddHeaders)
{
    struct Case {
        const char *name;
        openai::Headers headers;
        std::optional<double> limit, remaining, used;
        bool warned;
    };
    // Tokens header variants. Used is limit minus remaining, so 100 − 120 gives −20 and it is
    // kept. A remaining value without a limit, a non-finite value or an unreadable value each add
    // the missing-ceiling warning. A limit without a remaining value adds none, and used stays
    // missing.
    const Case cases[] = {
        { "remaining above limit", { { "x-ratelimit-limit-tokens", "100" }, { "x-ratelimit-remaining-tokens", "120" } },
            100.0, 120.0, -20.0, false },
        { "remaining without limit", { { "x-ratelimit-remaining-tokens", "7" } }, std::nullopt, 7.0, std::nullopt,
            true },
        { "limit without remaining", { { "x-ratelimit-limit-tokens", "9" } }, 9.0, std::nullopt, std::nullopt, false },
        { "not finite", { { "x-ratelimit-limit-tokens", "inf" }, { "x-ratelimit-remaining-tokens", "nan" } },
            std::nullopt, std::nullopt, std::nullopt, true },
        { "unreadable", { { "x-ratelimit-limit-tokens", "10k" } }, std::nullopt, std::nullopt, std::nullopt, true },
    };
    for (const Case &c : cases) {
        openai::Headers headers = c.headers;
        // The same requests headers are added to every case: limit 60 and remaining 59. One name
        // is in mixed case, so header names must match regardless of case.
        headers.append({ { "X-RateLimit-Limit-Requests", "60" }, { "x-ratelimit-remaining-requests", "59" } });
        const UsageSnapshot snapshot
            = refreshed(Reply::json(200, openai::kUsageBody, headers), Reply::json(200, openai::kCostsBody));
        const UsageWindow &tokens = snapshot.windows.at(1);
        EXPECT_EQ(tokens.limit, c.limit) << c.name;
        EXPECT_EQ(tokens.reportedRemaining, c.remaining) << c.name;
        EXPECT_EQ(tokens.used, c.used) << c.name;
        // The requests window is untouched by the tokens variants: 60 − 59 = 1.
        EXPECT_EQ(snapshot.windows.at(0).used, 1.0) << c.name;
        // The check counts only the missing-ceiling warning, so other warnings cannot affect the
        // case.
        EXPECT_EQ(std::count(snapshot.warnings.cbegin(), snapshot.warnings.cend(), kWarning1), c.warned ? 1 : 0)
            << c.name;
    }
}

TEST_F(OpenAIUsageRefreshTest, SpendIsCombinedOnlyInDollars)
{
    struct Case {
        const char *name;
        QList<QByteArray> buckets;
        std::optional<double> spend;
        std::vector<double> billing;
        std::vector<QString> warnings;
    };
    // "USD" and "usd" both count as dollars, and so does an amount with no currency. A bucket
    // without results still adds a 0.0 billing point. Any other currency drops the spend window
    // and the whole billing history with the mixed-currency warning. Results with no amount value
    // give the no-amounts warning.
    const Case cases[] = {
        { "usd in two spellings", { amount("1.5", "USD"), amount("2.25", "usd") }, 3.75, { 1.5, 2.25 }, {} },
        { "no currency named", { amount("1"), amount("2") }, 3.0, { 1.0, 2.0 }, {} },
        { "usd and a bucket without amounts", { amount("4", "usd"), "" }, 4.0, { 4.0, 0.0 }, {} },
        { "usd with another currency", { amount("1", "usd"), amount("2", "eur") }, std::nullopt, {}, { kWarning5 } },
        { "foreign only", { amount("1", "eur") }, std::nullopt, {}, { kWarning5 } },
        { "no amount values", { R"({"amount":{"currency":"usd"}},{})", R"({"line_item":null})" }, std::nullopt, {},
            { kWarning4 } },
    };
    for (const Case &c : cases) {
        const UsageSnapshot snapshot = refreshed(
            Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders), Reply::json(200, costsBody(c.buckets)));
        // When spend cannot be stated, the spend window is absent rather than empty, leaving 4
        // windows.
        EXPECT_EQ(snapshot.windows.size(), c.spend ? 5u : 4u) << c.name;
        if (c.spend) {
            EXPECT_EQ(snapshot.windows.back().used, c.spend) << c.name;
        }
        std::vector<double> billing;
        for (const UsagePoint &point : snapshot.billingHistory)
            billing.push_back(point.value);
        EXPECT_EQ(billing, c.billing) << c.name;
        EXPECT_EQ(snapshot.warnings, c.warnings) << c.name;
    }
}

TEST_F(OpenAIUsageRefreshTest, FailedCostsOnlyAddAWarning)
{
    // A 429, unparsable JSON, a 404 and a dropped connection on the costs request.
    for (const Reply &costs :
        { Reply::json(429, "{}"), Reply::json(200, "not json"), Reply::json(404, "{}"), Reply::dropped() }) {
        const UsageSnapshot snapshot
            = refreshed(Reply::json(200, openai::kUsageBody, openai::kRateLimitHeaders), costs);
        // Each costs failure leaves the four usage windows and the two-point history intact, and
        // adds only the costs-unavailable warning; the refresh itself still succeeds.
        EXPECT_EQ(snapshot.windows.size(), 4u);
        EXPECT_EQ(snapshot.warnings, std::vector<QString> { kWarning3 });
        EXPECT_EQ(snapshot.history.size(), 2u);
    }
}

TEST_F(OpenAIUsageRefreshTest, SumsBeyondTheLargestNumberAreMissingFiguresWithAWarning)
{
    // 1.7e308 is finite; two of them add up to infinity, which no window may hold.
    struct Case {
        const char *name;
        QByteArray results;
        QList<QByteArray> costs;
        bool requestsTotal, tokensTotal, spend;
        std::size_t historyPoints, billingPoints;
        std::vector<QString> warnings;
    };
    // Requests and spend are the history and billing series, so a day whose sum overflows loses
    // its point, while tokens overflowing leaves history alone. Two buckets of 1.7e308 keep both
    // billing points, yet their range total overflows. Values of 1e308 stay finite and need no
    // warning.
    const Case cases[] = {
        { "tokens of two results", R"({"model":"m","input_tokens":1.7e308},{"model":"m","output_tokens":1.7e308})",
            { amount("1") }, true, false, true, 1, 1, { kTokensOverflow } },
        { "tokens of one result's input and output",
            R"({"model":"m","user_id":"a","input_tokens":1.7e308,"output_tokens":1.7e308})", { amount("1") }, true,
            false, true, 1, 1, { kTokensOverflow } },
        { "requests of one day", R"({"model":"m","num_model_requests":1.7e308},{"num_model_requests":1.7e308})",
            { amount("1") }, false, true, true, 0, 1, { kRequestsOverflow } },
        { "spend of one day", R"({"model":"m"})", { amount("1.7e308") + "," + amount("1.7e308") }, true, true, false, 1,
            0, { kSpendOverflow } },
        { "spend of the range", R"({"model":"m"})", { amount("1.7e308"), amount("1.7e308") }, true, true, false, 1, 2,
            { kSpendOverflow } },
        { "large but finite", R"({"model":"m","input_tokens":1e308,"num_model_requests":1e308})", { amount("1e308") },
            true, true, true, 1, 1, {} },
    };
    for (const Case &c : cases) {
        const UsageSnapshot snapshot = refreshed(
            Reply::json(200, usageBody(c.results), openai::kRateLimitHeaders), Reply::json(200, costsBody(c.costs)));
        // An overflowed figure leaves its window in place with no used value, unlike a currency
        // mix, which removes the spend window.
        ASSERT_EQ(snapshot.windows.size(), 5u) << c.name;
        EXPECT_EQ(snapshot.windows[2].used.has_value(), c.requestsTotal) << c.name;
        EXPECT_EQ(snapshot.windows[3].used.has_value(), c.tokensTotal) << c.name;
        EXPECT_EQ(snapshot.windows[4].used.has_value(), c.spend) << c.name;
        EXPECT_EQ(snapshot.history.size(), c.historyPoints) << c.name;
        EXPECT_EQ(snapshot.billingHistory.size(), c.billingPoints) << c.name;
        EXPECT_EQ(snapshot.warnings, c.warnings) << c.name;
        // A missing figure makes the refresh partial, never a plain success; what is left can still be stored.
        EXPECT_EQ(snapshot.isPartial(), !c.warnings.empty()) << c.name;
        EXPECT_TRUE(account()->setSnapshot(snapshot)) << c.name;
    }
}

TEST_F(OpenAIUsageRefreshTest, ModelSummaryTokensBeyondTheLargestNumberAreNamedMissing)
{
    // Each model's sum overflows, while the range total, taken in result order, comes back to 0.
    const QByteArray results = R"({"model":"m","input_tokens":1.7e308},{"model":"n","input_tokens":-1.7e308},
        {"model":"m","input_tokens":1.7e308},{"model":"n","input_tokens":-1.7e308})";

    const UsageSnapshot snapshot = refreshed(
        Reply::json(200, usageBody(results), openai::kRateLimitHeaders), Reply::json(200, openai::kCostsBody));

    EXPECT_EQ(snapshot.windows.at(3).used, 0.0);
    ASSERT_EQ(snapshot.modelSummaries.size(), 2u);
    for (const UsageModelSummary &summary : snapshot.modelSummaries) {
        // Each summary's requests window (index 0) is 0. Its tokens window (index 1) is missing.
        EXPECT_EQ(summary.windows.at(0).used, 0.0) << summary.modelName.toStdString();
        EXPECT_EQ(summary.windows.at(1).used, std::nullopt) << summary.modelName.toStdString();
    }
    // Both summaries overflow, but the tokens-overflow warning appears once.
    EXPECT_EQ(snapshot.warnings, std::vector<QString> { kTokensOverflow });
}

TEST_F(OpenAIUsageRefreshTest, ModelSummariesByModelAndAgent)
{
    // The results carry 1, 2, 4, 8, 16 and 32 requests, so each total reveals which results it
    // counts.
    const QByteArray results = R"(
        {"model":"m","user_id":"u1","api_key_id":"k1","num_model_requests":1,"input_tokens":10,"output_tokens":1},
        {"model":"m","api_key_id":"k1","num_model_requests":2,"input_tokens":20},
        {"model":"m","num_model_requests":4},
        {"model":"m","user_id":"","api_key_id":"k2","num_model_requests":8},
        {"num_model_requests":16,"input_tokens":100},
        {"model":"","num_model_requests":32})";

    const UsageSnapshot snapshot = refreshed(
        Reply::json(200, usageBody(results), openai::kRateLimitHeaders), Reply::json(200, openai::kCostsBody));

    const QChar separator(0x1F);
    ASSERT_EQ(snapshot.modelSummaries.size(), 3u);
    const UsageModelSummary &plain = snapshot.modelSummaries[0];
    EXPECT_EQ(plain.modelName, QStringLiteral("m"));
    EXPECT_EQ(plain.windows.at(0).id, QStringLiteral("model-m") + separator + QStringLiteral("-requests"));
    // The 4 comes from the result with no user or key. The 8 comes from a result whose user_id is
    // present but empty: it is grouped with no agent even though it has key k2. A key stands as
    // the agent only when user_id is absent.
    EXPECT_EQ(plain.windows.at(0).used, 12.0); // the agentless result and the one with an empty user id
    EXPECT_EQ(plain.windows.at(0).agentLabel, std::nullopt);

    const UsageModelSummary &byKey = snapshot.modelSummaries[1];
    EXPECT_EQ(byKey.modelName, QStringLiteral("m · k1"));
    // A summary window id is "model-", then the model, U+001F, the agent, and a "-requests" or
    // "-tokens" suffix.
    EXPECT_EQ(byKey.windows.at(1).id, QStringLiteral("model-m") + separator + QStringLiteral("k1-tokens"));
    EXPECT_EQ(byKey.windows.at(1).used, 20.0);

    const UsageModelSummary &byUser = snapshot.modelSummaries[2];
    EXPECT_EQ(byUser.modelName, QStringLiteral("m · u1"));
    EXPECT_EQ(byUser.windows.at(0).id, QStringLiteral("model-m") + separator + QStringLiteral("u1-requests"));
    EXPECT_EQ(byUser.windows.at(0).title, QStringLiteral("Requests / selected range"));
    EXPECT_EQ(byUser.windows.at(0).modelName, QStringLiteral("m"));
    EXPECT_EQ(byUser.windows.at(0).agentLabel, QStringLiteral("u1"));
    EXPECT_EQ(byUser.windows.at(0).horizon, UsageHorizon::historical);
    // Tokens for u1 are input plus output: 10 + 1 = 11.
    EXPECT_EQ(byUser.windows.at(1).used, 11.0);
    EXPECT_EQ(byUser.windows.at(1).note, QStringLiteral("Historical model usage; not a rate-limit ceiling"));

    // Results without a model still count in the range totals and the history.
    EXPECT_EQ(snapshot.windows.at(2).used, 63.0);
    // The empty model name is listed, sorting before "m"; the result without a model adds no name.
    EXPECT_EQ(snapshot.windows.at(2).modelName, QStringLiteral(", m"));
    EXPECT_EQ(snapshot.windows.at(3).used, 131.0);
    EXPECT_EQ(snapshot.history.at(0).value, 63.0);
}

TEST_F(OpenAIUsageRefreshTest, SummaryModelAndAgentSplitAtTheKeysFirstSeparator)
{
    // A model name holding U+001F: the key is cut at its first separator, whatever the API meant.
    const UsageSnapshot snapshot
        = refreshed(Reply::json(200, usageBody(R"({"model":"a\u001fb","user_id":"u","num_model_requests":2})"),
                        openai::kRateLimitHeaders),
            Reply::json(200, openai::kCostsBody));

    const QChar separator(0x1F);
    ASSERT_EQ(snapshot.modelSummaries.size(), 1u);
    const UsageModelSummary &summary = snapshot.modelSummaries[0];
    // The key is "a", U+001F, "b", U+001F, "u". Cutting it at the first separator makes the model
    // "a" and the agent "b" U+001F "u", shown joined with " · ".
    EXPECT_EQ(summary.modelName, QStringLiteral("a · b") + separator + u'u');
    const UsageWindow &requests = summary.windows.at(0);
    EXPECT_EQ(requests.id, QStringLiteral("model-a") + separator + u'b' + separator + QStringLiteral("u-requests"));
    EXPECT_EQ(requests.modelName, QStringLiteral("a"));
    EXPECT_EQ(requests.agentLabel, QStringLiteral("b") + separator + u'u');
    EXPECT_EQ(requests.used, 2.0);
}

TEST_F(OpenAIUsageRefreshTest, SummariesSortAsAPersonReads)
{
    const QByteArray results = R"({"model":"model10"},{"model":"Model2"},{"model":"model1"},{"model":"beta"})";

    const UsageSnapshot snapshot = refreshed(
        Reply::json(200, usageBody(results), openai::kRateLimitHeaders), Reply::json(200, openai::kCostsBody));

    std::vector<QString> names;
    for (const UsageModelSummary &summary : snapshot.modelSummaries)
        names.push_back(summary.modelName);
    // The summary order ignores case and compares runs of digits by value, so model1 < Model2 <
    // model10.
    EXPECT_EQ(names, (std::vector<QString> { "beta", "model1", "Model2", "model10" }));
    // The range windows list the models in code-point order instead.
    EXPECT_EQ(snapshot.windows.at(2).modelName, QStringLiteral("Model2, beta, model1, model10"));
}

} // namespace
} // namespace tallyvane::test
