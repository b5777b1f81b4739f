/*
 * Builds one clickable provider tile on top of ChoiceCardButton. The constructor lays out the logo
 * and selection mark over the name and description, all with empty texts; setInput then fills
 * every text, symbol, colour and accessible name from the provider and its selection flag. A click
 * only runs the given action; the tile's selected look changes only when setInput is called again.
 */
#include "ui/onboarding/ProviderChoiceCard.h"

#include "ui/components/ProviderLogo.h"
#include "ui/components/ReaderText.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// Shares the card's kRadius; a selected card is filled at 0.14 opacity and an idle one at 0.05.
constexpr ChoiceCardButton::Look kLook {
    .radius = ProviderChoiceCard::kRadius, .outlineWidth = 2, .selectedFillOpacity = 0.14, .idleFillOpacity = 0.05
};

} // namespace

ProviderChoiceCard::ProviderChoiceCard(const Input &input, std::function<void()> action, QWidget *parent)
    : ChoiceCardButton(kLook, parent)
{
    m_logo = new ProviderLogo(ProviderLogo::Input { input.provider, ProviderLogo::kDefaultSize }, this);
    m_mark = new SymbolView(
        QStringLiteral("circle"), Typography::pixelSize(TextStyle::title3), Palette::secondaryText(), this);
    m_mark->setObjectName(QStringLiteral("selectionMark"));
    m_name = Labels::plain(QString(), TextStyle::headline, Palette::text(), std::nullopt, this);
    m_name->setObjectName(QStringLiteral("providerName"));
    m_description = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    m_description->setWordWrap(true);
    m_description->setObjectName(QStringLiteral("providerDescription"));
    // The children ignore the mouse, so every press lands on the button itself and triggers
    // clicked.
    for (QWidget *child : { static_cast<QWidget *>(m_logo), static_cast<QWidget *>(m_mark),
             static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_description) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *top = new QHBoxLayout;
    top->setSpacing(Metrics::kPanelSpacing);
    top->addWidget(m_logo);
    top->addStretch(1);
    top->addWidget(m_mark);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(Metrics::kPanelSpacing);
    column->addLayout(top);
    column->addWidget(m_name);
    column->addWidget(m_description);
    column->addStretch(1);
    setMinimumHeight(kMinimumHeight);

    // The action is moved into the lambda and skipped when empty, so a card built without one does
    // nothing on click.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    setInput(input);
}

void ProviderChoiceCard::setInput(const Input &input)
{
    // The object name carries the provider's raw value, giving each card a distinct name.
    setObjectName(QStringLiteral("providerCard-") + rawValue(input.provider));
    m_logo->setInput(ProviderLogo::Input { input.provider, ProviderLogo::kDefaultSize });
    Labels::setColor(m_logo, Palette::accent());
    m_name->setText(shortName(input.provider));
    m_description->setText(OnboardingViewRules::providerDescription(input.provider));
    // Selection shows as a green filled check and otherwise as a grey empty circle; the same flag
    // sets the base button's selected state below.
    m_mark->setSymbol(input.isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    m_mark->setColor(input.isSelected ? Palette::green() : Palette::secondaryText());
    ReaderText::setName(this, OnboardingViewRules::providerAccessibleName(input.provider));
    setSelected(input.isSelected);
}

} // namespace tallyvane
