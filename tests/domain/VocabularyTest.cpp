/*
 * Tests the shared enum vocabulary: each enum's raw storage strings, display titles and case
 * order, the health priorities and their aggregation, and inferring a window's horizon from its id
 * and title. expectVocabulary runs the same checks on any enum given its rows in declaration
 * order, so a case added to an enum without a row here fails the size assertion. Providers carry
 * extra display texts and get their own table.
 */
#include <gtest/gtest.h>

#include "domain/AIProvider.h"
#include "domain/AccountKind.h"
#include "domain/ConnectionMode.h"
#include "domain/SyncStatus.h"
#include "domain/UsageHealth.h"
#include "domain/UsageHorizon.h"
#include "domain/UsageSource.h"
#include "domain/UsageUnit.h"

#include <QSet>

using namespace tallyvane;

namespace {

// One case's expected raw string and title, in the order allCases must give.
template <typename E> struct TextRow {
    E value;
    const char *raw;
    const char *title;
};

// Every case, in declaration order: allCases must list exactly these, and each raw string must read back.
template <typename E> void expectVocabulary(const std::vector<TextRow<E>> &rows)
{
    // Asserted so a missing or extra case stops the test before the indexed reads.
    ASSERT_EQ(allCases<E>().size(), rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        const TextRow<E> &row = rows[index];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allCases<E>()[index], row.value);
        EXPECT_EQ(rawValue(row.value), QString::fromUtf8(row.raw));
        EXPECT_EQ(title(row.value), QString::fromUtf8(row.title));
        EXPECT_EQ(fromRaw<E>(QString::fromUtf8(row.raw)), row.value);
        // Exact and case-sensitive: no folding, no trimming.
        EXPECT_EQ(fromRaw<E>(QString::fromUtf8(row.raw).toUpper()), std::nullopt);
        EXPECT_EQ(fromRaw<E>(QLatin1Char(' ') + QString::fromUtf8(row.raw)), std::nullopt);
        EXPECT_EQ(fromRaw<E>(QString::fromUtf8(row.raw) + QLatin1Char(' ')), std::nullopt);
    }
    // An empty string matches no case.
    EXPECT_EQ(fromRaw<E>(QString()), std::nullopt);
}

} // namespace

TEST(Vocabulary, AccountKindTexts)
{
    expectVocabulary<AccountKind>({ { AccountKind::consumer, "consumer", "Consumer subscription" },
        { AccountKind::api, "api", "API organization / project" } });
}

TEST(Vocabulary, ConnectionModeTexts)
{
    expectVocabulary<ConnectionMode>(
        { { ConnectionMode::mock, "mock", "Mock sample data" }, { ConnectionMode::manual, "manual", "Manual tracking" },
            { ConnectionMode::apiKey, "apiKey", "Official API key" },
            { ConnectionMode::browser, "browser", "Provider sign-in" } });
}

TEST(Vocabulary, SyncStatusTexts)
{
    expectVocabulary<SyncStatus>({ { SyncStatus::current, "current", "Current" },
        { SyncStatus::stale, "stale", "Stale" }, { SyncStatus::partial, "partial", "Partial" },
        { SyncStatus::offline, "offline", "Offline" }, { SyncStatus::unauthorized, "unauthorized", "Unauthorized" },
        { SyncStatus::unsupported, "unsupported", "Unsupported" },
        { SyncStatus::rateLimited, "rateLimited", "Rate limited" },
        { SyncStatus::needsAttention, "needsAttention", "Needs attention" } });
}

TEST(Vocabulary, UsageSourceTexts)
{
    expectVocabulary<UsageSource>({ { UsageSource::mock, "mock", "Mock sample" },
        { UsageSource::manual, "manual", "Manual" }, { UsageSource::officialAPI, "officialAPI", "Official API" } });
}

TEST(Vocabulary, UsageUnitTexts)
{
    // For dollars the title USD differs from the raw string, and titles never parse back, as a
    // later test checks.
    expectVocabulary<UsageUnit>(
        { { UsageUnit::messages, "messages", "messages" }, { UsageUnit::requests, "requests", "requests" },
            { UsageUnit::tokens, "tokens", "tokens" }, { UsageUnit::credits, "credits", "credits" },
            { UsageUnit::dollars, "dollars", "USD" }, { UsageUnit::items, "items", "items" } });
}

TEST(Vocabulary, UsageHorizonTexts)
{
    expectVocabulary<UsageHorizon>({ { UsageHorizon::shortTerm, "shortTerm", "Short term" },
        { UsageHorizon::weekly, "weekly", "Weekly" }, { UsageHorizon::billing, "billing", "Billing" },
        { UsageHorizon::historical, "historical", "History" }, { UsageHorizon::unspecified, "unspecified", "Other" } });
}

TEST(Vocabulary, UsageHealthTextsAndPriorities)
{
    expectVocabulary<UsageHealth>({ { UsageHealth::healthy, "healthy", "Healthy" },
        { UsageHealth::watch, "watch", "Watch" }, { UsageHealth::urgent, "urgent", "Action needed" },
        { UsageHealth::unavailable, "unavailable", "No limit reported" } });
    // Priorities rank healthy below watch below urgent, and unavailable at -1 ranks under every
    // graded value.
    EXPECT_EQ(priority(UsageHealth::healthy), 0);
    EXPECT_EQ(priority(UsageHealth::watch), 1);
    EXPECT_EQ(priority(UsageHealth::urgent), 2);
    EXPECT_EQ(priority(UsageHealth::unavailable), -1);
}

