// The wizard's page views on their own: what each shows for its input, and what it reports back.
#include "ui/onboarding/ApiKeyBlock.h"
#include "ui/onboarding/ConnectionChoiceCard.h"
#include "ui/onboarding/ConnectionPage.h"
#include "ui/onboarding/ManualEntryPair.h"
#include "ui/onboarding/ManualLimitsBlock.h"
#include "ui/onboarding/MetadataPanel.h"
#include "ui/onboarding/ProviderChoiceCard.h"
#include "ui/onboarding/ProviderPage.h"
#include "ui/onboarding/StepCapsules.h"
#include "ui/onboarding/StepHeading.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/CapsuleBadge.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Fixed instant used as "now" so that reset dates and previews are computed against a known time;
// tests shift it by whole seconds, as in kNow - 60.
constexpr Instant kNow = 762523200.0;

// Finds a descendant by object name. A missing one is recorded as a non-fatal failure that names
// it, and the caller receives null while the test goes on.
template <typename T = QWidget> T *named(const QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// True only if the named child exists and would be visible were the parent shown, because
// isVisibleTo ignores whether the parent itself is on screen. A missing child reads as not shown
// and also fails the test through named().
bool shownIn(const QWidget *parent, const char *name)
{
    const QWidget *widget = named(parent, name);
    return widget && widget->isVisibleTo(parent);
}

TEST(OnboardingPagesTest, ProviderGridHasThreeCardsOnTheFirstRowAndOneSelected)
{
    std::vector<AIProvider> chosen;
    ProviderPage page(ProviderPage::Input { AIProvider::openAI },
        ProviderPage::Callbacks { .onSelect = [&](AIProvider provider) { chosen.push_back(provider); } });
    // The layout checks below assume 700 pixels fit three cards on a row: cards 0 and 2 share a
    // top edge, and card 3 wraps under card 0.
    page.resize(700, 500);
    page.show();
    const auto &cards = page.cards();
    // Guards the indexing up to cards[3] below.
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0]->y(), cards[2]->y());
    EXPECT_LT(cards[0]->x(), cards[1]->x());
    EXPECT_GT(cards[3]->y(), cards[0]->y());
    EXPECT_EQ(cards[3]->x(), cards[0]->x());
    EXPECT_GE(cards[0]->height(), ProviderChoiceCard::kMinimumHeight);
    // Exactly one card is checked, the one matching the input's provider. Its selection mark is
    // the filled circle, while the others show an empty one.
    int selected = 0;
    for (const ProviderChoiceCard *card : cards)
        selected += card->isChecked() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(named<SymbolView>(cards[0], "selectionMark")->symbolName(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(named<SymbolView>(cards[1], "selectionMark")->symbolName(), QStringLiteral("circle"));

    // A click only reports through onSelect, and the card stays unchecked until the host calls
    // setInput. The recorded list shows that card 1 reports anthropic and card 2 reports xAI.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_FALSE(cards[1]->isChecked()) << "the host decides what is selected";
    // Space activates only the focused button, so focus is set first.
    cards[2]->setFocus();
    QTest::keyClick(cards[2], Qt::Key_Space);
    EXPECT_EQ(chosen, (std::vector { AIProvider::anthropic, AIProvider::xAI }));
    // Feeding back the reported provider moves the check from card 0 to card 2.
    page.setInput(ProviderPage::Input { AIProvider::xAI });
    EXPECT_TRUE(cards[2]->isChecked());
    EXPECT_FALSE(cards[0]->isChecked());

    // The hint starts collapsed and opens on one click of the disclosure button.
    EXPECT_FALSE(shownIn(&page, "notSureHint"));
    named<QAbstractButton>(&page, "notSureDisclosure")->click();
    EXPECT_TRUE(shownIn(&page, "notSureHint"));
}

// What a screen reader hears on the provider page: the heading as one heading, the cards as a choice of one whose
// press chooses, and "I’m not sure" with its open or closed state.
TEST(OnboardingPagesTest, ProviderPageReadsAsAHeadingRadioButtonsAndADisclosure)
{
    std::vector<AIProvider> chosen;
    ProviderPage page(ProviderPage::Input { AIProvider::openAI },
        ProviderPage::Callbacks { .onSelect = [&](AIProvider provider) { chosen.push_back(provider); } });
    page.resize(700, 500);
    page.show();

    // findChild without a name returns the page's StepHeading, whose title and guidance must come
    // through as Name and Description.
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(page.findChild<StepHeading *>());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("What do you want to watch first?"));
    EXPECT_EQ(
        heading->text(QAccessible::Description), QStringLiteral("Pick one subscription. You can add the rest later."));
    EXPECT_EQ(heading->childCount(), 0) << "the title and guidance are not read a second time";

    for (const ProviderChoiceCard *card : page.cards()) {
        // The loop variable is const and queryAccessibleInterface takes a non-const pointer, hence
        // the cast.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(const_cast<ProviderChoiceCard *>(card));
        EXPECT_EQ(read->role(), QAccessible::RadioButton) << card->objectName().toStdString();
        EXPECT_TRUE(read->state().checkable);
        // Each card is a checkable radio button, and only card 0, the input's provider, reads as
        // checked.
        EXPECT_EQ(bool(read->state().checked), card == page.cards()[0]) << card->objectName().toStdString();
    }
    QAccessibleInterface *claude = QAccessible::queryAccessibleInterface(page.cards()[1]);
    EXPECT_EQ(claude->text(QAccessible::Name), QStringLiteral("Claude, enter the limits shown in your plan"));
    // The press goes through the accessibility action rather than a mouse event. qWaitFor keeps
    // the event loop running until onSelect has recorded something or the wait times out.
    claude->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector { AIProvider::anthropic });

    auto *disclosure = named<QAbstractButton>(&page, "notSureDisclosure");
    QAccessibleInterface *notSure = QAccessible::queryAccessibleInterface(disclosure);
    EXPECT_EQ(notSure->role(), QAccessible::Button);
    EXPECT_EQ(notSure->text(QAccessible::Name), QStringLiteral("I\u2019m not sure"));
    // The disclosure is a plain button that reports expandable plus collapsed instead of checked;
    // each click flips it between expanded and collapsed.
    EXPECT_TRUE(notSure->state().expandable);
    EXPECT_TRUE(notSure->state().collapsed);
    EXPECT_FALSE(notSure->state().checked);
    disclosure->click();
    EXPECT_TRUE(notSure->state().expanded);
    EXPECT_FALSE(notSure->state().collapsed);
    disclosure->click();
    EXPECT_FALSE(notSure->state().expanded);
}

