#include "ui/components/SparklineChart.h"

#include "ui/components/MonotoneCurve.h"
#include "ui/components/ReaderText.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

constexpr qreal kLineWidth = 1.5;
// Room for the line's own width so the curve is not clipped at the top and bottom edges.
constexpr qreal kInset = 2;

bool isPlottable(const UsagePoint &point)
{
    return std::isfinite(point.date) && std::isfinite(point.value);
}

} // namespace

SparklineChart::SparklineChart(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setInput(input);
}

void SparklineChart::setInput(const Input &input)
{
    m_input = input;
    // The empty text is painted, not a label, so it is handed to screen readers as what they read.
    ReaderText::setName(this, showsChart() ? tr("Recent usage trend") : emptyText());
    update();
}

bool SparklineChart::showsChart() const
{
    return std::any_of(m_input.points.begin(), m_input.points.end(), isPlottable);
}

QString SparklineChart::emptyText()
{
    return tr("No history");
}

SparklineChart::Plot SparklineChart::place(const std::vector<UsagePoint> &points, const QRectF &area)
{
    std::vector<UsagePoint> usable;
    std::copy_if(points.begin(), points.end(), std::back_inserter(usable), isPlottable);
    Plot plot;
    plot.baselineY = area.bottom();
    if (usable.empty())
        return plot;
    const auto [earliest, latest] = std::minmax_element(
        usable.begin(), usable.end(), [](const UsagePoint &a, const UsagePoint &b) { return a.date < b.date; });
    const auto [lowest, highest] = std::minmax_element(
        usable.begin(), usable.end(), [](const UsagePoint &a, const UsagePoint &b) { return a.value < b.value; });
    const double floor = std::min(0.0, lowest->value);
    const double ceiling = std::max(floor, highest->value);
    const double span = latest->date - earliest->date;
    const double height = ceiling - floor;
    const auto toY
        = [&](double value) { return area.bottom() - (height > 0 ? (value - floor) / height : 0) * area.height(); };
    plot.baselineY = toY(0);
    plot.points.reserve(usable.size());
    for (const UsagePoint &point : usable) {
        // A single day (or a flat line at zero) has no extent to spread over: centre across, sit on the baseline.
        const double x = span > 0 ? (point.date - earliest->date) / span : 0.5;
        plot.points.emplace_back(area.left() + x * area.width(), toY(point.value));
    }
    return plot;
}

QPainterPath SparklineChart::smoothLine(const std::vector<QPointF> &points)
{
    return MonotoneCurve::path(points);
}

QPainterPath SparklineChart::area(const std::vector<QPointF> &points, qreal baselineY)
{
    QPainterPath path;
    if (points.empty())
        return path;
    // Under the same curve the line draws, so the fill meets the line everywhere.
    path.moveTo(points.front().x(), baselineY);
    path.lineTo(points.front());
    MonotoneCurve::extend(path, points);
    path.lineTo(points.back().x(), baselineY);
    path.closeSubpath();
    return path;
}

QSize SparklineChart::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

void SparklineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!showsChart()) {
        painter.setFont(Typography::font(TextStyle::caption2));
        painter.setPen(Palette::secondaryText());
        painter.drawText(rect(), Qt::AlignCenter, emptyText());
        return;
    }
    const QRectF frame = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const Plot placed = place(m_input.points, frame);
    // One point spans nothing: its area has no width and its line no length, so the chart stays blank rather than
    // showing a dot that reads as a stray mark.
    if (placed.points.size() < 2)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), Palette::kSparklineAreaOpacity));
    painter.drawPath(area(placed.points, placed.baselineY));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::accent(), kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(smoothLine(placed.points));
}

} // namespace tallyvane
