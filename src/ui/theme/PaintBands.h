#pragma once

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
// to any clip the painter already has; once, unclipped, when the area fits in one band.
template <typename Draw> void draw(QPainter &painter, const QRect &area, int deviceRows, Draw &&draw)
{
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const int rows = std::max(1, int(std::floor(deviceRows / std::max(ratio, 1.0))));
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

} // namespace tallyvane::PaintBands
