/*
 * Checks EditorRules, the static text and choice rules behind the account editor: titles and
 * labels by edit state and account kind, the detected-name fallback and quota-signal wording, the
 * two auth tiles per provider and mode, panel and button texts, and the manual unit list. Every
 * test calls the rules with plain values and compares the returned strings, flags or lists, so no
 * widget or session is needed.
 */
#include "ui/editor/EditorRules.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(EditorRules, TitleAndIdentityLabel)
{
    EXPECT_EQ(EditorRules::title(false), u"Add Account"_qs);
    EXPECT_EQ(EditorRules::title(true), u"Edit Account"_qs);
    EXPECT_EQ(EditorRules::identityLabel(AccountKind::api), u"Project ID (optional)"_qs);
    EXPECT_EQ(EditorRules::identityLabel(AccountKind::consumer), u"Login or workspace note"_qs);
}

// detectedName falls back to "Provider connection" while displayName is unset. limitedWindowCount
// counts only windows that carry a limit, so two unlimited windows give 0 and one limited window
// gives 1. signalLine uses a full sentence for 0, the singular for 1 and the plural for 3.
TEST(EditorRules, SignalLineCountsLimitedWindows)
{
    ProviderConnectionMetadata metadata;
    EXPECT_EQ(EditorRules::detectedName(metadata), u"Provider connection"_qs);
    metadata.displayName = u"Acme org"_qs;
    EXPECT_EQ(EditorRules::detectedName(metadata), u"Acme org"_qs);
    UsageWindow unlimited;
    UsageWindow limited;
    limited.limit = 10;
    metadata.windows = { unlimited, unlimited };
    EXPECT_EQ(EditorRules::limitedWindowCount(metadata), 0);
    EXPECT_EQ(EditorRules::signalLine(0), u"No quota ceiling was exposed by the provider."_qs);
    metadata.windows = { unlimited, limited };
    EXPECT_EQ(EditorRules::limitedWindowCount(metadata), 1);
    EXPECT_EQ(EditorRules::signalLine(1), u"1 provider-reported quota signal"_qs);
    EXPECT_EQ(EditorRules::signalLine(3), u"3 provider-reported quota signals"_qs);
}

// Expected title and selection flag of the first tile (the provider page) and of the second tile,
// for one provider and mode.
struct TileCase {
    AIProvider provider;
    ConnectionMode mode;
    const char16_t *first;
    bool firstSelected;
    const char16_t *second;
    bool secondSelected;
};

class EditorRulesTiles : public ::testing::TestWithParam<TileCase> { };

// The size check is an assert because the index reads below need two tiles; the first tile's
// subtitle is the same for every provider.
TEST_P(EditorRulesTiles, OfferThePageAndOneOtherWay)
{
    const TileCase &c = GetParam();
    const auto tiles = EditorRules::authTiles(c.provider, c.mode);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].title, QString::fromUtf16(c.first));
    EXPECT_EQ(tiles[0].subtitle, u"Reference only \u00B7 no live connector"_qs);
    EXPECT_EQ(tiles[0].isSelected, c.firstSelected);
    EXPECT_EQ(tiles[1].title, QString::fromUtf16(c.second));
    EXPECT_EQ(tiles[1].isSelected, c.secondSelected);
}

// Mock selects neither tile, and a mode selects the tile that matches it. Gemini offers manual
// tracking as its second tile, so apiKey selects nothing there.
INSTANTIATE_TEST_SUITE_P(Providers, EditorRulesTiles,
    ::testing::Values(
        TileCase { AIProvider::openAI, ConnectionMode::mock, u"Open OpenAI site", false, u"Official API key", false },
        TileCase { AIProvider::openAI, ConnectionMode::apiKey, u"Open OpenAI site", false, u"Official API key", true },
        TileCase {
            AIProvider::anthropic, ConnectionMode::browser, u"Open Claude site", true, u"Manual tracking", false },
        TileCase { AIProvider::xAI, ConnectionMode::manual, u"Open Grok site", false, u"Manual tracking", true },
        TileCase {
            AIProvider::gemini, ConnectionMode::apiKey, u"Open Gemini site", false, u"Manual tracking", false }));

// The opened flag switches both the panel title and its button text. keyNote differs between
// OpenAI's admin-key requirement and a provider without a live adapter.
TEST(EditorRules, PanelTextsFollowTheOpenedMarkAndTheTest)
{
    EXPECT_EQ(EditorRules::providerPanelTitle(false), u"Open provider page"_qs);
    EXPECT_EQ(EditorRules::providerPanelTitle(true), u"Provider page opened"_qs);
    EXPECT_EQ(EditorRules::providerPanelButton(AIProvider::anthropic, false), u"Open Claude site"_qs);
    EXPECT_EQ(EditorRules::providerPanelButton(AIProvider::anthropic, true), u"Open again"_qs);
    EXPECT_EQ(
        EditorRules::keyNote(AIProvider::openAI), u"OpenAI requires an organization Admin API key for live usage."_qs);
    EXPECT_EQ(
        EditorRules::keyNote(AIProvider::xAI), u"This provider has no verified live usage adapter in this build."_qs);
    EXPECT_EQ(EditorRules::testButtonText(false), u"Test connection"_qs);
    // The busy text ends in a single ellipsis character, not three dots.
    EXPECT_EQ(EditorRules::testButtonText(true), u"Checking\u2026"_qs);
}

TEST(EditorRules, ManualUnitsLeaveOutItems)
{
    // The list is compared whole, so its order counts and any extra or missing unit fails.
    EXPECT_EQ(EditorRules::manualUnitOptions(),
        (std::vector<UsageUnit> {
            UsageUnit::messages, UsageUnit::requests, UsageUnit::tokens, UsageUnit::credits, UsageUnit::dollars }));
}

} // namespace
} // namespace tallyvane
