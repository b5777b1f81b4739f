// The pages' texts and show-when decisions, without widgets.
#include "ui/onboarding/OnboardingViewRules.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Fixed instant passed as "now" to the fields' initial values and to the reset check.
constexpr Instant kNow = 762523200.0;

// Welcome is step 1, naming step 3, connection step 4 and ready step 5 of five; the filled capsule
// count equals the step number.
TEST(OnboardingViewRulesTest, HeaderCountsTheStepAndFillsThatManyCapsules)
{
    EXPECT_EQ(OnboardingViewRules::stepText(OnboardingPage::welcome), QStringLiteral("Step 1 of 5 · Welcome"));
    EXPECT_EQ(OnboardingViewRules::stepText(OnboardingPage::name), QStringLiteral("Step 3 of 5 · Name account"));
    EXPECT_EQ(OnboardingViewRules::stepText(OnboardingPage::ready), QStringLiteral("Step 5 of 5 · Ready"));
    EXPECT_EQ(OnboardingViewRules::filledCapsules(OnboardingPage::name), 3);
    EXPECT_EQ(OnboardingViewRules::progressName(OnboardingPage::connection), QStringLiteral("Setup step 4 of 5"));
}

TEST(OnboardingViewRulesTest, NameTextsFollowTheProvider)
{
    EXPECT_EQ(
        OnboardingViewRules::labelPlaceholder(AIProvider::openAI), QStringLiteral("For example, OpenAI · Team API"));
    EXPECT_EQ(OnboardingViewRules::labelPlaceholder(AIProvider::xAI), QStringLiteral("For example, Grok · Work"));
    EXPECT_EQ(OnboardingViewRules::nameExamples(AIProvider::gemini),
        QStringLiteral("Good names include Gemini · Personal, Gemini · Work, or Gemini · Team."));
    // A whitespace-only label falls back to "Your new account", but any other label is used
    // untrimmed, hence the double space after the separator.
    EXPECT_EQ(OnboardingViewRules::namePreview(AIProvider::anthropic, QStringLiteral("  ")),
        QStringLiteral("Anthropic / Claude · Your new account"));
    EXPECT_EQ(OnboardingViewRules::namePreview(AIProvider::xAI, QStringLiteral(" Team ")),
        QStringLiteral("xAI / Grok ·  Team "));
    // The accessible name joins the provider's short name with how it connects: a key for OpenAI,
    // entered plan limits for Claude.
    EXPECT_EQ(OnboardingViewRules::providerAccessibleName(AIProvider::openAI),
        QStringLiteral("OpenAI, see usage automatically with a secure key"));
    EXPECT_EQ(OnboardingViewRules::providerAccessibleName(AIProvider::anthropic),
        QStringLiteral("Claude, enter the limits shown in your plan"));
}

TEST(OnboardingViewRulesTest, KeyCardOnlyForOpenAIAndTheManualSubtitleFollows)
{
    // Modes come in card order, so the manual card is second for every provider, and only OpenAI
    // gets a third, key card.
    EXPECT_EQ(OnboardingViewRules::offeredModes(AIProvider::openAI),
        (std::vector { ConnectionMode::mock, ConnectionMode::manual, ConnectionMode::apiKey }));
    for (AIProvider provider : { AIProvider::anthropic, AIProvider::xAI, AIProvider::gemini }) {
        EXPECT_EQ(OnboardingViewRules::offeredModes(provider),
            (std::vector { ConnectionMode::mock, ConnectionMode::manual }));
        EXPECT_EQ(OnboardingViewRules::manualCardSubtitle(provider),
            QStringLiteral("Best for consumer plans without a documented usage API."));
    }
    EXPECT_EQ(OnboardingViewRules::manualCardSubtitle(AIProvider::openAI),
        QStringLiteral("Useful for a private or custom allowance."));
}

// One weekly window: used and limit as typed, the expected remaining text or none, and whether it
// counts as an overage.
struct PreviewCase {
    const char *name;
    QString used;
    QString limit;
    UsageUnit unit;
    std::optional<QString> preview;
    bool overage;
};

void PrintTo(const PreviewCase &c, std::ostream *os)
{
    *os << c.name;
}

class PreviewTest : public ::testing::TestWithParam<PreviewCase> { };

