/*
 * Tests for ProviderAccount covering several behaviours: the defaults from create(); raw-text
 * enumeration fields and their typed views; the JSON blob attributes for snapshot, history,
 * detected metadata and agent budgets; derived display texts and identifiers; and
 * applyDetectedMetadata. Each test starts from a fresh account built with create() or
 * makeAccount(), changes it through setters, and checks the typed getters or the whole
 * storedValues() record. The blob cases show that invalid bytes are kept as written but read back
 * as absent or empty. They also show that a value that fails to encode leaves every stored value
 * unchanged.
 */
#include "StoreTestData.h"

#include "domain/JsonCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// NaN and both infinities have no JSON form, so they are used to make values that the codec must
// refuse to encode.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Checks every stored field that create() fills when only the provider, label and account kind are
// given.
TEST(ProviderAccountTest, DesignatedConstructorDefaults)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::anthropic;
    parameters.label = QStringLiteral("Claude · Personal");
    parameters.accountKind = AccountKind::consumer;
    const auto account = ProviderAccount::create(parameters);
    const auto other = ProviderAccount::create(parameters);

    const ProviderAccountValues &values = account->storedValues();
    EXPECT_FALSE(values.id.isNull());
    // Each create() call makes a new id, even when the parameters are all defaults.
    EXPECT_NE(values.id, ProviderAccount::create(ProviderAccount::Parameters {})->id());
    EXPECT_EQ(values.providerRaw, QStringLiteral("anthropic"));
    EXPECT_EQ(values.accountKindRaw, QStringLiteral("consumer"));
    EXPECT_EQ(values.planName, QString());
    for (const auto &text : { values.identityDetail, values.modelScope, values.agentScope, values.agentRosterText })
        EXPECT_EQ(text, std::optional<QString>(QString())) << "optional texts start present and empty";
    // The agent count starts present with a value of 0, not absent.
    EXPECT_EQ(values.agentCount, std::optional<qint64>(0));
    EXPECT_EQ(values.connectionModeRaw, QStringLiteral("mock"));
    EXPECT_EQ(values.syncStatusRaw, QStringLiteral("needsAttention"));
    EXPECT_EQ(values.syncMessage, QStringLiteral("Not refreshed yet"));
    EXPECT_TRUE(values.sampleDataEnabled);
    // No default reads the system clock: callers set the creation time from theirs.
    EXPECT_EQ(values.createdAt, 0.0);
    // Unlike the optional texts, the blob fields start with no bytes at all.
    for (const auto &blob : { values.detectedMetadataData, values.agentBudgetsData, values.snapshotData })
        EXPECT_FALSE(blob.has_value());
    EXPECT_FALSE(account->snapshotHistoryData().has_value());
    EXPECT_FALSE(values.renewalDate.has_value());
    EXPECT_FALSE(values.lastRefreshAt.has_value());

    // Identity, not values, decides equality.
    other->setId(account->id());
    // The two objects share one id and still compare unequal, while an object always equals
    // itself.
    EXPECT_FALSE(*account == *other);
    EXPECT_TRUE(*account == *account);
}

