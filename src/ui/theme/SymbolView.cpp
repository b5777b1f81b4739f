/*
 * A widget that draws one named symbol through Symbol::paint at a fixed square size. The setters
 * repaint only on a real change.
 */
#include "ui/theme/SymbolView.h"

#include "ui/theme/Symbol.h"

#include <QPainter>

namespace tallyvane {

SymbolView::SymbolView(const QString &name, int pixelSize, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_pixelSize(pixelSize)
    , m_color(color)
{
    // Fixed policy, with sizeHint a pixelSize square, so layouts neither stretch nor squeeze the
    // symbol.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update();
}

void SymbolView::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    return QSize(m_pixelSize, m_pixelSize);
}

QSize SymbolView::minimumSizeHint() const
{
    return sizeHint();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Given some other size, Symbol::paint centres the largest square that fits.
    Symbol::paint(painter, QRectF(rect()), m_name, m_color);
}

} // namespace tallyvane
