#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace tallyvane::SoftShadow {

// Room to leave around a drawing for its shadow, in blur radii: past it the shadow is below one level of 255.
inline constexpr qreal kReach = 1.5;

// The shadow a drawing casts, made once and kept by whoever draws it, so a view that repaints often never blurs per
// frame: the drawing's alpha blurred as a Gaussian whose standard deviation is half the radius (in the image's
// logical pixels, so the same at every scale), in colour, whose own alpha scales it. A translucent drawing casts a
// fainter shadow. The result has the drawing's size and scale; the drawing needs kReach radii of clear room around
// it. Three box blurs stand in for the Gaussian: linear in the size of the image, whatever the radius.
QImage cast(const QImage &drawing, const QColor &color, qreal radius);

// A transparent image of the given size in logical pixels at the given scale, to draw a shadow's shape or a kept
// layer into.
QImage clearImage(const QSizeF &size, qreal devicePixelRatio);

} // namespace tallyvane::SoftShadow
