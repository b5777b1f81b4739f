/*
 * Checks how ProviderConnectionMetadata turns the limits found while connecting into a first,
 * partial snapshot, how it folds a later refreshed snapshot into itself, and how it survives its
 * JSON stored form. The `detected` builder fills the identity, source and note texts and stamps
 * kDetectedAt, and `refreshed` builds an official-API snapshot stamped kRefreshedAt. Because the
 * two instants differ, each merge test can tell from capturedAt and the window list which side a
 * value came from. `idsOf` flattens windows to "id=limit" strings, so order and which duplicate
 * won are compared in one assertion.
 */
#include <gtest/gtest.h>

#include "domain/JsonCodec.h"
#include "domain/ProviderConnectionMetadata.h"

#include "UsageTestData.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace tallyvane;
using tallyvane::test::quotaWindow;

namespace {

constexpr Instant kDetectedAt = 760000000.25;
constexpr Instant kRefreshedAt = 760086400.5;

// Leaves displayName and modelScope at their defaults, so the merge tests either set them or check
// what merging fills in.
ProviderConnectionMetadata detected(std::vector<UsageWindow> windows)
{
    ProviderConnectionMetadata metadata;
    metadata.identityDetail = QStringLiteral("Default project");
    metadata.connectionIdentifier = QStringLiteral("proj_123");
    metadata.windows = std::move(windows);
    metadata.sourceDescription = QStringLiteral("OpenAI organization API");
    metadata.notes = { QStringLiteral("Rate limits read from the project.") };
    metadata.capturedAt = kDetectedAt;
    return metadata;
}

// The model name is what merging reads to build modelScope; the limit may be absent to make a
// window that merging skips.
UsageWindow modelWindow(const char *id, std::optional<double> limit, std::optional<QString> model)
{
    UsageWindow window = quotaWindow(id, UsageHorizon::shortTerm, 5, limit);
    window.modelName = std::move(model);
    return window;
}

UsageSnapshot refreshed(std::vector<UsageWindow> windows)
{
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = kRefreshedAt;
    snapshot.windows = std::move(windows);
    return snapshot;
}

// An absent limit prints as -1, so a window "c" with no limit would show as "c=-1".
std::vector<QString> idsOf(const std::vector<UsageWindow> &windows)
{
    std::vector<QString> ids;
    for (const UsageWindow &window : windows)
        ids.push_back(window.id + QLatin1Char('=') + QString::number(window.limit.value_or(-1)));
    return ids;
}

} // namespace

// No windows give no snapshot at all; with windows, the snapshot keeps them unchanged, carries the
// detection time and a single warning, and counts as partial.
TEST(ConnectionMetadata, InitialSnapshot)
{
    EXPECT_EQ(detected({}).initialSnapshot(), std::nullopt);

    const std::vector<UsageWindow> windows = { quotaWindow("requests-rate-window", UsageHorizon::shortTerm, 0, 500),
        quotaWindow("no-limit", UsageHorizon::unspecified, 4, std::nullopt) };
    const std::optional<UsageSnapshot> snapshot = detected(windows).initialSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->source, UsageSource::officialAPI);
    EXPECT_EQ(snapshot->capturedAt, kDetectedAt);
    EXPECT_EQ(snapshot->windows, windows);
    EXPECT_TRUE(snapshot->history.empty());
    EXPECT_TRUE(snapshot->billingHistory.empty());
    EXPECT_TRUE(snapshot->modelSummaries.empty());
    EXPECT_EQ(snapshot->warnings,
        std::vector<QString> { QStringLiteral("Limits detected during connection. Refresh for current usage.") });
    EXPECT_TRUE(snapshot->isPartial());
}

TEST(ConnectionMetadata, MergeReplacesInPlaceAndAppendsNewLimitedWindows)
{
    // The receiver holds "a" twice on purpose: only the first "a" takes the refreshed value, so
    // the second keeps its limit of 30.
    const ProviderConnectionMetadata receiver
        = detected({ quotaWindow("a", UsageHorizon::shortTerm, 1, 10), quotaWindow("b", UsageHorizon::shortTerm, 1, 20),
            quotaWindow("a", UsageHorizon::shortTerm, 1, 30), quotaWindow("c", UsageHorizon::weekly, 1, 40) });
    // Compared at the end to prove merging returns a new value and leaves the receiver as it was.
    const ProviderConnectionMetadata original = receiver;
    const UsageSnapshot snapshot = refreshed({
        quotaWindow("new1", UsageHorizon::shortTerm, 1, 100), quotaWindow("a", UsageHorizon::shortTerm, 2, 11),
        quotaWindow("c", UsageHorizon::weekly, 2, std::nullopt), // no limit: leaves "c" alone
        quotaWindow("new2", UsageHorizon::shortTerm, 1, 200), quotaWindow("b", UsageHorizon::shortTerm, 2, 21),
        quotaWindow("b", UsageHorizon::shortTerm, 2, 22), // the later duplicate wins
    });

    const ProviderConnectionMetadata merged = receiver.merging(snapshot, AIProvider::anthropic);
    using Ids = std::vector<QString>;
    // Traced: "a" at index 0 becomes 11; both "b" rows match index 1 and the second, 22, is
    // applied last; "c" has no limit so it stays 40; "new1" and "new2" are appended in snapshot
    // order.
    EXPECT_EQ(idsOf(merged.windows), (Ids { "a=11", "b=22", "a=30", "c=40", "new1=100", "new2=200" }));
    EXPECT_EQ(merged.windows[0], snapshot.windows[1]); // replaced whole
    EXPECT_EQ(merged.capturedAt, kRefreshedAt);
    EXPECT_EQ(merged.identityDetail, receiver.identityDetail);
    EXPECT_EQ(merged.connectionIdentifier, receiver.connectionIdentifier);
    EXPECT_EQ(merged.sourceDescription, receiver.sourceDescription);
    EXPECT_EQ(merged.notes, receiver.notes);
    EXPECT_EQ(merged.displayName, std::nullopt);
    EXPECT_EQ(receiver, original);
}