TEST(OnboardingPagesTest, ConnectionCardShowsItsBadgeInCapitals)
{
    int clicks = 0;
    // Input is positional. By the checks below, the first value becomes the accessible name, the
    // fourth the badge text shown in capitals, and the last the checked state.
    ConnectionChoiceCard card(
        ConnectionChoiceCard::Input { QStringLiteral("Use a safe sample"), QStringLiteral("Explore."),
            QStringLiteral("sparkles"), QStringLiteral("Recommended"), true },
        [&] { ++clicks; });
    card.show();
    EXPECT_EQ(named<CapsuleBadge>(&card, "cardBadge")->titleLabel()->text(), QStringLiteral("RECOMMENDED"));
    EXPECT_TRUE(card.isChecked());
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Use a safe sample"));
    // The interface is fetched once and read again after setInput, so its state must follow the
    // card live.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&card);
    EXPECT_EQ(read->role(), QAccessible::RadioButton) << "one of a choice of one, not a check box";
    EXPECT_TRUE(read->state().checked);
    // An empty badge value hides the badge, and false clears the check.
    card.setInput(ConnectionChoiceCard::Input { QStringLiteral("I’ll enter limits myself"), QStringLiteral("x"),
        QStringLiteral("pencil.and.list.clipboard"), std::nullopt, false });
    EXPECT_FALSE(shownIn(&card, "cardBadge"));
    EXPECT_FALSE(card.isChecked());
    EXPECT_FALSE(read->state().checked);
    // The click callback runs even on an unchecked card.
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(OnboardingPagesTest, KeyBlockLooksFollowTheCheck)
{
    std::vector<QString> keys;
    int tests = 0;
    int cancels = 0;
    // A default Input holds no key, so the test button starts disabled; the callbacks left empty
    // are never expected to fire here.
    ApiKeyBlock block(ApiKeyBlock::Input {},
        ApiKeyBlock::Callbacks { .onKeyChanged = [&](const QString &key) { keys.push_back(key); },
            .onPaste = {},
            .onTest = [&] { ++tests; },
            .onCancel = [&] { ++cancels; },
            .onManualInstead = {} });
    block.show();
    auto *test = named<QPushButton>(&block, "testButton");
    EXPECT_EQ(named<QLineEdit>(&block, "keyField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(test->text(), QStringLiteral("Test connection"));
    EXPECT_FALSE(test->isEnabled());
    // Input values are positional; by the checks, they are the key, whether a check is running,
    // whether it succeeded and an optional message. A whitespace-only key counts as blank, while a
    // key with surrounding spaces enables the button, so blankness is judged on the trimmed text.
    block.setInput(ApiKeyBlock::Input { QStringLiteral(" \n"), false, false, std::nullopt });
    EXPECT_FALSE(test->isEnabled()) << "a blank key cannot be tested";
    block.setInput(ApiKeyBlock::Input { QStringLiteral(" sk-1 "), false, false, std::nullopt });
    EXPECT_TRUE(test->isEnabled());
    EXPECT_FALSE(shownIn(&block, "cancelTestButton"));
    EXPECT_FALSE(shownIn(&block, "testMessage"));

    // While a check runs, the message replaces the button title, the button is disabled, and the
    // cancel button and progress indicator appear.
    block.setInput(ApiKeyBlock::Input { QStringLiteral(" sk-1 "), true, false, QStringLiteral("Checking…") });
    EXPECT_EQ(test->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(test->isEnabled());
    EXPECT_TRUE(shownIn(&block, "cancelTestButton"));
    EXPECT_TRUE(shownIn(&block, "testProgress"));
    named<QPushButton>(&block, "cancelTestButton")->click();
    EXPECT_EQ(cancels, 1);

    // A succeeded check (third value true) colours the message with Palette::green().
    block.setInput(ApiKeyBlock::Input { QStringLiteral(" sk-1 "), false, true, QStringLiteral("Connected") });
    EXPECT_EQ(named<QLabel>(&block, "testMessage")->palette().color(QPalette::WindowText), Palette::green());
    // A failed check reads as an error; any other message as a note.
    block.setInput(ApiKeyBlock::Input { QStringLiteral(" sk-1 "), false, false, QStringLiteral("Rejected"), true });
    EXPECT_EQ(named<QLabel>(&block, "testMessage")->palette().color(QPalette::WindowText), Palette::red());
    block.setInput(ApiKeyBlock::Input { QStringLiteral(" sk-1 "), false, false, QStringLiteral("Cancelled") });
    EXPECT_EQ(named<QLabel>(&block, "testMessage")->palette().color(QPalette::WindowText), Palette::secondaryText());
    // With no check running and a non-blank key, the button is enabled again and calls onTest.
    test->click();
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(named<SymbolLabel>(&block, "keychainNote")->text().contains(QStringLiteral("the system keychain")));

    // setInput left the cursor after " sk-1 ", so the typed character is appended, and the
    // callback receives the whole untrimmed text.
    QTest::keyClicks(named<QLineEdit>(&block, "keyField"), QStringLiteral("x"));
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), QStringLiteral(" sk-1 x"));
}

TEST(OnboardingPagesTest, ManualBlockPreviewsAndAsksForConfirmations)
{
    std::vector<std::pair<OnboardingFocusField, QString>> texts;
    std::vector<bool> overages;
    std::vector<OnboardingResetMode> modes;
    // Initial fields give requests as the unit and empty used and limit texts. The first argument
    // of onResetModeChanged is not checked here.
    ManualLimitsBlock block(ManualLimitsBlock::Input { OnboardingFields::initial(kNow), kNow },
        ManualLimitsBlock::Callbacks { .onUnitChanged = {},
            .onTextChanged = [&](OnboardingFocusField field, const QString &text) { texts.emplace_back(field, text); },
            .onResetModeChanged = [&](bool, OnboardingResetMode mode) { modes.push_back(mode); },
            .onResetDateChanged = {},
            .onOverageConfirmed = [&](bool on) { overages.push_back(on); },
            .onOverdueConfirmed = {} });
    block.show();
    auto *unit = named<QComboBox>(&block, "unitPicker");
    ASSERT_EQ(unit->count(), 5);
    EXPECT_EQ(unit->currentText(), QStringLiteral("Requests"));
    // With empty texts and no past reset, both previews and both confirmation toggles stay hidden.
    EXPECT_FALSE(shownIn(&block, "currentPreview"));
    EXPECT_FALSE(shownIn(&block, "overageToggle"));
    EXPECT_FALSE(shownIn(&block, "overdueToggle"));

    // Weekly 120 against a 100-message limit is 20 over, which shows the overage toggle, and a
    // short reset set 60 seconds before now shows the overdue toggle. The short window's texts
    // stay empty, so its preview stays hidden.
    OnboardingFields fields = OnboardingFields::initial(kNow);
    fields.manualUnit = UsageUnit::messages;
    fields.weeklyUsed = QStringLiteral("120");
    fields.weeklyLimit = QStringLiteral("100");
    fields.shortResetMode = OnboardingResetMode::setTime;
    fields.shortResetDate = kNow - 60;
    block.setInput(ManualLimitsBlock::Input { fields, kNow });
    EXPECT_EQ(unit->currentText(), QStringLiteral("Messages"));
    EXPECT_FALSE(shownIn(&block, "currentPreview"));
    EXPECT_EQ(named<QLabel>(&block, "weeklyPreview")->text(), QStringLiteral("Weekly: over by 20 messages"));
    EXPECT_TRUE(shownIn(&block, "overageToggle"));
    EXPECT_TRUE(shownIn(&block, "overdueToggle"));
    // Exactly two entry pairs exist, and the reset date picker shows only on the pair whose mode
    // is setTime.
    const auto pairs = block.findChildren<ManualEntryPair *>();
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_TRUE(block.findChild<ManualEntryPair *>("currentPair")->resetDatePicker()->isVisibleTo(&block));
    EXPECT_FALSE(block.findChild<ManualEntryPair *>("weeklyPair")->resetDatePicker()->isVisibleTo(&block));
    // setInput fires no callbacks, so the host can push state without hearing it echoed back.
    EXPECT_TRUE(overages.empty()) << "showing the input reports nothing";

    named<QCheckBox>(&block, "overageToggle")->click();
    EXPECT_EQ(overages, (std::vector { true }));
    // A direct index change does report, unlike setInput; index 2 of the reset picker reports
    // setTime.
    block.findChild<ManualEntryPair *>("weeklyPair")->resetPicker()->setCurrentIndex(2);
    EXPECT_EQ(modes, (std::vector { OnboardingResetMode::setTime }));
    // The weekly limit field held "100", so typing "0" reports "1000" together with the field's
    // identifier.
    QTest::keyClicks(block.field(OnboardingFocusField::weeklyLimit), QStringLiteral("0"));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), std::make_pair(OnboardingFocusField::weeklyLimit, QStringLiteral("1000")));
}

