/*
 * Tests EditorReactions, whose functions take an EditorForm by reference and adjust the fields
 * that depend on provider and connection mode. chooseProvider, chooseSecondTile, openProviderPage
 * and signOut act on a single choice. follow(before, form) instead reacts to the difference
 * between a copy taken before an edit and the edited form. Every test starts from busyForm, where
 * each dependent field is set, so each expectation shows which fields a reaction clears and which
 * it keeps.
 */
#include "workspace/editor/EditorReactions.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A form with every dependent field set, so each reaction shows what it clears and what it keeps.
EditorForm busyForm(AIProvider provider, ConnectionMode mode)
{
    EditorForm form;
    form.provider = provider;
    form.connectionMode = mode;
    // An empty metadata value still counts as present, so has_value() can show whether a reaction
    // cleared it.
    form.detectedMetadata = ProviderConnectionMetadata {};
    form.testMessage = u"Earlier message"_qs;
    form.browserAuthOpened = true;
    form.sampleDataEnabled = true;
    form.secretInput = u"sk-typed"_qs;
    return form;
}

// One chooseProvider case. `cleared` expects the detected metadata, the test message and the
// browser-opened mark all to be gone afterwards; without it, all three must survive.
struct ProviderCase {
    const char *name;
    AIProvider from;
    ConnectionMode mode;
    AIProvider to;
    ConnectionMode expectedMode;
    bool cleared;
};

class ProviderChoice : public ::testing::TestWithParam<ProviderCase> { };

TEST_P(ProviderChoice, MovesTheModeOnlyOutOfTheKeyModeAndClearsOnChange)
{
    const ProviderCase &c = GetParam();
    EditorForm form = busyForm(c.from, c.mode);
    // Only chooseProvider runs here, so each expected change comes from it alone.
    EditorReactions::chooseProvider(form, c.to);
    EXPECT_EQ(form.provider, c.to) << c.name;
    EXPECT_EQ(form.connectionMode, c.expectedMode) << c.name;
    EXPECT_EQ(form.detectedMetadata.has_value(), !c.cleared) << c.name;
    EXPECT_EQ(form.testMessage.has_value(), !c.cleared) << c.name;
    EXPECT_EQ(form.browserAuthOpened, !c.cleared) << c.name;
    // The sample flag never follows a provider change, nor a change out of the key mode.
    EXPECT_TRUE(form.sampleDataEnabled) << c.name;
}

// Across these cases, the key mode survives only when the choice lands on OpenAI. A loaded xAI
// account in key mode moves to manual even when the same tile is picked again, and it is cleared.
// Browser and mock keep their mode, but a different provider still clears the dependent fields.
// Picking the same tile in manual mode changes nothing.
INSTANTIATE_TEST_SUITE_P(Tiles, ProviderChoice,
    ::testing::Values(ProviderCase { "key mode to Claude", AIProvider::openAI, ConnectionMode::apiKey,
                          AIProvider::anthropic, ConnectionMode::manual, true },
        ProviderCase { "key mode stays on OpenAI", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI,
            ConnectionMode::apiKey, false },
        ProviderCase { "browser keeps its mode", AIProvider::openAI, ConnectionMode::browser, AIProvider::gemini,
            ConnectionMode::browser, true },
        ProviderCase { "same tile changes nothing", AIProvider::xAI, ConnectionMode::manual, AIProvider::xAI,
            ConnectionMode::manual, false },
        ProviderCase { "same tile of a loaded non-OpenAI key account", AIProvider::xAI, ConnectionMode::apiKey,
            AIProvider::xAI, ConnectionMode::manual, true },
        ProviderCase { "mock stays", AIProvider::openAI, ConnectionMode::mock, AIProvider::anthropic,
            ConnectionMode::mock, true }),
    [](const auto &info) { return std::to_string(info.index); });

