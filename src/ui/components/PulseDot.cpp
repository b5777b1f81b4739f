/*
 * A fixed-size round dot painted in a health's colour, with a PulseGlow attached at construction.
 * setInput retunes the glow's colour and radius, sets the spoken name and schedules a repaint.
 */
#include "ui/components/PulseDot.h"

#include "ui/components/PulseGlow.h"
#include "ui/components/ReaderText.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace tallyvane {

PulseDot::PulseDot(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    // The widget is exactly the dot's size, 8 by 8; the glow draws outside it through the effect's
    // enlarged bounds.
    setFixedSize(kDiameter, kDiameter);
    // The glow spills evenly around the dot onto whatever lies behind.
    setGraphicsEffect(new PulseGlow(this));
    setInput(input);
}

void PulseDot::setInput(const Input &input)
{
    m_input = input;
    // If the effect has been replaced by another kind, the cast gives null and the glow is left
    // alone.
    if (auto *glow = qobject_cast<PulseGlow *>(graphicsEffect()))
        glow->setGlow(Palette::withOpacity(color(), Palette::kGlowOpacity), glowRadius(input.health));
    ReaderText::setName(this, title(input.health));
    update();
}

QColor PulseDot::color() const
{
    return Palette::healthColor(m_input.health);
}

qreal PulseDot::glowRadius(UsageHealth health)
{
    // Urgent spreads 5 pixels; every other health spreads 2.
    return health == UsageHealth::urgent ? kUrgentGlowRadius : kGlowRadius;
}

QSize PulseDot::sizeHint() const
{
    return QSize(kDiameter, kDiameter);
}

QSize PulseDot::minimumSizeHint() const
{
    return sizeHint();
}

void PulseDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    // The ellipse fills the whole widget.
    painter.drawEllipse(QRectF(0, 0, kDiameter, kDiameter));
}

} // namespace tallyvane
