#include "ui/theme/RoundedBox.h"

#include "ui/theme/Metrics.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tallyvane {

RoundedBox::Look RoundedBox::material(qreal radius)
{
    return Look { Palette::material(), radius, Palette::separator() };
}

RoundedBox::Look RoundedBox::panel(qreal radius)
{
    return Look { Palette::withOpacity(Palette::text(), Palette::kPanelFillOpacity), radius, Qt::transparent };
}

RoundedBox::Look RoundedBox::tinted(const QColor &color, qreal opacity, qreal radius)
{
    return Look { Palette::withOpacity(color, opacity), radius, Qt::transparent };
}

RoundedBox::RoundedBox(const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
}

void RoundedBox::setLook(const Look &look)
{
    m_look = look;
    update();
}

qreal RoundedBox::effectiveRadius() const
{
    const qreal shortSide = std::min(width(), height());
    if (m_look.radius == kCapsule)
        return shortSide / 2;
    return std::clamp(m_look.radius, 0.0, shortSide / 2);
}

void RoundedBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool outlined = m_look.outline.alpha() > 0;
    // With an outline, half a pixel in, so it falls on whole pixels instead of blurring across two.
    const qreal half = outlined ? Metrics::kOutlineWidth / 2.0 : 0.0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const qreal radius = std::max(0.0, effectiveRadius() - half);
    const auto drawBox = [&painter, &box, radius] {
        if (radius > 0)
            painter.drawRoundedRect(box, radius, radius);
        else
            painter.drawRect(box);
    };
    // The fill, then the outline over it. An opaque fill replaces what lies under it, which Qt does on this thread
    // at any size; a translucent fill and the outline are blended, so a tall box draws them in bands, over the part
    // being painted only.
    const QRect painted = rect() & event->rect();
    if (m_look.fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.fill);
        if (m_look.fill.alpha() == 255)
            drawBox();
        else
            PaintBands::draw(painter, painted, PaintBands::kFillRows, drawBox);
    }
    if (outlined) {
        painter.setPen(QPen(m_look.outline, Metrics::kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        PaintBands::draw(painter, painted, PaintBands::kLineRows, drawBox);
    }
}

} // namespace tallyvane