TEST(OnboardingPagesTest, MetadataPanelNamesWhatWasDetected)
{
    ProviderConnectionMetadata metadata;
    // A default metadata value has no display name and no windows, so the name label hides and the
    // ceiling line says nothing was exposed.
    MetadataPanel panel(MetadataPanel::Input { metadata });
    panel.show();
    EXPECT_FALSE(shownIn(&panel, "detectedName"));
    EXPECT_EQ(named<QLabel>(&panel, "ceilingLine")->text(),
        QStringLiteral("No quota ceiling was exposed by the provider yet."));
    metadata.displayName = QStringLiteral("OpenAI API · Main");
    UsageWindow window;
    window.limit = 500;
    // One window with a limit set shows the detected name and counts one signal, in singular
    // wording.
    metadata.windows = { window };
    panel.setInput(MetadataPanel::Input { metadata });
    EXPECT_EQ(named<QLabel>(&panel, "detectedName")->text(), QStringLiteral("OpenAI API · Main"));
    EXPECT_EQ(named<QLabel>(&panel, "ceilingLine")->text(),
        QStringLiteral("1 quota signal detected. Refresh will fill in current usage."));
}

// One connection-page case: the provider and mode to load, which of the three blocks should show,
// how many cards are visible and how many visible cards are checked.
struct ModeCase {
    const char *name;
    AIProvider provider;
    ConnectionMode mode;
    bool keyBlock;
    bool manualBlock;
    bool sampleNote;
    int cards;
    int selected;
};

