/*
 * A graphics effect that enlarges the source's drawn area by the glow radius on every side. Under
 * the source it paints a radial gradient that runs from full colour at the source's edge to
 * transparent.
 */
#include "ui/components/PulseGlow.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace tallyvane {

PulseGlow::PulseGlow(QObject *parent)
    : QGraphicsEffect(parent)
{
}

void PulseGlow::setGlow(const QColor &color, qreal radius)
{
    m_color = color;
    // A negative radius becomes 0, which draws no halo and adds no margin.
    m_radius = std::max<qreal>(0, radius);
    // The new extent must reach Qt before the repaint, or the halo would be clipped to the old
    // bounds.
    updateBoundingRect();
    update();
}

QRectF PulseGlow::boundingRectFor(const QRectF &rect) const
{
    return rect.adjusted(-m_radius, -m_radius, m_radius, m_radius);
}

void PulseGlow::draw(QPainter *painter)
{
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    // For an 8 by 8 dot with radius 5: inner 4 and outer 9. The stops fall at 0.44 with full
    // colour, 0.69 at 40% alpha and 1 fully transparent.
    const qreal inner = std::min(source.width(), source.height()) / 2;
    const qreal outer = inner + m_radius;
    if (m_radius > 0 && outer > 0) {
        QColor faded = m_color;
        faded.setAlphaF(0);
        QColor half = m_color;
        half.setAlphaF(m_color.alphaF() * 0.4);
        QRadialGradient halo(source.center(), outer);
        halo.setColorAt(inner / outer, m_color);
        halo.setColorAt((inner + m_radius * 0.45) / outer, half);
        halo.setColorAt(1, faded);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(halo);
        painter->drawEllipse(source.center(), outer, outer);
        painter->restore();
    }
    // The source is drawn last, so the dot sits on top of its halo.
    drawSource(painter);
}

} // namespace tallyvane
