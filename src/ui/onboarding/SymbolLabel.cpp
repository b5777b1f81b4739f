/*
 * Lays a SymbolView and a wrapping text label side by side in one row, both drawn in the same
 * colour, and gives the widget the text as its reader name. The constructor sizes the symbol at
 * the style's pixel size plus two, then hands symbol, text, style, weight and colour to setInput.
 * setInput restyles both parts, so one widget can be reused for a different note.
 */
#include "ui/onboarding/SymbolLabel.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

// The symbol a little larger than the text, so its strokes stay legible at caption size.
constexpr int kSymbolExtra = 2;

} // namespace

SymbolLabel::SymbolLabel(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(input.symbol, Typography::pixelSize(input.style) + kSymbolExtra, input.color, this))
    , m_text(Labels::plain(QString(), input.style, input.color, input.weight, this))
{
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("text"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kBadgeSymbolSpacing + 2);
    // Top alignment keeps the symbol beside the first line when the text wraps. Stretch 1 gives
    // the text all the remaining width.
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setInput(input);
}

void SymbolLabel::setInput(const Input &input)
{
    // Kept so that color() reports the colour last applied.
    m_color = input.color;
    m_symbol->setSymbol(input.symbol);
    m_symbol->setColor(input.color);
    m_text->setText(input.text);
    Typography::apply(m_text, input.style, input.weight);
    Labels::setColor(m_text, input.color);
    ReaderText::setName(this, input.text);
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

QString SymbolLabel::symbolName() const
{
    return m_symbol->symbolName();
}

} // namespace tallyvane
