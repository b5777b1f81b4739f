/*
 * Checks the pure rules behind the sidebar. These rules cover how an account's search text is
 * built, how a query filters entries while keeping their order, and how case and Unicode forms
 * compare. They also cover how provider counts and their labels are made, and how captions and
 * accessible names are phrased. Each test builds SidebarEntry values with the local entry helper,
 * calls one SidebarRules function and compares the result with literal text. The search cases all
 * run over the same four accounts from sampleEntries, and the parameterised suite names each
 * generated test after its case.
 */
#include "ui/shell/SidebarRules.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tallyvane {
namespace {

// Each call gets a fresh random id, so two entries made here never share one. Every field not set
// here keeps SidebarEntry's default, and the searchText test depends on that for its empty parts.
SidebarEntry entry(const QString &displayName, AIProvider provider, const QString &shortIdentifier)
{
    SidebarEntry value;
    value.id = QUuid::createUuid();
    value.displayName = displayName;
    value.provider = provider;
    value.shortIdentifier = shortIdentifier;
    return value;
}

// Four accounts that between them fill every searchable text.
std::vector<SidebarEntry> sampleEntries()
{
    // The agent count is an explicit zero, so the query "0" finds this account through its count.
    // The labs account matches "0" only through its identifier 0A0B0C.
    SidebarEntry work = entry(QStringLiteral("OpenAI · Work API"), AIProvider::openAI, QStringLiteral("A1B2C3"));
    work.effectivePlanName = QStringLiteral("Tier 3");
    work.identityText = QStringLiteral("org-research");
    work.agentCount = 0;

    SidebarEntry personal = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic, QStringLiteral("D4E5F6"));
    personal.modelScopeText = QStringLiteral("Sonnet, Opus");
    personal.agentCount = 12;

    SidebarEntry labs = entry(QStringLiteral("Grok · Labs"), AIProvider::xAI, QStringLiteral("0A0B0C"));
    labs.agentScopeText = QStringLiteral("Café agents");

    // Named like a Claude account but belonging to Gemini, so "cLAUDE" reaches it by its name
    // alone, and "google gemini" reaches it only through its provider's display name.
    SidebarEntry notes = entry(QStringLiteral("Claude notes"), AIProvider::gemini, QStringLiteral("FFEE11"));
    return { work, personal, labs, notes };
}

// Reduces entries to their display names, in order, so a failed comparison prints readable names
// rather than whole entries.
std::vector<QString> names(const std::vector<SidebarEntry> &entries)
{
    std::vector<QString> result;
    for (const SidebarEntry &value : entries)
        result.push_back(value.displayName);
    return result;
}

// Unset texts stay in the joined string as empty parts instead of being dropped. "Max" and
// "ABCDEF" are therefore separated by four spaces, for the three empty parts between them.
TEST(SidebarRulesTest, SearchTextJoinsTheEightPartsWithSingleSpaces)
{
    SidebarEntry value = entry(QStringLiteral("Main"), AIProvider::anthropic, QStringLiteral("ABCDEF"));
    value.effectivePlanName = QStringLiteral("Max");
    value.agentCount = 3;
    // "Anthropic / Claude" is the provider's display name, the same text the ProviderDisplayName
    // case searches.
    EXPECT_EQ(SidebarRules::searchText(value), QStringLiteral("Main Anthropic / Claude Max    ABCDEF 3"));

    // With no agent count the eighth part is empty, so the string ends with the joining space
    // after ABCDEF.
    value.agentCount.reset();
    EXPECT_EQ(SidebarRules::searchText(value), QStringLiteral("Main Anthropic / Claude Max    ABCDEF "));
}

// One row of the search table. The name becomes the generated test's name, so it must stay
// letters, digits and underscores as gtest requires. The expected names are listed in the sample's
// order.
struct SearchCase {
    const char *name;
    QString query;
    std::vector<QString> expected;
};

class SidebarSearchTest : public ::testing::TestWithParam<SearchCase> { };

TEST_P(SidebarSearchTest, KeepsMatchingAccountsInOrder)
{
    const SearchCase &searchCase = GetParam();
    EXPECT_EQ(names(SidebarRules::filtered(sampleEntries(), searchCase.query)), searchCase.expected);
}