// Raw texts are stored exactly as set, and the typed views map any unknown text to a default.
TEST(ProviderAccountTest, EnumerationViewsFallBackAndKeepUnknownTextsUntilWritten)
{
    const auto account = makeAccount();
    account->setConnectionModeRaw(QStringLiteral("Manual tracking"));
    account->setSyncStatusRaw(QStringLiteral("Rate limited"));
    account->setProviderRaw(QString());
    account->setAccountKindRaw(QStringLiteral("API"));

    // Here "Manual tracking" reads as mock, "Rate limited" as needsAttention, an empty provider as
    // openAI, and "API" as consumer, because only the exact raw form "api" maps to the api kind.
    EXPECT_EQ(account->connectionMode(), ConnectionMode::mock);
    EXPECT_EQ(account->syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(account->provider(), AIProvider::openAI);
    EXPECT_EQ(account->accountKind(), AccountKind::consumer);
    EXPECT_EQ(account->connectionModeRaw(), QStringLiteral("Manual tracking"));
    EXPECT_EQ(account->syncStatusRaw(), QStringLiteral("Rate limited"));

    // Each typed setter writes the lowercase raw form, and reading it back gives the same enum.
    const std::vector<std::pair<AIProvider, QString>> providers = {
        { AIProvider::openAI, QStringLiteral("openai") },
        { AIProvider::anthropic, QStringLiteral("anthropic") },
        { AIProvider::xAI, QStringLiteral("xai") },
        { AIProvider::gemini, QStringLiteral("gemini") },
    };
    for (const auto &[provider, raw] : providers) {
        account->setProvider(provider);
        EXPECT_EQ(account->providerRaw(), raw);
        EXPECT_EQ(account->provider(), provider);
    }
    account->setConnectionMode(ConnectionMode::apiKey);
    account->setSyncStatus(SyncStatus::rateLimited);
    account->setAccountKind(AccountKind::api);
    EXPECT_EQ(account->connectionModeRaw(), QStringLiteral("apiKey"));
    EXPECT_EQ(account->syncStatusRaw(), QStringLiteral("rateLimited"));
    EXPECT_EQ(account->accountKindRaw(), QStringLiteral("api"));
}

// Separates three states: no bytes, the JSON literal null, and an empty JSON array.
TEST(ProviderAccountTest, AssigningNothingStoresJsonNullAndEmptyBudgetsStoreAnEmptyArray)
{
    const auto account = makeAccount();
    // Setting nothing succeeds and stores "null", which differs from the absent bytes that a new
    // account has.
    EXPECT_TRUE(account->setSnapshot(std::nullopt));
    EXPECT_TRUE(account->setDetectedMetadata(std::nullopt));
    EXPECT_EQ(account->snapshotData(), std::optional<QByteArray>("null"));
    EXPECT_EQ(account->detectedMetadataData(), std::optional<QByteArray>("null"));
    EXPECT_FALSE(account->snapshot().has_value());
    EXPECT_FALSE(account->detectedMetadata().has_value());

    // Absent bytes already read as an empty budget list before anything is written.
    EXPECT_TRUE(account->agentBudgets().empty());
    EXPECT_TRUE(account->setAgentBudgets({}));
    EXPECT_EQ(account->agentBudgetsData(), std::optional<QByteArray>("[]"));
    EXPECT_TRUE(account->agentBudgets().empty());
}

// Round-trips each blob through its typed setter and getter.
TEST(ProviderAccountTest, BlobViewsReadWhatWasWritten)
{
    const auto account = makeAccount();
    const UsageSnapshot current
        = snapshot(500.25, { quotaWindow("a", UsageHorizon::shortTerm, 5, 10, 900.5) }, { point(400.0, 3.0) });
    ProviderConnectionMetadata metadata;
    metadata.displayName = QStringLiteral("OpenAI API organization");
    metadata.sourceDescription = QStringLiteral("probe");
    metadata.capturedAt = 12.5;
    AgentBudget budget;
    budget.name = QStringLiteral("builder");
    budget.shortUsed = 1;
    budget.shortLimit = 4;

    ASSERT_TRUE(account->setSnapshot(current));
    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    ASSERT_TRUE(account->setAgentBudgets({ budget }));
    EXPECT_EQ(account->snapshot(), current);
    EXPECT_EQ(account->detectedMetadata(), metadata);
    EXPECT_EQ(account->agentBudgets(), std::vector<AgentBudget> { budget });

    // A cached value never outlives a write of the bytes, whether the whole snapshot or only its windows were read.
    account->setSnapshotData(QByteArray("{"));
    // Malformed bytes read as absent through both the full view and the windows-only view.
    EXPECT_FALSE(account->snapshotWithoutSeries().has_value());
    EXPECT_FALSE(account->snapshot().has_value());
    account->setSnapshotData(JsonCodec::encode(current));
    // The windows-only view is the full snapshot with its history series removed. Reading it first
    // must not change what snapshot() returns afterwards.
    UsageSnapshot windowsOnly = current;
    windowsOnly.history.clear();
    ASSERT_TRUE(account->snapshotWithoutSeries().has_value());
    EXPECT_EQ(*account->snapshotWithoutSeries(), windowsOnly);
    EXPECT_EQ(account->snapshot(), current);
}

TEST(ProviderAccountTest, UndecodableBlobsReadAsAbsentOrEmptyAndKeepTheirBytes)
{
    const QByteArray valid = *JsonCodec::encode(snapshot(1.0));
    // Both edits leave well-formed JSON that JsonCodec still will not decode as the expected type.
    QByteArray unknownUnit = *JsonCodec::encode(snapshot(1.0, { quotaWindow("w", UsageHorizon::weekly, 1, 2) }));
    unknownUnit.replace("\"requests\"", "\"furlongs\"");
    QByteArray missingWarnings = valid;
    missingWarnings.replace("\"warnings\"", "\"warningz\"");
    // Whether the bytes still make "[valid,bytes]" a list whose entries can be read one by one.
    const std::vector<std::pair<QByteArray, bool>> broken = { { QByteArray("{not json"), false }, { unknownUnit, true },
        { missingWarnings, true }, { QByteArray(), false }, { QByteArray("null"), true }, { QByteArray("[]"), true } };

    // For each case, every blob gets the same bytes and the history gets a two-entry list with
    // those bytes second.
    for (const auto &[bytes, listed] : broken) {
        SCOPED_TRACE(bytes.toStdString());
        const auto account = makeAccount();
        account->setSnapshotData(bytes);
        account->setDetectedMetadataData(bytes);
        // "[]" would decode as a valid empty budget list, so "[{}]" is used instead to keep the
        // budget blob undecodable.
        account->setAgentBudgetsData(bytes == "[]" ? QByteArray("[{}]") : bytes);
        // With "{not json" or empty bytes the list itself stops being JSON. For example, empty
        // bytes give "[valid,]".
        const QByteArray history = QByteArray("[") + valid + "," + bytes + "]";
        account->setSnapshotHistoryData(history);

        EXPECT_FALSE(account->snapshot().has_value());
        EXPECT_FALSE(account->detectedMetadata().has_value());
        EXPECT_TRUE(account->agentBudgets().empty());
        // Bytes that do not decode are still returned exactly as they were set.
        EXPECT_EQ(account->snapshotData(), std::optional<QByteArray>(bytes));
        if (listed) {
            // The history is read entry by entry: a bad entry leaves its neighbours readable, and keeps its bytes.
            EXPECT_EQ(account->snapshotHistory(), std::vector<UsageSnapshot> { snapshot(1.0) });
            EXPECT_EQ(account->snapshotHistoryData(), std::optional<QByteArray>(history));
        } else {
            // No list at all: kept whole, as one entry that does not decode.
            EXPECT_TRUE(account->snapshotHistory().empty());
            // For example, "{not json" reads back as "[[valid,{not json]]", which is the whole
            // original text wrapped in one more pair of brackets.
            EXPECT_EQ(account->snapshotHistoryData(), std::optional<QByteArray>("[" + history + "]"));
        }
    }
}

TEST(ProviderAccountTest, AValueThatCannotBeEncodedLeavesTheAttributeAsItWas)
{
    // Runs the whole check once for each non-finite value.
    for (const double bad : { kNaN, kInfinity, -kInfinity }) {
        const auto account = makeAccount();
        const UsageSnapshot good = snapshot(10.0, { quotaWindow("w", UsageHorizon::shortTerm, 1, 2) });
        UsageSnapshot poisoned = good;
        poisoned.windows.front().used = bad;
        ProviderConnectionMetadata metadata;
        metadata.sourceDescription = QStringLiteral("s");
        metadata.windows = poisoned.windows;
        AgentBudget budget;
        budget.weeklyLimit = bad;

        ASSERT_TRUE(account->setSnapshot(good));
        // record() appends to the history, so after one call the history holds just the good
        // snapshot.
        ASSERT_TRUE(account->record(good));
        ASSERT_TRUE(account->setAgentBudgets({}));
        ASSERT_TRUE(account->setDetectedMetadata(std::nullopt));
        // Taken after the good writes, so the comparison shows that none of the failing calls
        // below wrote anything, not even part of a value.
        const ProviderAccountValues before = account->storedValues();

        EXPECT_FALSE(account->setSnapshot(poisoned));
        EXPECT_FALSE(account->record(poisoned));
        EXPECT_FALSE(account->setAgentBudgets({ budget }));
        EXPECT_FALSE(account->setDetectedMetadata(metadata));
        // applyDetectedMetadata fails the same way as setDetectedMetadata, so it does not fill any
        // texts either.
        EXPECT_FALSE(account->applyDetectedMetadata(metadata));

        EXPECT_EQ(account->storedValues(), before);
        EXPECT_EQ(account->snapshot(), good);
        EXPECT_EQ(account->snapshotHistory(), std::vector<UsageSnapshot> { good });
    }
}

TEST(ProviderAccountTest, DisplayTexts)
{
    struct Case {
        QString label;
        QString expected;
    };
    // A null or whitespace-only label falls back to the provider's display name, OpenAI for these
    // accounts. A label with other text is returned untrimmed.
    const std::vector<Case> labels = {
        { QStringLiteral(" \n\t "), QStringLiteral("OpenAI") },
        { QString(), QStringLiteral("OpenAI") },
        { QStringLiteral("  Work  "), QStringLiteral("  Work  ") },
    };
    for (const Case &c : labels) {
        const auto account = makeAccount(c.label);
        EXPECT_EQ(account->displayName(), c.expected) << c.label.toStdString();
    }

    const auto account = makeAccount();
    // Absent optional texts read as empty strings. Present texts are returned without trimming.
    account->setIdentityDetail(std::nullopt);
    account->setModelScope(QStringLiteral(" gpt-4o "));
    account->setAgentScope(std::nullopt);
    EXPECT_EQ(account->identityText(), QString());
    EXPECT_EQ(account->modelScopeText(), QStringLiteral(" gpt-4o "));
    EXPECT_EQ(account->agentScopeText(), QString());

    account->setAgentRosterText(QStringLiteral(" a ,, b,   , a "));
    // The roster splits on commas, trims each name and drops blank entries, but it keeps
    // duplicates: " a ,, b,   , a " gives a, b, a.
    EXPECT_EQ(account->agentNames(), (std::vector<QString> { "a", "b", "a" }));
    account->setAgentCount(1);
    // With a stored count of 1 and three roster names the result is 3. With 7 it is 7. When both
    // the count and the roster are absent the result is 0.
    EXPECT_EQ(account->configuredAgentCount(), 3);
    account->setAgentCount(7);
    EXPECT_EQ(account->configuredAgentCount(), 7);
    account->setAgentRosterText(std::nullopt);
    account->setAgentCount(std::nullopt);
    EXPECT_TRUE(account->agentNames().empty());
    EXPECT_EQ(account->configuredAgentCount(), 0);
}

TEST(ProviderAccountTest, PlanNameFallsBackToDetectedDisplayName)
{
    ProviderConnectionMetadata metadata;
    metadata.sourceDescription = QStringLiteral("probe");
    metadata.displayName = QStringLiteral("OpenAI API organization");

    const auto account = makeAccount();
    // A whitespace-only plan name counts as blank. With no detected metadata there is nothing to
    // fall back to.
    account->setPlanName(QStringLiteral("   "));
    EXPECT_EQ(account->effectivePlanName(), QString());
    EXPECT_FALSE(account->planNameIsDetected());

    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    EXPECT_EQ(account->effectivePlanName(), QStringLiteral("OpenAI API organization"));
    EXPECT_TRUE(account->planNameIsDetected());

    metadata.displayName = QString();
    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    EXPECT_EQ(account->effectivePlanName(), QString());
    EXPECT_TRUE(account->planNameIsDetected()) << "an empty detected name still counts as detected";

    account->setPlanName(QStringLiteral("  Pro  "));
    // A typed plan name is trimmed and takes precedence over the detected name.
    EXPECT_EQ(account->effectivePlanName(), QStringLiteral("Pro"));
    EXPECT_FALSE(account->planNameIsDetected());
}

TEST(ProviderAccountTest, Identifiers)
{
    ProviderAccount::Parameters parameters;
    parameters.id = QUuid(QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}"));
    const auto account = ProviderAccount::create(parameters);
    // The secret reference is the id in uppercase without braces, and the short identifier is its
    // first six characters.
    EXPECT_EQ(account->secretReference(), QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF0123456789"));
    EXPECT_EQ(account->shortIdentifier(), QStringLiteral("0A1B2C"));
}

TEST(ProviderAccountTest, ApplyDetectedMetadataFillsOnlyBlankTexts)
{
    struct Case {
        const char *name;
        std::optional<QString> identity;
        std::optional<QString> scope;
        std::optional<QString> connectionIdentifier;
        std::optional<QString> identityDetail;
        std::optional<QString> modelScope;
        std::optional<QString> expectedIdentity;
        std::optional<QString> expectedScope;
    };
    // Blank means absent, empty or whitespace-only. A blank identity takes the connection
    // identifier first and the identity detail only when there is no identifier. A blank model
    // scope takes the detected scope when one is present.
    const std::vector<Case> cases = {
        { "fills blanks from the connection", QStringLiteral("  "), std::nullopt, QStringLiteral("proj_1"),
            QStringLiteral("Project"), QStringLiteral("gpt-4o"), QStringLiteral("proj_1"), QStringLiteral("gpt-4o") },
        { "falls back to the identity detail", QString(), QString(), std::nullopt, QStringLiteral("Project"),
            std::nullopt, QStringLiteral("Project"), QString() },
        { "an empty identifier is not replaced", QString(), QString(), QString(), QStringLiteral("Project"), QString(),
            QString(), QString() },
        { "typed texts stay", QStringLiteral("mine"), QStringLiteral("o3"), QStringLiteral("proj_1"), std::nullopt,
            QStringLiteral("gpt-4o"), QStringLiteral("mine"), QStringLiteral("o3") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto account = makeAccount();
        account->setIdentityDetail(c.identity);
        account->setModelScope(c.scope);
        ProviderConnectionMetadata metadata;
        metadata.sourceDescription = QStringLiteral("probe");
        metadata.connectionIdentifier = c.connectionIdentifier;
        metadata.identityDetail = c.identityDetail;
        metadata.modelScope = c.modelScope;

        ASSERT_TRUE(account->applyDetectedMetadata(metadata));
        // The metadata is stored in full whether or not any text was filled from it.
        EXPECT_EQ(account->detectedMetadata(), metadata);
        EXPECT_EQ(account->identityDetail(), c.expectedIdentity);
        EXPECT_EQ(account->modelScope(), c.expectedScope);
    }

    const auto account = makeAccount();
    const ProviderAccountValues before = account->storedValues();
    // Applying nothing changes only the metadata blob, which becomes "null". All other stored
    // values stay as they were.
    ASSERT_TRUE(account->applyDetectedMetadata(std::nullopt));
    ProviderAccountValues expected = before;
    expected.detectedMetadataData = QByteArray("null");
    EXPECT_EQ(account->storedValues(), expected);
}

} // namespace
