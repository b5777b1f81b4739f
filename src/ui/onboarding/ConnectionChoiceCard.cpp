/*
 * Builds one selectable card of a connection choice on top of ChoiceCardButton: an icon slot, a
 * title with an optional upper-case badge, a wrapping subtitle, and a selection mark at the
 * trailing edge. The constructor lays out children that ignore the mouse and connects the card's
 * click to the given action. setInput refreshes the texts, the badge, the mark and the reader name
 * and description, then passes the selection to setSelected, which sets the checked state the
 * background is painted from.
 */
#include "ui/onboarding/ConnectionChoiceCard.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/CapsuleBadge.h"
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

constexpr ChoiceCardButton::Look kLook {
    .radius = 14, .outlineWidth = 1.5, .selectedFillOpacity = 0.12, .idleFillOpacity = 0.04
};
constexpr qreal kBadgeFillOpacity = 0.12;

CapsuleBadge::Content badgeContent(const QString &text)
{
    // The badge has no symbol and shows its text in upper case, so "new" becomes "NEW", in the
    // accent colour on an accent fill.
    return CapsuleBadge::Content { .symbol = QString(),
        .title = text.toUpper(),
        .color = Palette::accent(),
        .fill = Palette::accent(),
        .fillOpacity = kBadgeFillOpacity,
        .weight = QFont::Bold,
        .paddingH = Metrics::kBadgePaddingH,
        .paddingV = Metrics::kTightSpacing };
}

} // namespace

ConnectionChoiceCard::ConnectionChoiceCard(const Input &input, std::function<void()> action, QWidget *parent)
    : ChoiceCardButton(kLook, parent)
{
    m_icon = new SymbolView(input.icon, Typography::pixelSize(TextStyle::title3), Palette::accent(), this);
    m_icon->setFixedWidth(kIconSlotWidth);
    m_icon->setObjectName(QStringLiteral("cardIcon"));
    m_title = Labels::plain(QString(), TextStyle::headline, Palette::text(), std::nullopt, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_badge = new CapsuleBadge(badgeContent(QString()), this);
    m_badge->setObjectName(QStringLiteral("cardBadge"));
    // The badge is built with an empty symbol, and its symbol view is hidden so that it takes no
    // room.
    m_badge->symbolView()->hide();
    Typography::apply(m_badge->titleLabel(), TextStyle::caption2, QFont::Bold);
    m_subtitle = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_mark = new SymbolView(
        QStringLiteral("circle"), Typography::pixelSize(TextStyle::title3), Palette::secondaryText(), this);
    m_mark->setObjectName(QStringLiteral("selectionMark"));
    // The children let mouse events through, so a press anywhere on the card reaches the button
    // and counts as its click.
    for (QWidget *child : std::initializer_list<QWidget *> { m_icon, m_title, m_badge, m_subtitle, m_mark })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Metrics::kPanelSpacing);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_badge);
    titleRow->addStretch(1);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::kTightSpacing);
    texts->addLayout(titleRow);
    texts->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(Metrics::kLineSpacing);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(m_mark);

    // A null action is allowed; the click then does nothing here.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    setInput(input);
}

void ConnectionChoiceCard::setInput(const Input &input)
{
    m_icon->setSymbol(input.icon);
    m_title->setText(input.title);
    m_subtitle->setText(input.subtitle);
    m_badge->setVisible(input.badge.has_value());
    if (input.badge) {
        m_badge->setContent(badgeContent(*input.badge));
        // The caption2 bold style is applied again after each setContent, as in the constructor.
        Typography::apply(m_badge->titleLabel(), TextStyle::caption2, QFont::Bold);
    }
    m_mark->setSymbol(input.isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    m_mark->setColor(input.isSelected ? Palette::green() : Palette::secondaryText());
    ReaderText::setName(this, input.title);
    ReaderText::setDescription(this, input.subtitle);
    // Selection follows the input only, because a click never changes the checked state on its
    // own.
    setSelected(input.isSelected);
}

} // namespace tallyvane
