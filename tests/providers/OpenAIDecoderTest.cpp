/*
 * Checks how OpenAIDecoder's static parsers turn raw JSON bodies into response structs, or reject
 * them with ResponseDecodingError. Each test feeds literal bodies and asserts either the decoded
 * fields or the exception. Keys that are missing or null come back as empty optionals. A present
 * value of the wrong JSON type, or a body without the expected object, data array and bucket
 * shape, makes the whole decode throw.
 */
#include "providers/OpenAIDecoder.h"
#include "providers/ResponseDecodingError.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(OpenAIDecoderTest, UsageBodiesThatDoNotDecode)
{
    // A body must be an object whose data is an array of buckets. Each bucket needs an integral
    // numeric start_time: a string, null, 1.5 and 1e30 are all rejected. It also needs a results
    // array of objects. A result field of the wrong type, or a number that overflows a double
    // (1e999), also throws.
    const char *bodies[] = {
        "",
        "null",
        "[]",
        "not json",
        R"({})",
        R"({"data":null})",
        R"({"data":{}})",
        R"({"data":[{"results":[]}]})",
        R"({"data":[{"start_time":null,"results":[]}]})",
        R"({"data":[{"start_time":"1714435200","results":[]}]})",
        R"({"data":[{"start_time":1.5,"results":[]}]})",
        R"({"data":[{"start_time":1e30,"results":[]}]})",
        R"({"data":[{"start_time":1}]})",
        R"({"data":[{"start_time":1,"results":[3]}]})",
        R"({"data":[{"start_time":1,"results":[{"input_tokens":"12"}]}]})",
        R"({"data":[{"start_time":1,"results":[{"model":7}]}]})",
        R"({"data":[{"start_time":1,"results":[{"input_tokens":1e999}]}]})",
    };
    // Streaming the body into the assertion names the exact input that failed to throw.
    for (const char *body : bodies)
        EXPECT_THROW(OpenAIDecoder::usage(body), ResponseDecodingError) << body;
}

TEST(OpenAIDecoderTest, UsageResultWithoutItsKeysHasEveryFieldAbsent)
{
    // The unknown top-level key "x" is tolerated. The first result is an empty object, and the
    // second mixes a null, an empty string and a number.
    const OpenAIUsageResponse response = OpenAIDecoder::usage(
        R"({"data":[{"start_time":1714435200,"results":[{},{"model":null,"user_id":"","num_model_requests":3}]}],"x":1})");
    ASSERT_EQ(response.data.size(), 1u);
    EXPECT_EQ(response.data[0].startTime, 1714435200);
    const OpenAIUsageResult &empty = response.data[0].results.at(0);
    // Each field is an optional tested only for presence, so an empty object yields no present
    // field at all.
    EXPECT_FALSE(empty.inputTokens || empty.outputTokens || empty.modelRequests || empty.model || empty.apiKeyID
        || empty.userID);
    const OpenAIUsageResult &second = response.data[0].results.at(1);
    EXPECT_EQ(second.model, std::nullopt);
    // An empty string is kept as a present empty value, unlike the null model, which is absent.
    EXPECT_EQ(second.userID, QString());
    EXPECT_EQ(second.modelRequests, 3.0);
}

TEST(OpenAIDecoderTest, CostResultWithoutAmount)
{
    // amount itself is optional, and inside it value and currency are each optional on their own.
    const OpenAICostResponse response = OpenAIDecoder::costs(
        R"({"data":[{"start_time":1,"results":[{},{"amount":{"value":2}},{"amount":{"currency":"usd"}}]}]})");
    const std::vector<OpenAICostResult> &results = response.data.at(0).results;
    EXPECT_FALSE(results.at(0).amount);
    EXPECT_EQ(results.at(1).amount->value, 2.0);
    EXPECT_EQ(results.at(1).amount->currency, std::nullopt);
    EXPECT_EQ(results.at(2).amount->value, std::nullopt);
    // An amount that is present but is not an object is a shape error, not an absent amount.
    EXPECT_THROW(
        OpenAIDecoder::costs(R"({"data":[{"start_time":1,"results":[{"amount":5}]}]})"), ResponseDecodingError);
}

TEST(OpenAIDecoderTest, ProjectsAndRateLimits)
{
    EXPECT_EQ(OpenAIDecoder::project(R"({"id":"p","name":"N","status":"active"})").name, QStringLiteral("N"));
    // A project's name must be a string, so null is rejected rather than read as absent.
    EXPECT_THROW(OpenAIDecoder::project(R"({"id":"p","name":null,"status":"active"})"), ResponseDecodingError);
    // The list form rejects an entry that has no status.
    EXPECT_THROW(OpenAIDecoder::projects(R"({"data":[{"id":"p","name":"N"}]})"), ResponseDecodingError);

    // Absent limits decode as nullopt, while an explicit 0 stays a present zero.
    const std::vector<OpenAIProjectRateLimit> limits = OpenAIDecoder::projectRateLimits(
        R"({"data":[{"id":"rl","model":"gpt-4o","max_requests_per_1_minute":500,"max_requests_per_1_day":0}]})");
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].maxRequestsPerMinute, 500.0);
    EXPECT_EQ(limits[0].maxTokensPerMinute, std::nullopt);
    EXPECT_EQ(limits[0].maxRequestsPerDay, 0.0);
    // An entry with only an id is rejected, even though individual max_* limits may be missing.
    EXPECT_THROW(OpenAIDecoder::projectRateLimits(R"({"data":[{"id":"rl"}]})"), ResponseDecodingError);
}

} // namespace
} // namespace tallyvane