// Makes failure messages print the case name instead of the struct's raw bytes.
void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConnectionModeTest : public ::testing::TestWithParam<ModeCase> { };

TEST_P(ConnectionModeTest, ShowsTheBlockOfTheChosenMode)
{
    const ModeCase &c = GetParam();
    OnboardingFields fields = OnboardingFields::initial(kNow);
    fields.provider = c.provider;
    fields.connectionMode = c.mode;
    // Only provider and mode vary. The remaining flags and optional values stay false or empty,
    // which keeps the metadata panel and validation message hidden.
    ConnectionPage page(ConnectionPage::Input { fields, kNow, false, false, std::nullopt, std::nullopt, std::nullopt },
        ConnectionPage::Callbacks {});
    page.resize(660, 480);
    page.show();
    EXPECT_EQ(shownIn(&page, "keyBlock"), c.keyBlock);
    EXPECT_EQ(shownIn(&page, "manualBlock"), c.manualBlock);
    EXPECT_EQ(shownIn(&page, "sampleNote"), c.sampleNote);
    EXPECT_FALSE(shownIn(&page, "metadataPanel"));
    EXPECT_FALSE(shownIn(&page, "validationMessage"));
    int visible = 0;
    int selected = 0;
    // Only visible cards are counted: OpenAI offers three modes and the others two. Browser mode
    // has no matching card, so none is checked, yet the sample note shows.
    for (const ConnectionChoiceCard *card : page.cards()) {
        visible += card->isVisibleTo(&page) ? 1 : 0;
        selected += card->isVisibleTo(&page) && card->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(visible, c.cards);
    EXPECT_EQ(selected, c.selected);
    // Card 1 is the manual card, whose subtitle depends on the provider.
    EXPECT_EQ(named<QLabel>(page.cards()[1], "cardSubtitle")->text(),
        c.provider == AIProvider::openAI ? QStringLiteral("Useful for a private or custom allowance.")
                                         : QStringLiteral("Best for consumer plans without a documented usage API."));
}

// Each case is named after its name field, so a failure points at it.
INSTANTIATE_TEST_SUITE_P(Modes, ConnectionModeTest,
    ::testing::Values(ModeCase { "openAISample", AIProvider::openAI, ConnectionMode::mock, false, false, true, 3, 1 },
        ModeCase { "openAIKey", AIProvider::openAI, ConnectionMode::apiKey, true, false, false, 3, 1 },
        ModeCase { "openAIManual", AIProvider::openAI, ConnectionMode::manual, false, true, false, 3, 1 },
        ModeCase { "claudeManual", AIProvider::anthropic, ConnectionMode::manual, false, true, false, 2, 1 },
        ModeCase { "geminiBrowser", AIProvider::gemini, ConnectionMode::browser, false, false, true, 2, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OnboardingPagesTest, CapsulesAreOneAccessibleElement)
{
    // setFilled takes the count and the text that the whole row is read by.
    StepCapsules capsules;
    capsules.setFilled(3, QStringLiteral("Setup step 3 of 5"));
    EXPECT_EQ(capsules.filled(), 3);
    EXPECT_EQ(capsules.accessibleName(), QStringLiteral("Setup step 3 of 5"));
}

} // namespace
} // namespace tallyvane
