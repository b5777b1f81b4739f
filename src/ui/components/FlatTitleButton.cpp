/*
 * Lays out an optional symbol and a stretching title label inside a flat push button, sizes the
 * button from that layout, and draws a rounded accent outline over the standard painting while the
 * button has keyboard focus.
 */
#include "ui/components/FlatTitleButton.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tallyvane {

FlatTitleButton::FlatTitleButton(const Input &input, QWidget *parent)
    : QPushButton(parent)
    , m_title(Labels::plain(input.title, TextStyle::body, input.color))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(input.title);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(input.padding);
    layout->setSpacing(Metrics::kPanelSpacing);
    if (!input.symbolName.isEmpty()) {
        auto *symbol = new SymbolView(input.symbolName, input.symbolSize, input.color);
        // The symbol and title ignore the mouse so that presses anywhere over them reach the
        // button.
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(symbol);
    }
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_title, 1);
}

QSize FlatTitleButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize FlatTitleButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void FlatTitleButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(Palette::accent(), kFocusMarkOpacity), kFocusMarkWidth));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the path: with an inset of 2 and a width of 2 the path lies 3
    // pixels in and the line covers pixels 2 to 4 from each edge.
    const qreal inset = kFocusMarkInset + kFocusMarkWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kFocusMarkRadius, kFocusMarkRadius);
}

} // namespace tallyvane
