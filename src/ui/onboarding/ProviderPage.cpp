#include "ui/onboarding/ProviderPage.h"

#include "domain/EnumRaw.h"
#include "ui/components/AccessibleRoles.h"
#include "ui/onboarding/ProviderChoiceCard.h"
#include "ui/onboarding/StepHeading.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kHintGap = 4;
constexpr int kSectionSpacing = 16;

} // namespace

ProviderPage::ProviderPage(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    auto *heading = new StepHeading(StepHeading::Input { QStringLiteral("What do you want to watch first?"),
                                        QStringLiteral("Pick one subscription. You can add the rest later.") },
        this);
    heading->setObjectName(QStringLiteral("heading"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(kGridSpacing);
    int index = 0;
    // Cards fill the grid row by row: with 3 columns, the fifth case (index 4) lands at row 1,
    // column 1.
    for (const AIProvider provider : allCases<AIProvider>()) {
        auto *card = new ProviderChoiceCard(
            ProviderChoiceCard::Input { provider, false },
            [this, provider] {
                if (m_callbacks.onSelect)
                    m_callbacks.onSelect(provider);
            },
            this);
        m_cards.push_back(card);
        grid->addWidget(card, index / kColumns, index % kColumns);
        ++index;
    }
    // Equal stretch keeps the columns the same width whatever the card texts are.
    for (int column = 0; column < kColumns; ++column)
        grid->setColumnStretch(column, 1);

    QLabel *note = Labels::plain(QStringLiteral("OpenAI can show usage automatically with the right secure key. "
                                                "Claude and Grok plans are easiest to track by entering the limits "
                                                "you see in your account."),
        TextStyle::subheadline, Palette::secondaryText(), std::nullopt, this);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("providerNote"));

    m_disclosure = new QToolButton(this);
    // Read as a button that opens the hint, expanded or collapsed, rather than as the check box it is underneath.
    AccessibleRoles::setKind(m_disclosure, AccessibleRoles::Kind::disclosure);
    m_disclosure->setObjectName(QStringLiteral("notSureDisclosure"));
    m_disclosure->setText(QStringLiteral("I\u2019m not sure"));
    m_disclosure->setAccessibleName(QStringLiteral("I\u2019m not sure"));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    Typography::apply(m_disclosure, TextStyle::caption, QFont::DemiBold);
    m_hint = Labels::plain(QStringLiteral("Choose the company that bills you. You can add another provider later, "
                                          "and choosing a sample never contacts anyone."),
        TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    m_hint->setWordWrap(true);
    m_hint->setObjectName(QStringLiteral("notSureHint"));
    m_hint->setContentsMargins(0, kHintGap, 0, 0);
    m_hint->hide();
    // The arrow direction, the announced expanded state and the hint's visibility all follow the
    // checked state together.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) {
        m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        AccessibleRoles::setExpanded(m_disclosure, open);
        m_hint->setVisible(open);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addWidget(note);
    auto *disclosure = new QVBoxLayout;
    disclosure->setSpacing(0);
    disclosure->addWidget(m_disclosure, 0, Qt::AlignLeft);
    disclosure->addWidget(m_hint);
    layout->addLayout(disclosure);
    layout->addStretch(1);
    setInput(input);
}

// Unchecking emits toggled only when the hint was open, and the handler above then closes it.
void ProviderPage::showEvent(QShowEvent *event)
{
    // Each visit builds the page afresh, with the hint closed.
    m_disclosure->setChecked(false);
    QWidget::showEvent(event);
}

void ProviderPage::setInput(const Input &input)
{
    const std::vector<AIProvider> &providers = allCases<AIProvider>();
    // Index i of m_cards matches providers[i] because the constructor built the cards in the same
    // allCases order. The card whose provider equals input.provider is marked, and every other
    // card is cleared.
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setInput(ProviderChoiceCard::Input { providers[i], providers[i] == input.provider });
}

QWidget *ProviderPage::chosenCard() const
{
    // The first selected card wins; with none selected, the first card is returned, and null only
    // when there are no cards.
    for (ProviderChoiceCard *card : m_cards) {
        if (card->isSelected())
            return card;
    }
    return m_cards.empty() ? nullptr : m_cards.front();
}

} // namespace tallyvane
