#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace tallyvane::PaintBands {

// Qt's raster engine blends any translucent fill it is given more than about a hundred spans for (a shape some forty
// rows tall, or a tall hairline) on the threads of the global pool, and waits for them. Waking those threads costs
// many times what such a fill does; on a virtual machine it makes a window's first frame several milliseconds late.
// Drawn in bands of fewer rows, each clipped to its band, every fill stays on the painting thread and the pixels are
// the same ones.

// Rows per band, in device pixels: a rounded fill puts up to three spans on a row and more on a corner's rows; a
// hairline or an outline at most two.
inline constexpr int kFillRows = 16;
inline constexpr int kLineRows = 32;

// Calls draw once per band of area (in the painter's coordinates, which only translate), clipped to the band and
// to any clip the painter already has; once, unclipped, when the area fits in one band; not at all when it is empty.
// The area is what is being painted of the shape (its rectangle and the paint event's), so a shape taller than the
// screen costs the bands it shows. Only for drawing of our own that sets no clip itself: drawing that replaces the
// clip (a style's, say) would escape the band and blend its translucent parts once per band; drawThroughImages() is
// for that.
template <typename Draw> void draw(QPainter &painter, const QRect &area, int deviceRows, Draw &&draw)
{
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const int rows = std::max(1, int(std::floor(deviceRows / std::max(ratio, 1.0))));
    if (area.isEmpty())
        return;
    if (area.height() <= rows) {
        draw();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
            painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        draw();
        painter.restore();
    }
}

// For drawing that sets its own clip: each band of area is drawn onto a clear image of the band's size, whose edges
// cut it whatever clip it sets, and the image is laid on the painter, which Qt does on this thread. Opaque colours
// come out the same; a translucent one is rounded twice, so it may differ by a level or two of 255. draw gets the
// painter to draw with, in the same coordinates as painter. At a fractional scale, where bands would not meet on
// whole device pixels, and for an area that fits in one band, draw gets painter itself.
template <typename Draw> void drawThroughImages(QPainter &painter, const QRect &area, int deviceRows, Draw &&draw)
{
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const int rows = std::max(1, int(std::floor(deviceRows / std::max(ratio, 1.0))));
    if (area.height() <= rows || area.width() <= 0 || ratio != std::round(ratio)) {
        draw(painter);
        return;
    }
    QImage band((QSizeF(area.width(), rows) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.setRenderHints(painter.renderHints());
        bandPainter.setFont(painter.font());
        bandPainter.translate(-area.left(), -top);
        draw(bandPainter);
        bandPainter.end();
        const int height = std::min(rows, area.bottom() + 1 - top);
        painter.drawImage(QPointF(area.left(), top), band, QRectF(0, 0, area.width() * ratio, height * ratio));
    }
}

} // namespace tallyvane::PaintBands
