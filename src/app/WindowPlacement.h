#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tallyvane {

// Where the app's windows open. Positions are those of the window's frame (the window plus the decoration the
// window manager draws around it); the area is the screen's free area, without panels and docks.
class WindowPlacement {
public:
    WindowPlacement() = delete;

    // How far a new main window opens from the one it was opened from, right and down.
    static constexpr int kCascadeStep = 28;

    // A step right and down of the opener's frame; where that would run off the area, a step left and up instead;
    // and whole on the area in any case.
    static QPoint cascaded(const QRect &openerFrame, const QSize &frame, const QRect &area);
    // Centred over the owner's frame, and whole on the area.
    static QPoint centredOver(const QRect &ownerFrame, const QSize &frame, const QRect &area);
    // The nearest place where the frame lies whole on the area; a frame larger than the area keeps its top-left
    // corner (and so its title bar) on it.
    static QPoint keptOnArea(const QPoint &topLeft, const QSize &frame, const QRect &area);
    // The size a window may have so that, with its frame margins, it fits the area; never below its minimum.
    static QSize fitted(const QSize &size, const QMargins &frameMargins, const QRect &area, const QSize &minimum);

    // The margins the window manager draws around a shown window (none before it is shown).
    static QMargins frameMargins(const QWidget &window);
};

} // namespace tallyvane
