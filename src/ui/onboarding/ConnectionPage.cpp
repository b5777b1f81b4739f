/*
 * Builds the connection step as one scrolling column: a heading, one card per entry in kCardModes,
 * the key block, the manual limits block, the sample note, the metadata panel and the validation
 * message. The constructor creates every widget once, with empty inputs for the blocks, and then
 * calls setInput, which is the only place that decides what is shown and with what content. Later
 * calls to setInput refresh the same widgets in place. Pressing a card only reports its mode
 * through onSelectMode; the card looks selected only once the owner calls setInput with fields
 * whose connectionMode is that mode.
 */
#include "ui/onboarding/ConnectionPage.h"

#include "ui/components/FocusMark.h"
#include "ui/components/ShownFocus.h"
#include "ui/onboarding/MetadataPanel.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/ScrollingPage.h"
#include "ui/onboarding/StepHeading.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kSectionSpacing = 14;
// Card order on the page. setInput reads this vector by each card's index in m_cards, so the two
// must keep the same length and order; the constructor keeps that by building exactly one card per
// entry, in this order.
const std::vector<ConnectionMode> kCardModes { ConnectionMode::mock, ConnectionMode::manual, ConnectionMode::apiKey };

// Gives the error line its look around any message; the constructor calls it with an empty message
// so the label exists before setInput fills it and shows it.
SymbolLabel::Input validationInput(const QString &message)
{
    return SymbolLabel::Input { .symbol = QStringLiteral("exclamationmark.circle.fill"),
        .text = message,
        .style = TextStyle::caption,
        .color = Palette::red(),
        .weight = QFont::DemiBold };
}

} // namespace

ConnectionPage::ConnectionPage(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("connectionContent"));
    auto *heading = new StepHeading(StepHeading::Input { QStringLiteral("How should we keep this account up to date?"),
                                        QStringLiteral("Choose the clearest source for your subscription.") },
        content);
    heading->setObjectName(QStringLiteral("heading"));
    auto *cards = new QVBoxLayout;
    cards->setSpacing(Metrics::kPanelSpacing);
    // Each lambda captures its mode by value, so every card reports its own mode. The callback is
    // looked up at press time, so a press does nothing when onSelectMode is empty.
    for (const ConnectionMode mode : kCardModes) {
        auto *card = new ConnectionChoiceCard(
            cardInput(mode, input.fields),
            [this, mode] {
                if (m_callbacks.onSelectMode)
                    m_callbacks.onSelectMode(mode);
            },
            content);
        // Object name from the mode's raw value, one distinct name per card.
        card->setObjectName(QStringLiteral("modeCard-") + rawValue(mode));
        m_cards.push_back(card);
        cards->addWidget(card);
    }
    // Both blocks start from empty inputs; setInput at the end of the constructor gives them their
    // real content.
    m_key = new ApiKeyBlock(ApiKeyBlock::Input {}, m_callbacks.key, content);
    m_key->setObjectName(QStringLiteral("keyBlock"));
    m_manual = new ManualLimitsBlock(ManualLimitsBlock::Input {}, m_callbacks.manual, content);
    m_manual->setObjectName(QStringLiteral("manualBlock"));
    m_sampleNote
        = new SymbolLabel(SymbolLabel::Input { .symbol = QStringLiteral("checkmark.shield.fill"),
                              .text = QStringLiteral(
                                  "No network calls are made in sample mode. The dashboard marks sample data clearly."),
                              .style = TextStyle::caption,
                              .color = Palette::green(),
                              .weight = std::nullopt },
            content);
    m_sampleNote->setObjectName(QStringLiteral("sampleNote"));
    m_metadata = new MetadataPanel(MetadataPanel::Input {}, content);
    m_metadata->setObjectName(QStringLiteral("metadataPanel"));
    // Starts with an empty message; setInput decides whether it is shown and with what text.
    m_validation = new SymbolLabel(validationInput(QString()), content);
    m_validation->setObjectName(QStringLiteral("validationMessage"));
    // Focusable, though not a Tab stop: a failed creation puts the focus here so the message is read out.
    m_validation->setFocusPolicy(Qt::ClickFocus);
    FocusMark::attach(m_validation);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);
    layout->addWidget(heading);
    layout->addLayout(cards);
    layout->addWidget(m_key);
    layout->addWidget(m_manual);
    layout->addWidget(m_sampleNote);
    layout->addWidget(m_metadata);
    layout->addWidget(m_validation);
    layout->addStretch(1);

    // The whole content column goes into the ScrollingPage, which revealValidationMessage later
    // asks to scroll to the message.
    m_scroll = new ScrollingPage(content, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    // Until this runs, the blocks hold empty inputs and every card is visible, unselected and
    // untitled.
    setInput(input);
}