TEST(EditorReactions, LeavingSampleModeTurnsSampleDataOff)
{
    // Each of the three non-mock modes is reached by setting connectionMode directly and then
    // calling follow.
    for (const ConnectionMode to : { ConnectionMode::manual, ConnectionMode::apiKey, ConnectionMode::browser }) {
        EditorForm form = busyForm(AIProvider::openAI, ConnectionMode::mock);
        // follow needs the form as it was before the edit to see that the mode left mock. A copy
        // taken after the edit would show no change.
        const EditorForm before = form;
        form.connectionMode = to;
        EditorReactions::follow(before, form);
        EXPECT_FALSE(form.sampleDataEnabled) << rawValue(to).toStdString();
        // Metadata is cleared on every one of these mode changes. The test message and the opened
        // mark survive only when the new mode is browser.
        EXPECT_FALSE(form.detectedMetadata.has_value());
        // Into the provider page the message and the opened mark stay.
        EXPECT_EQ(form.testMessage.has_value(), to == ConnectionMode::browser);
        EXPECT_EQ(form.browserAuthOpened, to == ConnectionMode::browser);
    }
}

TEST(EditorReactions, LeavingTheKeyModeClearsTheTypedKey)
{
    EditorForm form = busyForm(AIProvider::openAI, ConnectionMode::apiKey);
    // openProviderPage leaves the key mode, and that alone empties the typed key.
    EditorReactions::openProviderPage(form);
    EXPECT_EQ(form.secretInput, QString());

    form = busyForm(AIProvider::openAI, ConnectionMode::manual);
    const EditorForm before = form;
    // Only the label changes and the mode stays manual, so follow has no mode change to react to
    // and the typed key stays.
    form.label = u"Changed"_qs;
    EditorReactions::follow(before, form);
    EXPECT_EQ(form.secretInput, u"sk-typed"_qs);
}

TEST(EditorReactions, SecondTileChoosesTheKeyForOpenAIAndManualOtherwise)
{
    EditorForm form = busyForm(AIProvider::openAI, ConnectionMode::mock);
    // Under OpenAI the second tile is the key mode. Leaving mock this way turns sample data off
    // and drops the earlier test message.
    EditorReactions::chooseSecondTile(form);
    EXPECT_EQ(form.connectionMode, ConnectionMode::apiKey);
    EXPECT_FALSE(form.sampleDataEnabled);
    EXPECT_FALSE(form.testMessage.has_value());

    // Under Anthropic the second tile is manual. Coming from browser, it clears the opened mark.
    form = busyForm(AIProvider::anthropic, ConnectionMode::browser);
    EditorReactions::chooseSecondTile(form);
    EXPECT_EQ(form.connectionMode, ConnectionMode::manual);
    EXPECT_FALSE(form.browserAuthOpened);

    // Already selected: the mode does not change, so the message stays.
    form = busyForm(AIProvider::openAI, ConnectionMode::apiKey);
    EditorReactions::chooseSecondTile(form);
    EXPECT_EQ(form.testMessage, u"Earlier message"_qs);
    EXPECT_EQ(form.secretInput, u"sk-typed"_qs);
}

TEST(EditorReactions, OpeningTheProviderPageKeepsItsMessage)
{
    EditorForm form = busyForm(AIProvider::anthropic, ConnectionMode::manual);
    // Besides switching to browser and setting the mark, the reaction replaces the test message
    // with one that names the provider, here Claude.
    EditorReactions::openProviderPage(form);
    EXPECT_EQ(form.connectionMode, ConnectionMode::browser);
    EXPECT_TRUE(form.browserAuthOpened);
    EXPECT_FALSE(form.sampleDataEnabled);
    EXPECT_FALSE(form.detectedMetadata.has_value());
    EXPECT_EQ(
        form.testMessage, u"Opened the official Claude page for reference. No browser credentials were imported."_qs);
}

TEST(EditorReactions, SignOutLeavesManualModeWithItsSentence)
{
    EditorForm form = busyForm(AIProvider::openAI, ConnectionMode::apiKey);
    // Starting from the key mode, signing out ends in manual mode with an empty typed key, no
    // metadata, no opened mark, and the fixed signed-out sentence.
    EditorReactions::signOut(form);
    EXPECT_EQ(form.connectionMode, ConnectionMode::manual);
    EXPECT_EQ(form.secretInput, QString());
    EXPECT_FALSE(form.detectedMetadata.has_value());
    EXPECT_FALSE(form.browserAuthOpened);
    EXPECT_EQ(form.testMessage, EditorReactions::kSignedOutMessage);
}

} // namespace
} // namespace tallyvane