// Windows without any limit change no window; the merge still takes the refreshed capture time and
// builds a model scope from their names.
TEST(ConnectionMetadata, MergeWithoutLimitsTakesOnlyCaptureTimeAndScope)
{
    const ProviderConnectionMetadata receiver = detected({ quotaWindow("a", UsageHorizon::shortTerm, 1, 10) });
    const ProviderConnectionMetadata merged = receiver.merging(
        refreshed({ modelWindow("x", std::nullopt, QStringLiteral("gpt-4o")),
            modelWindow("y", std::nullopt, QStringLiteral("GPT-5")), modelWindow("z", std::nullopt, QString()),
            modelWindow("w", std::nullopt, QStringLiteral("gpt-4o")) }),
        AIProvider::openAI);
    EXPECT_EQ(merged.windows, receiver.windows);
    EXPECT_EQ(merged.capturedAt, kRefreshedAt);
    // Four names give two: the duplicate "gpt-4o" counts once and the empty name is dropped, and
    // "GPT-5" comes first though it arrived second.
    EXPECT_EQ(merged.modelScope, QStringLiteral("GPT-5, gpt-4o"));
}

// Only OpenAI gets a default display name when none is set; a text already present, even an empty
// one, is kept; and windows without model names leave an absent scope absent.
TEST(ConnectionMetadata, MergeKeepsPresentTextsAndNamesOpenAIOnly)
{
    struct Case {
        AIProvider provider;
        std::optional<QString> displayName;
        std::optional<QString> modelScope;
        std::vector<UsageWindow> windows;
        std::optional<QString> expectedDisplayName;
        std::optional<QString> expectedScope;
    };
    const std::vector<UsageWindow> named = { modelWindow("m", 10, QStringLiteral("o3")) };
    const std::vector<UsageWindow> unnamed = { modelWindow("m", 10, std::nullopt) };
    const Case cases[] = {
        { AIProvider::openAI, std::nullopt, std::nullopt, named, QStringLiteral("OpenAI API organization"), "o3" },
        { AIProvider::xAI, std::nullopt, std::nullopt, named, std::nullopt, "o3" },
        { AIProvider::gemini, std::nullopt, std::nullopt, named, std::nullopt, "o3" },
        { AIProvider::openAI, QStringLiteral("Acme"), QStringLiteral("kept"), named, QStringLiteral("Acme"), "kept" },
        { AIProvider::openAI, QString(), QString(), named, QString(), QString() },
        { AIProvider::openAI, std::nullopt, std::nullopt, unnamed, QStringLiteral("OpenAI API organization"),
            std::nullopt },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(rawValue(testCase.provider).toStdString());
        ProviderConnectionMetadata receiver = detected({});
        receiver.displayName = testCase.displayName;
        receiver.modelScope = testCase.modelScope;
        const ProviderConnectionMetadata merged = receiver.merging(refreshed(testCase.windows), testCase.provider);
        EXPECT_EQ(merged.displayName, testCase.expectedDisplayName);
        EXPECT_EQ(merged.modelScope, testCase.expectedScope);
    }
}

// The four keys in the minimal form are the required ones: dropping any one fails decoding, and
// the error text names that key.
TEST(ConnectionMetadata, StoredFormRequiresItsListsAndTexts)
{
    const QByteArray minimal
        = R"({"windows":[],"sourceDescription":"OpenAI organization API","notes":[],"capturedAt":760000000.25})";
    const std::optional<ProviderConnectionMetadata> read = JsonCodec::decode<ProviderConnectionMetadata>(minimal);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->displayName, std::nullopt);
    EXPECT_EQ(read->identityDetail, std::nullopt);
    EXPECT_EQ(read->connectionIdentifier, std::nullopt);
    EXPECT_EQ(read->modelScope, std::nullopt);
    EXPECT_EQ(read->capturedAt, 760000000.25);

    for (const char *key : { "windows", "sourceDescription", "notes", "capturedAt" }) {
        SCOPED_TRACE(key);
        QJsonObject object = QJsonDocument::fromJson(minimal).object();
        object.remove(QLatin1String(key));
        QString error;
        EXPECT_EQ(JsonCodec::decode<ProviderConnectionMetadata>(QJsonDocument(object).toJson(), &error), std::nullopt);
        EXPECT_TRUE(error.contains(QLatin1String(key))) << error.toStdString();
    }
}

TEST(ConnectionMetadata, RoundTripsThroughItsStoredForm)
{
    ProviderConnectionMetadata metadata = detected({ modelWindow("a", 10, QStringLiteral("o3")) });
    // Quotes in the name and an empty but present scope check both escaping and that empty is not
    // read back as absent.
    metadata.displayName = QStringLiteral("Acme \"Labs\"");
    metadata.modelScope = QString();
    const std::optional<QByteArray> json = JsonCodec::encode(metadata);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(JsonCodec::decode<ProviderConnectionMetadata>(*json), metadata);

    // JSON has no number for infinity, so encoding refuses the whole value instead of writing
    // something that would not read back equal.
    metadata.windows[0].used = std::numeric_limits<double>::infinity();
    EXPECT_EQ(JsonCodec::encode(metadata), std::nullopt);
}