// The whole sample in its original order, which is what filtering must return when the trimmed
// query is empty.
const std::vector<QString> kAll { QStringLiteral("OpenAI · Work API"), QStringLiteral("Claude · Personal"),
    QStringLiteral("Grok · Labs"), QStringLiteral("Claude notes") };

// The cases show several rules. Queries are trimmed of spaces, tabs and line breaks first. Letter
// case is ignored in names and identifiers alike, but accents are not dropped. A composed and a
// decomposed accent compare equal. Matching runs over the joined search text, so "personal
// anthropic" can span the end of one part, the joining space and the start of the next.
INSTANTIATE_TEST_SUITE_P(Cases, SidebarSearchTest,
    ::testing::Values(SearchCase { "Empty", QString(), kAll },
        SearchCase { "OnlySpacesAndLineBreaks", QStringLiteral("  \n\t \r\n"), kAll },
        SearchCase { "TrimmedBeforeMatching", QStringLiteral("  labs \n"), { QStringLiteral("Grok · Labs") } },
        // The provider's display name contains its short name, and another provider's label may too.
        SearchCase { "ShortNameInAnyCase", QStringLiteral("cLAUDE"),
            { QStringLiteral("Claude · Personal"), QStringLiteral("Claude notes") } },
        SearchCase { "ProviderDisplayName", QStringLiteral("google gemini"), { QStringLiteral("Claude notes") } },
        SearchCase { "PlanName", QStringLiteral("tier 3"), { QStringLiteral("OpenAI · Work API") } },
        SearchCase { "IdentityText", QStringLiteral("ORG-RESEARCH"), { QStringLiteral("OpenAI · Work API") } },
        SearchCase { "ModelScope", QStringLiteral("opus"), { QStringLiteral("Claude · Personal") } },
        SearchCase { "AgentScopeWithItsAccent", QStringLiteral("CAFÉ"), { QStringLiteral("Grok · Labs") } },
        SearchCase { "AccentsAreSignificant", QStringLiteral("cafe"), {} },
        // "é" typed as "e" plus a combining acute accent is the same text as the precomposed letter.
        SearchCase {
            "ComposedAndDecomposedAccentsAgree", QStringLiteral("cafe\u0301"), { QStringLiteral("Grok · Labs") } },
        SearchCase { "ShortIdentifierInLowerCase", QStringLiteral("d4e5f6"), { QStringLiteral("Claude · Personal") } },
        SearchCase { "AgentCountZero", QStringLiteral("0"),
            { QStringLiteral("OpenAI · Work API"), QStringLiteral("Grok · Labs") } },
        SearchCase { "AgentCountAsNumber", QStringLiteral("12"), { QStringLiteral("Claude · Personal") } },
        // The end of the display name, the joining space and the start of the provider's display name.
        SearchCase {
            "AcrossNeighbouringParts", QStringLiteral("personal anthropic"), { QStringLiteral("Claude · Personal") } },
        SearchCase { "NoMatch", QStringLiteral("mistral"), {} }),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

// The test runs with the tr_TR locale set on a ScopedEnvironment for its duration.
TEST(SidebarRulesTest, CaseIsFoldedWithTheUsersLocale)
{
    // In Turkish the capital of "i" is the dotted "İ"; folding by locale keeps the two equal.
    test::ScopedEnvironment turkish("Europe/Istanbul", "tr_TR");
    SidebarEntry value = entry(QStringLiteral("istanbul"), AIProvider::openAI, QStringLiteral("ABCDEF"));
    // A size of 1 means the single entry survived the filter.
    EXPECT_EQ(SidebarRules::filtered({ value }, QStringLiteral("İSTANBUL")).size(), 1u);
}

TEST(SidebarRulesTest, LetterCaseIsIgnoredBeyondSimpleLowerCase)
{
    struct FoldCase {
        const char *name;
        QString text;
        QString query;
        bool matches;
    };
    // Per-character lower-casing would fail these cases. "ß" must equal "SS" although their
    // lengths differ, a final sigma must equal the ordinary one, and "ẞ" must equal "ß". Folding
    // still never removes an accent, so "Équipe" is not found by "equipe".
    const std::vector<FoldCase> cases {
        { "SharpSAgainstDoubleCapitalS", QStringLiteral("Straße team"), QStringLiteral("STRASSE"), true },
        { "DoubleSAgainstSharpS", QStringLiteral("Strasse team"), QStringLiteral("straße"), true },
        { "FinalSigma", QStringLiteral("ΟΔΟΣ"), QStringLiteral("οδος"), true },
        { "CapitalSharpS", QStringLiteral("Straße"), QStringLiteral("straẞe"), true },
        { "MissingAccentStillFails", QStringLiteral("Équipe"), QStringLiteral("equipe"), false },
    };
    for (const FoldCase &foldCase : cases) {
        // The text goes into the display name, one of the searched parts.
        const SidebarEntry value = entry(foldCase.text, AIProvider::openAI, QStringLiteral("ABCDEF"));
        // Streaming the case name labels which case failed, since every case shares this one test.
        EXPECT_EQ(SidebarRules::filtered({ value }, foldCase.query).size(), foldCase.matches ? 1u : 0u)
            << foldCase.name;
    }
}

TEST(SidebarRulesTest, ProviderCountsIgnoreTheSearchAndShowNoZero)
{
    const std::vector<SidebarEntry> entries = sampleEntries();
    struct CountCase {
        AIProvider provider;
        int count;
        QString text;
    };
    // Each provider has exactly one sample account. The "Claude notes" entry counts for Gemini, so
    // counting goes by an entry's provider, not its name.
    const std::vector<CountCase> cases { { AIProvider::openAI, 1, QStringLiteral("1") },
        { AIProvider::anthropic, 1, QStringLiteral("1") }, { AIProvider::xAI, 1, QStringLiteral("1") },
        { AIProvider::gemini, 1, QStringLiteral("1") } };
    for (const CountCase &countCase : cases) {
        EXPECT_EQ(SidebarRules::providerCount(entries, countCase.provider), countCase.count);
        EXPECT_EQ(
            SidebarRules::providerCountText(SidebarRules::providerCount(entries, countCase.provider)), countCase.text);
    }

    // Two copies of one entry, sharing an id, still count twice. A provider with no entries counts
    // 0, and the text for 0 is empty rather than "0".
    std::vector<SidebarEntry> twoOpenAI { entries[0], entries[0] };
    EXPECT_EQ(SidebarRules::providerCount(twoOpenAI, AIProvider::openAI), 2);
    EXPECT_EQ(SidebarRules::providerCount(twoOpenAI, AIProvider::gemini), 0);
    EXPECT_EQ(SidebarRules::providerCountText(0), QString());
    EXPECT_EQ(SidebarRules::providerCountText(12), QStringLiteral("12"));
}

TEST(SidebarRulesTest, CaptionJoinsShortNameIdentifierAndStatus)
{
    SidebarEntry value = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic, QStringLiteral("D4E5F6"));
    value.effectiveSyncStatus = SyncStatus::rateLimited;
    // The caption joins the provider's short name, the identifier prefixed with "#", and the
    // status label with " · ", e.g. "Claude · #D4E5F6 · Rate limited".
    EXPECT_EQ(SidebarRules::caption(value), QStringLiteral("Claude · #D4E5F6 · Rate limited"));
}

TEST(SidebarRulesTest, AccessibleNamesSayCountsAndStatuses)
{
    // A count of 0 leaves only the provider's name, 1 takes the singular "account", and 12 the
    // plural.
    const std::vector<std::tuple<AIProvider, int, QString>> providers {
        { AIProvider::openAI, 0, QStringLiteral("OpenAI") },
        { AIProvider::anthropic, 1, QStringLiteral("Claude, 1 account") },
        { AIProvider::xAI, 12, QStringLiteral("Grok, 12 accounts") },
    };
    for (const auto &[provider, count, name] : providers)
        EXPECT_EQ(SidebarRules::providerAccessibleName(provider, count), name);

    SidebarEntry value = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic, QStringLiteral("D4E5F6"));
    value.effectiveSyncStatus = SyncStatus::unauthorized;
    // An account reads as its display name, a comma, then its status label.
    EXPECT_EQ(SidebarRules::accountAccessibleName(value), QStringLiteral("Claude · Personal, Unauthorized"));
}

} // namespace
} // namespace tallyvane
