#include "app/WindowPlacement.h"

#include <QWidget>

#include <algorithm>

namespace tallyvane {

QPoint WindowPlacement::cascaded(const QRect &openerFrame, const QSize &frame, const QRect &area)
{
    const QPoint step(kCascadeStep, kCascadeStep);
    const QPoint forward = openerFrame.topLeft() + step;
    if (area.contains(QRect(forward, frame)))
        return forward;
    // Near the area's far edges the next window steps back instead, so it still opens apart from its opener.
    const QPoint back = openerFrame.topLeft() - step;
    return keptOnArea(area.contains(QRect(back, frame)) ? back : forward, frame, area);
}

QPoint WindowPlacement::centredOver(const QRect &ownerFrame, const QSize &frame, const QRect &area)
{
    const QPoint centred(ownerFrame.x() + (ownerFrame.width() - frame.width()) / 2,
        ownerFrame.y() + (ownerFrame.height() - frame.height()) / 2);
    return keptOnArea(centred, frame, area);
}

QPoint WindowPlacement::keptOnArea(const QPoint &topLeft, const QSize &frame, const QRect &area)
{
    // The far edge first, then the near one: a frame wider or taller than the area keeps its top-left on it.
    const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - frame.height()));
    return { x, y };
}

QSize WindowPlacement::fitted(const QSize &size, const QMargins &frameMargins, const QRect &area, const QSize &minimum)
{
    const QSize room = area.size().shrunkBy(frameMargins);
    return size.boundedTo(room).expandedTo(minimum);
}

QMargins WindowPlacement::frameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return { inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom() };
}

} // namespace tallyvane