TEST(Vocabulary, ProviderTextsInListingOrder)
{
    struct Row {
        AIProvider provider;
        const char *raw;
        const char *displayName;
        const char *shortName;
        const char *systemImage;
    };
    // Raw strings are all lower case, unlike the case names; systemImage gives each provider its
    // own symbol name.
    const Row rows[] = {
        { AIProvider::openAI, "openai", "OpenAI", "OpenAI", "circle.hexagongrid.fill" },
        { AIProvider::anthropic, "anthropic", "Anthropic / Claude", "Claude", "sparkles" },
        { AIProvider::xAI, "xai", "xAI / Grok", "Grok", "bolt.horizontal.circle.fill" },
        { AIProvider::gemini, "gemini", "Google Gemini", "Gemini", "diamond.fill" },
    };
    ASSERT_EQ(allCases<AIProvider>().size(), std::size(rows));
    for (size_t index = 0; index < std::size(rows); ++index) {
        const Row &row = rows[index];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allCases<AIProvider>()[index], row.provider);
        EXPECT_EQ(rawValue(row.provider), QString::fromUtf8(row.raw));
        EXPECT_EQ(displayName(row.provider), QString::fromUtf8(row.displayName));
        EXPECT_EQ(shortName(row.provider), QString::fromUtf8(row.shortName));
        EXPECT_EQ(systemImage(row.provider), QString::fromUtf8(row.systemImage));
        EXPECT_EQ(fromRaw<AIProvider>(QString::fromUtf8(row.raw)), row.provider);
    }
}

TEST(Vocabulary, RawStringsAreNeitherNamesNorTitles)
{
    // The display name and the case name are not raw strings.
    EXPECT_EQ(fromRaw<AIProvider>(QStringLiteral("OpenAI")), std::nullopt);
    EXPECT_EQ(fromRaw<AIProvider>(QStringLiteral("xAI")), std::nullopt);
    EXPECT_EQ(fromRaw<AIProvider>(QStringLiteral("openai")), AIProvider::openAI);
    EXPECT_EQ(fromRaw<AIProvider>(QStringLiteral("xai")), AIProvider::xAI);
    // Raw strings are case-sensitive, so apikey is no match for apiKey.
    EXPECT_EQ(fromRaw<ConnectionMode>(QStringLiteral("apikey")), std::nullopt);
    EXPECT_EQ(fromRaw<SyncStatus>(QStringLiteral("Rate limited")), std::nullopt);
    EXPECT_EQ(fromRaw<UsageUnit>(QStringLiteral("USD")), std::nullopt);
    EXPECT_EQ(fromRaw<UsageUnit>(QStringLiteral("Dollars")), std::nullopt);
}

TEST(Vocabulary, EnumerationsServeAsSetMembers)
{
    // The duplicate collapses, so the enum works as a QSet key.
    QSet<AIProvider> providers { AIProvider::openAI, AIProvider::xAI, AIProvider::openAI };
    EXPECT_EQ(providers.size(), 2);
    EXPECT_TRUE(providers.contains(AIProvider::xAI));
    EXPECT_FALSE(providers.contains(AIProvider::gemini));
}

TEST(Vocabulary, HealthAggregation)
{
    using H = UsageHealth;
    struct Case {
        std::vector<H> values;
        H expected;
    };
    // Aggregation keeps the highest priority present, so unavailable wins only when nothing else
    // is there, and an empty list is unavailable.
    const Case cases[] = {
        { {}, H::unavailable },
        { { H::unavailable, H::unavailable }, H::unavailable },
        { { H::unavailable, H::healthy }, H::healthy },
        { { H::healthy, H::urgent, H::watch }, H::urgent },
        { { H::watch, H::healthy }, H::watch },
        { { H::healthy }, H::healthy },
        { { H::urgent, H::unavailable, H::healthy }, H::urgent },
        { { H::watch, H::unavailable }, H::watch },
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(aggregateHealth(testCase.values), testCase.expected);
        // The order of the list never matters.
        std::vector<H> reversed(testCase.values.rbegin(), testCase.values.rend());
        EXPECT_EQ(aggregateHealth(reversed), testCase.expected);
    }
}

TEST(Vocabulary, HorizonInference)
{
    struct Case {
        const char *id;
        const char *title;
        UsageHorizon expected;
    };
    // Rows show which words count and which one wins: MINUTE matches in any case, an hour beats
    // spend, selected-range counts in the id but Selected range in the title does not, history
    // counts in the title, and a bare day or 7days without a separator infers nothing.
    const Case cases[] = {
        { "messages-five-hours", "Messages / 5 hours", UsageHorizon::shortTerm },
        { "messages-seven-days", "Messages / 7 days", UsageHorizon::weekly },
        { "credits-period", "Credits / billing period", UsageHorizon::billing },
        { "tokens-selected-range", "Tokens", UsageHorizon::historical },
        { "requests-day", "Requests / day", UsageHorizon::unspecified },
        { "requests-rate-window", "Requests", UsageHorizon::shortTerm },
        { "x", "Tokens / MINUTE", UsageHorizon::shortTerm },
        { "weekly-cap", "Cap", UsageHorizon::weekly },
        { "usage-7-day", "Usage", UsageHorizon::weekly },
        { "x", "Usage over 7days", UsageHorizon::unspecified },
        { "api-spend", "API spend", UsageHorizon::billing },
        { "spend-hour", "Spend per hour", UsageHorizon::shortTerm },
        { "usage", "Selected range", UsageHorizon::unspecified },
        { "usage", "Usage history", UsageHorizon::historical },
        { "", "", UsageHorizon::unspecified },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(std::string(testCase.id) + " / " + testCase.title);
        EXPECT_EQ(inferHorizon(QString::fromUtf8(testCase.id), QString::fromUtf8(testCase.title)), testCase.expected);
    }
}
