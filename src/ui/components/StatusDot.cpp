/*
 * Paints a fixed-size filled circle in the status colour, and keeps the widget's accessible name
 * equal to the status title.
 */
#include "ui/components/StatusDot.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace tallyvane {

StatusDot::StatusDot(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
{
    setFixedSize(kDiameter, kDiameter);
    setAccessibleName(title(input.status));
}

void StatusDot::setInput(const Input &input)
{
    // An unchanged status returns early and skips both the name update and the repaint.
    if (m_input.status == input.status)
        return;
    m_input = input;
    ReaderText::setName(this, title(input.status));
    update();
}

QSize StatusDot::sizeHint() const
{
    return QSize(kDiameter, kDiameter);
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::statusColor(m_input.status));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace tallyvane
