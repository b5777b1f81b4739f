#include "ui/components/TrendChart.h"

#include "domain/DisplayFormatters.h"
#include "ui/components/MonotoneCurve.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

constexpr qreal kPointSize = 6;
constexpr qreal kLineWidth = 2;
constexpr int kMaxDateMarks = 400; // a span of years still draws, just without a mark per second day
constexpr qreal kHeadroom = 1.05; // the highest point sits a little below the top, not cut by it
// Room on the right for the half of the last date label that extends past the plot.
const QMargins kChartMargins(0, 4, 18, 0);
const QChar kZeroWidthSpace(0x200B);
constexpr size_t kMarksWithMonthNames = 8;
constexpr double kEndPadding = 0.015; // of the span, room for the last dot
constexpr int kMaxValueDecimals = 6;
// Straight steps per piece of the curve: smooth at the chart's width, fewer once a long series gives many pieces.
constexpr int kCurveSteps = 16;
constexpr int kMaxCurveSamples = 2400;

void styleAxis(QAbstractAxis *axis)
{
    axis->setLabelsFont(Typography::font(TextStyle::caption2));
    axis->setLabelsColor(Palette::secondaryText());
    axis->setGridLineColor(Palette::separator());
    axis->setLinePenColor(Palette::separator());
    axis->setTitleVisible(false);
}

// A category axis takes each label once; a repeated one gets an invisible tie-breaker.
QString distinctLabel(QString label, QSet<QString> &used)
{
    while (used.contains(label))
        label.append(kZeroWidthSpace);
    used.insert(label);
    return label;
}

} // namespace

QString TrendChart::emptyText()
{
    return tr("No history available");
}

std::vector<UsagePoint> TrendChart::plottable(const std::vector<UsagePoint> &points)
{
    std::vector<UsagePoint> result;
    std::copy_if(points.begin(), points.end(), std::back_inserter(result), [](const UsagePoint &point) {
        return std::isfinite(point.date) && std::isfinite(point.value) && dateTimeFromInstant(point.date).isValid();
    });
    return result;
}

int TrendChart::valueLabelDecimals(double step)
{
    if (!std::isfinite(step) || step <= 0)
        return 0;
    int decimals = 0;
    for (double scaled = step; decimals < kMaxValueDecimals && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled;
         scaled *= 10)
        ++decimals;
    return decimals;
}

std::vector<TrendChart::DateMark> TrendChart::dateMarks(const std::vector<UsagePoint> &points)
{
    const std::vector<UsagePoint> usable = plottable(points);
    if (usable.empty())
        return {};
    const auto [earliest, latest] = std::minmax_element(
        usable.begin(), usable.end(), [](const UsagePoint &a, const UsagePoint &b) { return a.date < b.date; });
    // A single day still gets the two-day stride; only a span of years widens it.
    const int stride = kMarkStrideDays
        * std::max(1,
            static_cast<int>(std::ceil((latest->date - earliest->date) / (86400.0 * kMarkStrideDays * kMaxDateMarks))));
    std::vector<DateMark> marks;
    Instant at = startOfLocalDay(earliest->date);
    while (true) {
        marks.push_back(DateMark { at, QString() });
        if (at >= latest->date && marks.size() > 1)
            break;
        const Instant next = addingCalendarDays(at, stride);
        if (!(next > at))
            break;
        at = next;
    }
    // Every label in one format: the month named when the marks are few, by number when they are dense, so a month
    // of marks still fits under the chart.
    const bool monthNamed = marks.size() <= kMarksWithMonthNames;
    QSet<QString> used;
    for (DateMark &mark : marks) {
        // The axis wants distinct labels; the same date in another year gets an invisible tie-breaker.
        mark.label = distinctLabel(DisplayFormatters::monthDay(mark.at, monthNamed), used);
    }
    return marks;
}

Instant TrendChart::dateAxisEnd(const std::vector<UsagePoint> &points)
{
    const std::vector<DateMark> marks = dateMarks(points);
    if (marks.empty())
        return 0;
    Instant latest = marks.front().at;
    for (const UsagePoint &point : plottable(points))
        latest = std::max(latest, point.date);
    // The axis ends with the data, just far enough on for the last point's dot to show whole; a series within one
    // stride still spans two marks, so one point is not pinned to the edge.
    const Instant padded = latest + (latest - marks.front().at) * kEndPadding;
    return marks.size() > 1 ? std::max(padded, marks[1].at) : padded;
}

