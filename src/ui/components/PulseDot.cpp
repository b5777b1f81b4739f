#include "ui/components/PulseDot.h"

#include "ui/theme/Palette.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace tallyvane {

PulseDot::PulseDot(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kDiameter, kDiameter);
    // The glow is a shadow without offset, so it spills evenly around the dot onto whatever lies behind.
    auto *glow = new QGraphicsDropShadowEffect(this);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
    setInput(input);
}

void PulseDot::setInput(const Input &input)
{
    m_input = input;
    if (auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect())) {
        glow->setColor(Palette::withOpacity(color(), Palette::kGlowOpacity));
        glow->setBlurRadius(glowRadius(input.health));
    }
    setAccessibleName(title(input.health));
    update();
}

QColor PulseDot::color() const
{
    return Palette::healthColor(m_input.health);
}

qreal PulseDot::glowRadius(UsageHealth health)
{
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
    painter.drawEllipse(QRectF(0, 0, kDiameter, kDiameter));
}

} // namespace tallyvane
