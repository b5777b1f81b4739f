#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

namespace tallyvane {

// A smooth curve through points in ascending x that never leaves the range of the two points it joins: between
// neighbours it rises or falls as they do, and it is flat at every point where the data turns. Cubic Hermite pieces
// with Fritsch-Carlson slopes, each limited to three times its neighbouring secants, so every piece's Bezier control
// points lie inside that range. A step that does not advance in x is joined straight.
class MonotoneCurve {
public:
    MonotoneCurve() = delete;

    // The curve as a path from the first point to the last.
    static QPainterPath path(const std::vector<QPointF> &points);
    // Adds the curve to a path whose current position is the first point (an area drawn under it, say).
    static void extend(QPainterPath &path, const std::vector<QPointF> &points);
    // The same curve as a polyline, each piece cut into `stepsPerPiece` straight steps, the points themselves kept.
    static std::vector<QPointF> sample(const std::vector<QPointF> &points, int stepsPerPiece);

private:
    // The curve's slope at each point.
    static std::vector<double> slopes(const std::vector<QPointF> &points);
};

} // namespace tallyvane