TrendChart::TrendChart(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_chartView(new QChartView(this))
    , m_empty(Labels::plain(emptyText(), TextStyle::body, Palette::secondaryText()))
{
    m_chartView->setObjectName(QStringLiteral("chart"));
    // The chart only shows; it offers nothing to do with the keyboard, so neither the view nor the viewport (which
    // QGraphicsView makes focusable) is a Tab stop.
    m_chartView->setFocusPolicy(Qt::NoFocus);
    m_chartView->viewport()->setFocusPolicy(Qt::NoFocus);
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setBackgroundBrush(Qt::NoBrush);
    m_chartView->viewport()->setAutoFillBackground(false);
    m_chartView->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chartView);
    layout->addWidget(m_empty);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setInput(input);
}

TrendChart::~TrendChart() = default;

void TrendChart::setInput(const Input &input)
{
    m_input = input;
    const std::vector<UsagePoint> points = plottable(input.points);
    const bool empty = points.empty();
    m_empty->setVisible(empty);
    m_chartView->setVisible(!empty);
    if (empty) {
        setMinimumHeight(kEmptyMinHeight);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        setFixedHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    rebuildChart(points);
}

void TrendChart::rebuildChart(const std::vector<UsagePoint> &points)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(kChartMargins);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    QChart *previous = m_chartView->chart();
    m_chartView->setChart(chart);
    delete previous;
    if (points.empty())
        return;

    const QColor accent = Palette::accent();
    // The area does not own its edge series; parenting them to it does.
    auto *area = new QAreaSeries;
    auto *upper = new QLineSeries(area);
    auto *baseline = new QLineSeries(area);
    auto *line = new QLineSeries;
    auto *dots = new QScatterSeries;
    double low = 0;
    double high = 0;
    std::vector<QPointF> placed;
    placed.reserve(points.size());
    for (const UsagePoint &point : points) {
        placed.emplace_back(point.date, point.value);
        dots->append(point.date, point.value);
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    // The line and the area's edge are one curve, which stays between each two neighbouring points.
    const int pieces = std::max(1, static_cast<int>(placed.size()) - 1);
    const std::vector<QPointF> curve
        = MonotoneCurve::sample(placed, std::clamp(kMaxCurveSamples / pieces, 1, kCurveSteps));
    for (const QPointF &at : curve) {
        upper->append(at);
        baseline->append(at.x(), 0);
        line->append(at);
    }
    area->setUpperSeries(upper);
    area->setLowerSeries(baseline);
    area->setBrush(Palette::withOpacity(accent, Palette::kTrendAreaOpacity));
    area->setPen(Qt::NoPen);
    line->setPen(QPen(accent, kLineWidth));
    dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    dots->setMarkerSize(kPointSize);
    dots->setColor(accent);
    dots->setBorderColor(accent);
    chart->addSeries(area);
    chart->addSeries(line);
    chart->addSeries(dots);

    // Ticks at nice numbers, each labelled as the cards write numbers, grouped, with as many decimals as the step
    // needs: "1,200,000", never "1.2e+06", and in the same locale data the numbers the user types are read with.
    QValueAxis nice;
    nice.setRange(low, high > low ? high * kHeadroom : low + 1);
    nice.applyNiceNumbers();
    const int ticks = std::max(2, nice.tickCount());
    const double step = (nice.max() - nice.min()) / (ticks - 1);
    const int decimals = valueLabelDecimals(step);
    auto *valueAxis = new QCategoryAxis;
    valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    valueAxis->setTruncateLabels(false);
    valueAxis->setStartValue(nice.min() - step);
    QSet<QString> usedValues;
    for (int i = 0; i < ticks; ++i) {
        double at = nice.min() + i * step;
        // A sum that only misses zero would be labelled "-0".
        if (std::abs(at) < step * 1e-9)
            at = 0;
        valueAxis->append(distinctLabel(DisplayFormatters::number(at, decimals), usedValues), at);
    }
    valueAxis->setRange(nice.min(), nice.max());
    styleAxis(valueAxis);

    const std::vector<DateMark> marks = dateMarks(points);
    const Instant end = dateAxisEnd(points);
    auto *dateAxis = new QCategoryAxis;
    dateAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The first label gets the room of a whole category before it, like every other label.
    const Instant spacing = marks.size() > 1 ? marks[1].at - marks[0].at : 86400.0 * kMarkStrideDays;
    dateAxis->setStartValue(marks.front().at - spacing);
    for (const DateMark &mark : marks) {
        if (mark.at <= end)
            dateAxis->append(mark.label, mark.at);
    }
    dateAxis->setRange(marks.front().at, end);
    styleAxis(dateAxis);

    chart->addAxis(valueAxis, Qt::AlignLeft);
    chart->addAxis(dateAxis, Qt::AlignBottom);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(dateAxis);
        series->attachAxis(valueAxis);
    }
}

} // namespace tallyvane