TEST_P(PreviewTest, RemainingAndOverage)
{
    const PreviewCase &c = GetParam();
    // The same pair is checked two ways: the preview computed directly, and the overage flag
    // through the weekly fields.
    EXPECT_EQ(OnboardingViewRules::manualRemainingPreview(c.used, c.limit, c.unit), c.preview);
    OnboardingFields fields = OnboardingFields::initial(kNow);
    fields.weeklyUsed = c.used;
    fields.weeklyLimit = c.limit;
    fields.manualUnit = c.unit;
    EXPECT_EQ(OnboardingViewRules::manualHasOverage(fields), c.overage);
    // The weekly line is compared only when something is left; an overage reads "over by" instead,
    // as the pages test shows.
    if (c.preview && !c.overage) {
        EXPECT_EQ(OnboardingViewRules::weeklyPreviewLine(fields), QStringLiteral("Weekly: ") + *c.preview + " left");
    }
    // The short window keeps its empty initial texts, so it has no preview line.
    EXPECT_EQ(OnboardingViewRules::currentPreviewLine(fields), std::nullopt);
}

// 30 of 100 leaves 70, and 6 of 5 is over by 1 with the unit name unchanged. A limit of zero or
// below gives no preview yet counts as an overage. Spaces are trimmed, while a comma decimal is
// not read, giving no preview and no overage. Dollars show two decimals (10 - 2.5 reads 7.50 USD),
// 2 - 0.5 leaves 1.5, and an empty used text gives nothing.
INSTANTIATE_TEST_SUITE_P(Windows, PreviewTest,
    ::testing::Values(PreviewCase { "left", "30", "100", UsageUnit::messages, QStringLiteral("70 messages"), false },
        PreviewCase { "exactlyUsedUp", "100", "100", UsageUnit::messages, QStringLiteral("0 messages"), false },
        PreviewCase { "overage", "6", "5", UsageUnit::requests, QStringLiteral("over by 1 requests"), true },
        PreviewCase { "zeroLimitStillOverage", "5", "0", UsageUnit::requests, std::nullopt, true },
        PreviewCase { "negativeLimit", "1", "-5", UsageUnit::requests, std::nullopt, true },
        PreviewCase { "spacesCount", " 12 ", "20", UsageUnit::tokens, QStringLiteral("8 tokens"), false },
        PreviewCase { "decimalComma", "1,5", "20", UsageUnit::tokens, std::nullopt, false },
        PreviewCase { "dollarsTwoDecimals", "2.5", "10", UsageUnit::dollars, QStringLiteral("7.50 USD"), false },
        PreviewCase { "fraction", "0.5", "2", UsageUnit::credits, QStringLiteral("1.5 credits"), false },
        PreviewCase { "noUsed", "", "20", UsageUnit::credits, std::nullopt, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OnboardingViewRulesTest, OverageLineReadsAsAnOverage)
{
    OnboardingFields fields = OnboardingFields::initial(kNow);
    fields.shortUsed = QStringLiteral("12");
    fields.shortLimit = QStringLiteral("10");
    fields.manualUnit = UsageUnit::messages;
    // The current window reads the short fields: 12 of 10 is over by 2.
    EXPECT_EQ(OnboardingViewRules::currentPreviewLine(fields), QStringLiteral("Current window: over by 2 messages"));
}

TEST(OnboardingViewRulesTest, PastResetLooksOnlyAtKnownResetTimes)
{
    OnboardingFields fields = OnboardingFields::initial(kNow);
    fields.weeklyResetDate = kNow - 60;
    // The initial weekly mode is not setTime, so a reset date in the past does not count until
    // setTime is chosen.
    EXPECT_FALSE(OnboardingViewRules::manualHasPastReset(fields, kNow));
    fields.weeklyResetMode = OnboardingResetMode::notProvided;
    EXPECT_FALSE(OnboardingViewRules::manualHasPastReset(fields, kNow));
    fields.weeklyResetMode = OnboardingResetMode::setTime;
    EXPECT_TRUE(OnboardingViewRules::manualHasPastReset(fields, kNow));
    fields.weeklyResetDate = kNow + 60;
    fields.shortResetMode = OnboardingResetMode::setTime;
    // The weekly reset was moved to the future first. A short reset exactly at now counts as
    // passed and one second later does not, so the comparison includes equality.
    fields.shortResetDate = kNow;
    EXPECT_TRUE(OnboardingViewRules::manualHasPastReset(fields, kNow)) << "a reset at now has passed";
    fields.shortResetDate = kNow + 1;
    EXPECT_FALSE(OnboardingViewRules::manualHasPastReset(fields, kNow));
}

TEST(OnboardingViewRulesTest, FiveUnitsWithCapitalisedTitles)
{
    QStringList titles;
    for (const UsageUnit unit : OnboardingViewRules::manualUnits())
        titles.append(OnboardingViewRules::unitOptionTitle(unit));
    // Titles follow the manualUnits order, each with only its first letter capitalised, which
    // yields "Usd" for dollars.
    EXPECT_EQ(titles, (QStringList { "Messages", "Requests", "Tokens", "Credits", "Usd" }));
}

TEST(OnboardingViewRulesTest, CeilingLineCountsWindowsWithALimit)
{
    ProviderConnectionMetadata metadata;
    EXPECT_EQ(OnboardingViewRules::ceilingLine(metadata),
        QStringLiteral("No quota ceiling was exposed by the provider yet."));
    // A limit of 0 still counts as a ceiling; a window whose limit was never set does not.
    UsageWindow limited;
    limited.limit = 0;
    UsageWindow open;
    metadata.windows = { limited, open };
    // One counted window takes the singular wording, three take the plural.
    EXPECT_EQ(OnboardingViewRules::ceilingLine(metadata),
        QStringLiteral("1 quota signal detected. Refresh will fill in current usage."));
    metadata.windows = { limited, limited, open, limited };
    EXPECT_EQ(OnboardingViewRules::ceilingLine(metadata),
        QStringLiteral("3 quota signals detected. Refresh will fill in current usage."));
}

// Expected ready-page texts for one mode and for whether metadata was detected.
struct ReadyCase {
    const char *name;
    ConnectionMode mode;
    bool metadata;
    QString summary;
    QString headline;
    QString status;
};

void PrintTo(const ReadyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadyTextTest : public ::testing::TestWithParam<ReadyCase> { };

TEST_P(ReadyTextTest, TextsFollowTheMode)
{
    const ReadyCase &c = GetParam();
    EXPECT_EQ(OnboardingViewRules::connectionSummary(c.mode, c.metadata), c.summary);
    EXPECT_EQ(OnboardingViewRules::readyHeadline(c.mode), c.headline);
    EXPECT_EQ(OnboardingViewRules::readyStatus(c.mode), c.status);
}

// Sample and manual share one headline, and the key mode uses the other.
const QString kNice = QStringLiteral("Nice — your account is ready.");
const QString kConnected = QStringLiteral("Connected — your key is verified.");

// Among these cases only the key mode's summary depends on the metadata flag; headline and status
// follow the mode alone.
INSTANTIATE_TEST_SUITE_P(Modes, ReadyTextTest,
    ::testing::Values(
        ReadyCase { "sample", ConnectionMode::mock, false, "Sample dashboard data · no network calls", kNice, "Ready" },
        ReadyCase { "manual", ConnectionMode::manual, true, "Operator-entered limits", kNice, "Ready" },
        ReadyCase { "keyWithMetadata", ConnectionMode::apiKey, true,
            "Key verified · provider metadata and caps detected", kConnected, "Verified" },
        ReadyCase { "keyWithoutMetadata", ConnectionMode::apiKey, false,
            "Key verified · press Refresh for your first usage signal", kConnected, "Verified" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OnboardingViewRulesTest, WelcomeTextsFollowTheSavedDraft)
{
    // A saved draft turns the start button into "Resume setup" and changes the welcome title and
    // subtitle.
    EXPECT_EQ(OnboardingViewRules::startTitle(false), QStringLiteral("Set up first account"));
    EXPECT_EQ(OnboardingViewRules::startTitle(true), QStringLiteral("Resume setup"));
    EXPECT_EQ(OnboardingViewRules::welcomeTitle(true), QStringLiteral("Welcome back — your setup is waiting."));
    EXPECT_TRUE(OnboardingViewRules::welcomeSubtitle(true).contains(QStringLiteral("Your key was never stored here")));
}

} // namespace
} // namespace tallyvane
