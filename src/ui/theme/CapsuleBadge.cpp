/*
 * Lays out a symbol and a caption side by side in a capsule-shaped tinted box. The constructor
 * builds both children empty and then applies the first content through setContent, which restyles
 * the box, padding, symbol and title together.
 */
#include "ui/theme/CapsuleBadge.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

// The symbol sits a little larger than the caption text so its strokes stay legible.
constexpr int kSymbolExtra = 2;

} // namespace

CapsuleBadge::CapsuleBadge(const Content &content, QWidget *parent)
    : RoundedBox(Look {}, parent)
    , m_symbol(new SymbolView(QString(), Typography::pixelSize(TextStyle::caption) + kSymbolExtra, QColor(), this))
    , m_title(Labels::plain(QString(), TextStyle::caption, QColor(), std::nullopt, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(Metrics::kBadgeSymbolSpacing);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContent(content);
}

void CapsuleBadge::setContent(const Content &content)
{
    // Every call sets each visual property anew from the content, so nothing from an earlier
    // content carries over.
    m_content = content;
    setLook(RoundedBox::tinted(content.fill, content.fillOpacity, RoundedBox::kCapsule));
    // The layout exists here because the constructor creates it before calling setContent.
    layout()->setContentsMargins(content.paddingH, content.paddingV, content.paddingH, content.paddingV);
    m_symbol->setSymbol(content.symbol);
    m_symbol->setColor(content.color);
    m_title->setText(content.title);
    Typography::apply(m_title, TextStyle::caption, content.weight);
    Labels::setColor(m_title, content.color);
}

} // namespace tallyvane
