/*
 * Turns points into a smooth monotone curve. slopes derives one tangent per point from the secants
 * between neighbours. path and extend join consecutive points with cubic Bezier pieces whose
 * control points sit a third of the way along x. sample evaluates the same cubic at even steps to
 * produce a polyline. Each call recomputes the slopes from the whole list. A step that does not
 * advance in x gets a zero secant and is joined straight.
 */
#include "ui/components/MonotoneCurve.h"

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

constexpr double kSlopeLimit = 3;

bool advances(const QPointF &from, const QPointF &to)
{
    // Strict, so equal x counts as not advancing, as does going backwards.
    return to.x() > from.x();
}

} // namespace

std::vector<double> MonotoneCurve::slopes(const std::vector<QPointF> &points)
{
    const size_t count = points.size();
    // A step that does not advance keeps a zero secant, which avoids dividing by a zero width.
    std::vector<double> secants(count > 0 ? count - 1 : 0, 0.0);
    for (size_t i = 0; i + 1 < count; ++i) {
        if (advances(points[i], points[i + 1]))
            secants[i] = (points[i + 1].y() - points[i].y()) / (points[i + 1].x() - points[i].x());
    }
    std::vector<double> result(count, 0.0);
    // With fewer than two points there are no secants, so front() and back() below would be
    // invalid; every slope stays zero.
    if (count < 2)
        return result;
    // Each end point takes the one secant beside it.
    result.front() = secants.front();
    result.back() = secants.back();
    for (size_t i = 1; i + 1 < count; ++i) {
        const double before = secants[i - 1];
        const double after = secants[i];
        // A turn (or a flat side) keeps the curve flat there, so it cannot swing past the point.
        result[i] = before * after > 0 ? (before + after) / 2 : 0.0;
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        const double secant = secants[i];
        // A flat step, or one whose y values give a non-finite secant, pins both of its ends flat.
        if (secant == 0 || !std::isfinite(secant)) {
            result[i] = 0;
            result[i + 1] = 0;
            continue;
        }
        // Within three times the secant (and of its sign), the piece's control points stay between its ends.
        for (double *slope : { &result[i], &result[i + 1] }) {
            // A slope opposite in sign to the secant clamps to zero. With points (0,0), (1,0.1),
            // (2,10) the secants are 0.1 and 9.9, and the middle slope of 5 is cut to 0.3 by the
            // first piece. Clamping only moves a slope toward zero, so the second piece cannot
            // undo the first piece's limit.
            const double ratio = std::clamp(*slope / secant, 0.0, kSlopeLimit);
            *slope = ratio * secant;
        }
    }
    return result;
}

QPainterPath MonotoneCurve::path(const std::vector<QPointF> &points)
{
    QPainterPath path;
    // An empty list gives an empty path. A single point gives only a move, because extend has no
    // pieces to add.
    if (points.empty())
        return path;
    path.moveTo(points.front());
    extend(path, points);
    return path;
}

void MonotoneCurve::extend(QPainterPath &path, const std::vector<QPointF> &points)
{
    const std::vector<double> slope = slopes(points);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF &from = points[i];
        const QPointF &to = points[i + 1];
        if (!advances(from, to)) {
            path.lineTo(to);
            continue;
        }
        // Converts Hermite tangents to Bezier control points: each control point sits a third of
        // the width from its end, offset by slope times that third.
        const double third = (to.x() - from.x()) / 3;
        path.cubicTo(QPointF(from.x() + third, from.y() + slope[i] * third),
            QPointF(to.x() - third, to.y() - slope[i + 1] * third), to);
    }
}

std::vector<QPointF> MonotoneCurve::sample(const std::vector<QPointF> &points, int stepsPerPiece)
{
    std::vector<QPointF> result;
    if (points.empty())
        return result;
    // A step count below 1 is treated as 1, which returns just the given points.
    const int steps = std::max(1, stepsPerPiece);
    const std::vector<double> slope = slopes(points);
    // The first point plus `steps` points per piece; for example, 3 points and 4 steps give 9.
    result.reserve((points.size() - 1) * static_cast<size_t>(steps) + 1);
    result.push_back(points.front());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF &from = points[i];
        const QPointF &to = points[i + 1];
        const double width = to.x() - from.x();
        if (advances(from, to)) {
            // Only inner samples are computed here. Each piece's end point is pushed as given, so
            // the polyline passes exactly through the data.
            for (int step = 1; step < steps; ++step) {
                // The Hermite basis at t: the same cubic the path draws, as a function of x.
                const double t = static_cast<double>(step) / steps;
                const double t2 = t * t;
                const double t3 = t2 * t;
                // The tangents are scaled by the width because t runs from 0 to 1 across the
                // piece.
                const double y = (2 * t3 - 3 * t2 + 1) * from.y() + (t3 - 2 * t2 + t) * width * slope[i]
                    + (-2 * t3 + 3 * t2) * to.y() + (t3 - t2) * width * slope[i + 1];
                result.emplace_back(from.x() + t * width, y);
            }
        }
        // A piece that does not advance contributes just its end point, which gives a straight
        // step.
        result.push_back(to);
    }
    return result;
}

} // namespace tallyvane