ConnectionChoiceCard::Input ConnectionPage::cardInput(ConnectionMode mode, const OnboardingFields &fields) const
{
    const bool selected = fields.connectionMode == mode;
    // Mock and browser both leave the switch and get the sample card's text below. Since
    // kCardModes has no browser entry, a stored browser mode marks no card as selected.
    switch (mode) {
    case ConnectionMode::manual:
        return { QStringLiteral("I\u2019ll enter limits myself"),
            OnboardingViewRules::manualCardSubtitle(fields.provider), QStringLiteral("pencil.and.list.clipboard"),
            std::nullopt, selected };
    case ConnectionMode::apiKey:
        return { QStringLiteral("Connect OpenAI automatically"),
            QStringLiteral("See usage from your OpenAI organization when you press Refresh."), QStringLiteral("link"),
            QStringLiteral("Admin key"), selected };
    case ConnectionMode::mock:
    case ConnectionMode::browser:
        break;
    }
    return { QStringLiteral("Use a safe sample"),
        QStringLiteral("Explore the dashboard without contacting a provider."), QStringLiteral("sparkles"),
        QStringLiteral("Recommended"), selected };
}

void ConnectionPage::setInput(const Input &input)
{
    const OnboardingFields &fields = input.fields;
    // Cards are hidden rather than removed, so m_cards and kCardModes stay aligned. A card shows
    // only when its mode is in the provider's offered list.
    const std::vector<ConnectionMode> offered = OnboardingViewRules::offeredModes(fields.provider);
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const ConnectionMode mode = kCardModes[i];
        m_cards[i]->setInput(cardInput(mode, fields));
        m_cards[i]->setVisible(std::find(offered.cbegin(), offered.cend(), mode) != offered.cend());
    }
    // chosenCard, used below, sees the card visibility just set by the loop above, so focus is
    // handed only to a card that is now shown.
    const ConnectionMode mode = fields.connectionMode;
    // A block that goes away with the keyboard in it ("Set up manually instead", a card pressed without taking the
    // focus) hands the keyboard to the card now chosen, rather than to whatever follows in the window.
    if (mode != ConnectionMode::apiKey)
        ShownFocus::handOver(m_key, chosenCard());
    if (mode != ConnectionMode::manual)
        ShownFocus::handOver(m_manual, chosenCard());
    // The blocks are hidden only after the hand-overs above, while the keyboard focus can still be
    // inside them; hiding first would let it move on before the hand-over runs.
    m_key->setVisible(mode == ConnectionMode::apiKey);
    m_key->setInput(
        ApiKeyBlock::Input { fields.apiKey, input.isTesting, input.verified, input.testMessage, input.testFailed });
    m_manual->setVisible(mode == ConnectionMode::manual);
    m_manual->setInput(ManualLimitsBlock::Input { fields, input.now });
    // The sample note shows for every mode that is neither apiKey nor manual, which takes in a
    // restored browser mode as well as mock.
    m_sampleNote->setVisible(mode != ConnectionMode::apiKey && mode != ConnectionMode::manual);
    // With no metadata the panel is only hidden and keeps its last input, which is shown again if
    // metadata returns.
    m_metadata->setVisible(input.metadata.has_value());
    if (input.metadata)
        m_metadata->setInput(MetadataPanel::Input { *input.metadata });
    // As with the panel, a missing message hides the label but leaves its old text in place.
    m_validation->setVisible(input.validationMessage.has_value());
    if (input.validationMessage)
        m_validation->setInput(validationInput(*input.validationMessage));
}

// Walks the cards in kCardModes order, skipping those hidden relative to this page; isVisibleTo
// works even while the page itself is not on screen. Returns the first visible selected card,
// otherwise the first visible card, otherwise nullptr. For example, with a stored browser mode
// nothing is selected, so the first visible card is returned.
QWidget *ConnectionPage::chosenCard() const
{
    QWidget *first = nullptr;
    for (ConnectionChoiceCard *card : m_cards) {
        if (!card->isVisibleTo(this))
            continue;
        if (card->isSelected())
            return card;
        if (!first)
            first = card;
    }
    return first;
}

void ConnectionPage::revealValidationMessage()
{
    // The ScrollingPage built in the constructor holds the message, so it can bring it into view.
    m_scroll->reveal(m_validation);
}

QWidget *ConnectionPage::validationLabel() const
{
    return m_validation;
}

QWidget *ConnectionPage::field(OnboardingFocusField field) const
{
    // Only the key target maps to the key block; every other target goes to the manual block,
    // which returns nullptr for those it does not hold.
    if (field == OnboardingFocusField::apiKey)
        return m_key->keyField();
    return m_manual->field(field);
}

} // namespace tallyvane
