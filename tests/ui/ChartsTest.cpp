/*
 * Tests TrendChart and SparklineChart against a daily series of usage points that starts at local
 * midnight in the pinned zone. TrendChart is checked through its QChartView: the order of its
 * area, line and dot series, its category axes, and the static dateMarks, dateAxisEnd,
 * valueLabelDecimals and plottable functions. The pixel tests render a chart and scan each column
 * for accent-coloured line pixels. drawnAt maps data points into the same widget coordinates, so
 * the drawn curve can be compared with the points around it. SparklineChart is checked through its
 * static place, smoothLine and area geometry, and through counts of pixels in its rendered image.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>

#include "support/TestEnvironment.h"
#include "ui/UiTestSupport.h"

#include "ui/components/SparklineChart.h"
#include "ui/components/TrendChart.h"
#include "ui/theme/Palette.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QValueAxis>

#include <limits>

namespace tallyvane {
namespace {

// The number of seconds in a day. Adding it to an instant keeps elapsed time, not wall-clock time,
// so after the March 9 daylight saving change the noon points fall at 13:00 local time.
constexpr double kDay = 86400;

// Midnight in New York (the pinned zone) on 2025-03-03, and a series of daily points from there. A function, so the
// zone is read after the test main has pinned it.
Instant start()
{
    // QDateTime built from a date and time alone is in local time, so the instant depends on the
    // zone that is pinned when this runs.
    return instantFromDateTime(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
}

// By default each point is placed at noon. An hourOffset of 0 puts every point exactly on a local
// midnight, which the date-mark tests use as an edge case. For example, {1, 2} gives Mar 3 12:00
// and Mar 4 12:00.
std::vector<UsagePoint> daily(std::initializer_list<double> values, double hourOffset = 12)
{
    std::vector<UsagePoint> points;
    int day = 0;
    for (double value : values)
        points.push_back(UsagePoint { start() + day++ * kDay + hourOffset * 3600, value, UsageUnit::tokens, {}, {} });
    return points;
}

TEST(TrendChart, AnEmptySeriesShowsOnlyTheText)
{
    // A chart with no series at all swaps the plot for the "empty" label and drops to a 120 px
    // minimum height.
    TrendChart chart({});
    EXPECT_TRUE(test::shown(&chart, QStringLiteral("empty")));
    EXPECT_FALSE(test::shown(&chart, QStringLiteral("chart")));
    EXPECT_EQ(test::labelText(&chart, QStringLiteral("empty")), QStringLiteral("No history available"));
    EXPECT_EQ(chart.minimumHeight(), 120);
    EXPECT_EQ(chart.emptyLabel()->font().pixelSize(), 13);
}

TEST(TrendChart, DrawsAreaLineAndPointsInTheAccentColourAt150High)
{
    const struct {
        const char *name;
        std::vector<UsagePoint> points;
    } cases[] = {
        { "one point", daily({ 42 }) },
        { "a week", daily({ 10, 30, 20, 50, 40, 60, 55 }) },
    };
    // One point and a full week take the same path: the plot is shown and the chart is fixed at
    // 150 px high.
    for (const auto &c : cases) {
        TrendChart chart({ c.points });
        EXPECT_FALSE(test::shown(&chart, QStringLiteral("empty"))) << c.name;
        EXPECT_TRUE(test::shown(&chart, QStringLiteral("chart"))) << c.name;
        EXPECT_EQ(chart.minimumHeight(), 150);
        EXPECT_EQ(chart.maximumHeight(), 150);
        const QList<QAbstractSeries *> series = chart.chartView()->chart()->series();
        // The checks below, and drawnAt, rely on this order: area at index 0, line at 1 and dots
        // at 2.
        ASSERT_EQ(series.size(), 3) << c.name;
        auto *area = qobject_cast<QAreaSeries *>(series.at(0));
        auto *line = qobject_cast<QLineSeries *>(series.at(1));
        auto *dots = qobject_cast<QScatterSeries *>(series.at(2));
        ASSERT_TRUE(area && line && dots) << c.name;
        EXPECT_EQ(area->brush().color().rgb(), Palette::accent().rgb());
        // The area uses the accent colour's RGB at about 12% alpha, while the line and dots use
        // the accent colour unchanged.
        EXPECT_NEAR(area->brush().color().alphaF(), 0.12, 0.01);
        EXPECT_EQ(line->pen().color(), Palette::accent());
        EXPECT_EQ(dots->color(), Palette::accent());
        ASSERT_EQ(dots->count(), static_cast<int>(c.points.size()));
        for (int i = 0; i < dots->count(); ++i) {
            // The dots carry the stored instants on x and the raw values on y, with no scaling, so
            // the axes are laid out in those units.
            EXPECT_DOUBLE_EQ(dots->at(i).x(), c.points[i].date) << "dates as stored";
            EXPECT_DOUBLE_EQ(dots->at(i).y(), c.points[i].value) << "values unscaled";
            // The line passes through every stored point.
            EXPECT_TRUE(line->points().contains(dots->at(i))) << c.name << " point " << i;
        }
        // Every point on the area's lower edge sits at value 0, so the fill always rises from
        // zero.
        for (const QPointF &at : area->lowerSeries()->points())
            EXPECT_DOUBLE_EQ(at.y(), 0) << "area from a zero baseline";
        const auto valueAxes = chart.chartView()->chart()->axes(Qt::Vertical);
        ASSERT_EQ(valueAxes.size(), 1);
        EXPECT_EQ(valueAxes.front()->alignment(), Qt::AlignLeft);
        EXPECT_FALSE(valueAxes.front()->isTitleVisible());
    }
}

TEST(TrendChart, DateMarksFallEverySecondCalendarDayFromTheFirstDay)
{
    // Six noon points run from Mar 3 to Mar 8. Marks start at the first day's midnight and step
    // two calendar days, so Mar 9 becomes a fourth mark past the last point.
    const auto marks = TrendChart::dateMarks(daily({ 1, 2, 3, 4, 5, 6 }));
    ASSERT_EQ(marks.size(), 4u);
    const QStringList expected
        = { QStringLiteral("Mar 3"), QStringLiteral("Mar 5"), QStringLiteral("Mar 7"), QStringLiteral("Mar 9") };
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].label, expected[static_cast<int>(i)]);
        EXPECT_EQ(dateTimeFromInstant(marks[i].at).time(), QTime(0, 0));
    }
    // The first mark is exactly midnight of the first day, which is start() itself.
    EXPECT_DOUBLE_EQ(marks.front().at, start());

    // Across the start of daylight saving time (March 9) the marks stay on local midnights.
    const auto acrossDst = TrendChart::dateMarks(daily({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    // Ten noon points run past the Mar 9 clock change. A mark placed by adding elapsed time would
    // land at 01:00 after it, so every mark must still read 00:00 locally.
    for (const auto &mark : acrossDst)
        EXPECT_EQ(dateTimeFromInstant(mark.at).time(), QTime(0, 0)) << mark.label.toStdString();

    // Over two months the month is named where it changes, and every label stays distinct for the axis.
    std::vector<UsagePoint> longSpan;
    // Thirteen midnight points, five days apart, run from 40 days before start() to 20 days after:
    // Jan 22 to Mar 23, across three months.
    for (int day = -40; day <= 20; day += 5)
        longSpan.push_back(UsagePoint { start() + day * kDay, 1, UsageUnit::tokens, {}, {} });
    QSet<QString> labels;
    QStringList named;
    for (const auto &mark : TrendChart::dateMarks(longSpan)) {
        labels.insert(mark.label);
        // A label with a space, such as "Mar 3", names its month. With marks this dense the
        // expected set of such labels is empty.
        if (mark.label.contains(QLatin1Char(' ')))
            named.append(mark.label);
    }
    // Counting the labels in a set catches duplicates: the set has as many entries as there are
    // marks only if every label is distinct.
    EXPECT_EQ(labels.size(), static_cast<int>(TrendChart::dateMarks(longSpan).size()));
    EXPECT_EQ(named, QStringList()) << "dense marks name the month by number";
    // One format for every label, never a bare day number beside a dated one.
    const auto longMarks = TrendChart::dateMarks(longSpan);
    for (const auto &mark : longMarks) {
        // Each label must equal its own mark's date formatted as M/d in the default locale,
        // whatever month it falls in.
        EXPECT_EQ(mark.label, QLocale().toString(dateTimeFromInstant(mark.at).date(), QStringLiteral("M/d")))
            << mark.label.toStdString();
    }
    // Jan 22 is 40 days before Mar 3, so it is the first mark.
    EXPECT_EQ(longMarks.front().label, QStringLiteral("1/22"));

    TrendChart chart({ daily({ 1, 2, 3, 4, 5, 6 }) });
    const auto dateAxes = chart.chartView()->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(dateAxes.size(), 1);
    // The date axis must be a QCategoryAxis, because its labels are read back as category labels.
    auto *axis = qobject_cast<QCategoryAxis *>(dateAxes.front());
    ASSERT_NE(axis, nullptr);
    // The axis ends with the data (noon on March 8, and room for its dot), so the mark of March 9 is not drawn.
    EXPECT_EQ(axis->categoriesLabels(), expected.mid(0, 3));
    // The last point is at noon on Mar 8, five days after start(). The axis has to end a little
    // after it but before 15:00, leaving room for the dot without reaching the Mar 9 mark.
    EXPECT_GT(axis->max(), start() + 5 * kDay + 12 * 3600);
    EXPECT_LT(axis->max(), start() + 5 * kDay + 15 * 3600);
    // The date axis starts at the first mark, midnight of Mar 3, not at the first point at noon.
    EXPECT_DOUBLE_EQ(axis->min(), start());
    EXPECT_EQ(axis->alignment(), Qt::AlignBottom);
}

TEST(TrendChart, EvenASingleDayGetsMarksTwoDaysApart)
{
    // "Three days, the last past the second mark": noon on Mar 5 lies after the Mar 5 midnight
    // mark, so a Mar 7 mark follows it. With "three midnights" the last point sits exactly on the
    // Mar 5 mark, so no third mark is added.
    const struct {
        const char *name;
        std::vector<UsagePoint> points;
        QStringList labels;
    } cases[] = {
        { "one point", daily({ 42 }), { QStringLiteral("Mar 3"), QStringLiteral("Mar 5") } },
        { "two points on one day", { daily({ 1 }, 2).front(), daily({ 2 }, 20).front() },
            { QStringLiteral("Mar 3"), QStringLiteral("Mar 5") } },
        { "two days", daily({ 1, 2 }), { QStringLiteral("Mar 3"), QStringLiteral("Mar 5") } },
        { "three days, the last past the second mark", daily({ 1, 2, 3 }),
            { QStringLiteral("Mar 3"), QStringLiteral("Mar 5"), QStringLiteral("Mar 7") } },
        { "three midnights", daily({ 1, 2, 3 }, 0), { QStringLiteral("Mar 3"), QStringLiteral("Mar 5") } },
    };
    for (const auto &c : cases) {
        QStringList labels;
        const auto marks = TrendChart::dateMarks(c.points);
        for (size_t i = 0; i < marks.size(); ++i) {
            labels.append(marks[i].label);
            if (i > 0) {
                // Neighbouring marks must be exactly two calendar dates apart, counted with
                // daysTo, not as elapsed seconds.
                EXPECT_EQ(
                    dateTimeFromInstant(marks[i - 1].at).date().daysTo(dateTimeFromInstant(marks[i].at).date()), 2)
                    << c.name;
            }
        }
        EXPECT_EQ(labels, c.labels) << c.name;
        // A series within one stride still spans two marks; a longer one ends at its last point.
        const Instant latest = std::max_element(c.points.begin(), c.points.end(), [](const auto &a, const auto &b) {
            return a.date < b.date;
        })->date;
        // The axis end lies at or after both the latest point and the second mark, and less than
        // six hours after the later of the two. For one noon point on Mar 3 that is from Mar 5
        // 00:00 up to, but not including, 06:00.
        const Instant end = TrendChart::dateAxisEnd(c.points);
        EXPECT_GE(end, std::max(latest, marks[1].at)) << c.name;
        EXPECT_LT(end, std::max(latest, marks[1].at) + kDay / 4) << c.name;
    }
}

TEST(TrendChart, ValueLabelsAreGroupedNumbersWithTheDecimalsTheStepNeeds)
{
    const struct {
        double step;
        int decimals;
    } steps[] = {
        { 1000000, 0 },
        { 20, 0 },
        { 1, 0 },
        { 0.5, 1 },
        { 0.25, 2 },
        { 0.02, 2 },
        { 0, 0 },
        { -1, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1.0 / 3.0, 6 },
    };
    // A step needs as many decimals as it takes to write it out: 0.5 needs 1, and 0.25 and 0.02
    // need 2. Zero, negative and NaN steps give 0, and 1/3, which never ends, gives 6.
    for (const auto &c : steps)
        EXPECT_EQ(TrendChart::valueLabelDecimals(c.step), c.decimals) << c.step;

    // Tokens and dollars draw alike: the values unchanged, grouped, no unit and no exponent anywhere on the axis.
    const struct {
        const char *name;
        std::vector<UsagePoint> points;
        QStringList labels;
    } series[] = {
        { "millions of tokens", daily({ 250000, 1250000, 900000 }), { "0", "500,000", "1,000,000", "1,500,000" } },
        { "a few dollars", daily({ 0.4, 1.2, 0.9 }), { "0.0", "0.5", "1.0", "1.5" } },
    };
    // Millions of tokens step by 500,000 and get comma-grouped whole numbers. Dollars around 1
    // step by 0.5, so every label, including 0.0, shows one decimal.
    for (const auto &c : series) {
        TrendChart chart({ c.points });
        auto *axis = qobject_cast<QCategoryAxis *>(chart.chartView()->chart()->axes(Qt::Vertical).front());
        ASSERT_NE(axis, nullptr) << c.name;
        EXPECT_EQ(axis->categoriesLabels(), c.labels) << c.name;
        // The value axis starts at or below zero, so the area's zero baseline is inside the plot.
        EXPECT_LE(axis->min(), 0) << c.name << ": the area rises from zero";
        EXPECT_TRUE(axis->titleText().isEmpty()) << c.name;
        for (QAbstractAxis *any : chart.chartView()->chart()->axes())
            EXPECT_FALSE(any->isTitleVisible()) << c.name;
    }
}

// The value labels are drawn whole to the left of the plot, however wide the numbers grow.
TEST(TrendChart, TheWidestValueLabelHasRoomBesideThePlot)
{
    // A peak of 12,500,000 pushes the top label to at least ten digits plus grouping marks, the
    // widest case this test looks for.
    TrendChart chart({ daily({ 250000, 12500000, 900000 }) });
    test::render(&chart, 600);
    auto *axis = qobject_cast<QCategoryAxis *>(chart.chartView()->chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    const QFontMetrics metrics(axis->labelsFont());
    int widest = 0;
    for (const QString &label : axis->categoriesLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Subtracting 1 makes this an at-least check: the widest label must be no narrower than
    // "10,000,000" in the axis font.
    EXPECT_GT(widest, metrics.horizontalAdvance(QStringLiteral("10,000,000")) - 1);
    // The plot must begin at or to the right of the widest label's width, so no label is cut off
    // at the chart's left edge.
    EXPECT_GE(chart.chartView()->chart()->plotArea().left(), widest);
}

TEST(TrendChart, ValueLabelsKeepTheirGroupingInTheCLocale)
{
    // The environment is switched to the C locale for this scope only; the expected labels still
    // group thousands with commas.
    test::ScopedEnvironment env("America/New_York", "C");
    TrendChart chart({ daily({ 250000, 1250000, 900000 }) });
    auto *axis = qobject_cast<QCategoryAxis *>(chart.chartView()->chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categoriesLabels(), QStringList({ "0", "500,000", "1,000,000", "1,500,000" }));
}

// A low point followed by points close together near the top: a spline through them swings above the highest.
const std::initializer_list<double> kJumpThenPlateau { 1.5, 72, 73, 71.5, 72.5, 72, 30, 31 };

// The rows of accent-coloured line in each column of the image, from the top.
std::vector<std::pair<int, int>> lineRowsByColumn(const QImage &image)
{
    // Each entry holds the topmost and bottommost line rows of one column; -1, -1 means no line
    // pixel was found there.
    std::vector<std::pair<int, int>> rows(static_cast<size_t>(image.width()), { -1, -1 });
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // The line at full strength; the area's pale fill and the grey grid are far from it.
            if (pixel.red() < 90 && pixel.blue() > 200) {
                // The first line pixel found going down is recorded as the top. Every later one
                // overwrites the bottom, so the pair spans the line's whole thickness in that
                // column.
                if (rows[static_cast<size_t>(x)].first < 0)
                    rows[static_cast<size_t>(x)].first = y;
                rows[static_cast<size_t>(x)].second = y;
            }
        }
    }
    return rows;
}

// Where a point is drawn in the rendered chart.
QPointF drawnAt(const TrendChart &chart, const UsagePoint &point)
{
    // The point is mapped against the line series, index 1, into chart coordinates. It then goes
    // through the scene and the view into the TrendChart's own coordinates, the frame the rendered
    // image is compared in.
    QChart *drawn = chart.chartView()->chart();
    const QPointF inScene
        = drawn->mapToScene(drawn->mapToPosition(QPointF(point.date, point.value), drawn->series().at(1)));
    return QPointF(chart.chartView()->mapTo(&chart, chart.chartView()->mapFromScene(inScene)));
}

TEST(TrendChart, TheDrawnLineNeverLeavesTheRangeOfItsNeighbouringPoints)
{
    const std::vector<UsagePoint> points = daily(kJumpThenPlateau);
    TrendChart chart({ points });
    // The chart is 640 px wide at its fixed height, so hundreds of columns lie between the dots.
    chart.resize(640, TrendChart::kHeight);
    const QImage image = test::render(&chart);
    const auto place = [&](const UsagePoint &point) { return drawnAt(chart, point); };
    const auto rows = lineRowsByColumn(image);
    // Half the line's width and a pixel of smoothing around the band between two points; away from the dots.
    constexpr double kSlack = 2.5;
    constexpr int kDotClearance = 6;
    int columnsLookedAt = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF from = place(points[i]);
        const QPointF to = place(points[i + 1]);
        // Only the columns at least 6 px away from both dots are checked, so the dots' discs do
        // not count as line.
        for (int x = static_cast<int>(from.x()) + kDotClearance; x <= static_cast<int>(to.x()) - kDotClearance; ++x) {
            const auto [top, bottom] = rows[static_cast<size_t>(x)];
            if (top < 0)
                continue;
            ++columnsLookedAt;
            // Image y grows downward. The line's top row must not rise above the higher of the two
            // points, and its bottom row must not sink below the lower one, give or take the
            // slack.
            EXPECT_GE(top, std::min(from.y(), to.y()) - kSlack) << "column " << x << " after point " << i;
            EXPECT_LE(bottom, std::max(from.y(), to.y()) + kSlack) << "column " << x << " after point " << i;
        }
    }
    // Requiring more than 300 checked columns keeps the test from passing when almost no line is
    // found.
    EXPECT_GT(columnsLookedAt, 300) << "the line is drawn across the chart";
}

TEST(TrendChart, TheAreaFollowsTheLine)
{
    const std::vector<UsagePoint> points = daily(kJumpThenPlateau);
    TrendChart chart({ points });
    const QList<QAbstractSeries *> series = chart.chartView()->chart()->series();
    auto *area = qobject_cast<QAreaSeries *>(series.at(0));
    auto *line = qobject_cast<QXYSeries *>(series.at(1));
    ASSERT_TRUE(area && line);
    // The area's upper edge has exactly the line's points, so the fill follows the same curve the
    // line draws.
    EXPECT_EQ(area->upperSeries()->points(), line->points()) << "the fill's edge is the line's curve";
    // The line holds more points than the eight data values, so it is a sampled curve between
    // them, not straight segments.
    EXPECT_GT(line->count(), static_cast<int>(kJumpThenPlateau.size())) << "a curve, not straight segments";

    // Drawn: under the line's lowest row the fill starts at once, and above its top row there is none.
    chart.resize(640, TrendChart::kHeight);
    const QImage image = test::render(&chart);
    const auto rows = lineRowsByColumn(image);
    // Fill pixels are pale and tinted blue: red above 150 and blue at least 7 higher. This sets
    // them apart from the darker line.
    const auto isFill = [&](int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return pixel.blue() > pixel.red() + 6 && pixel.red() > 150;
    };
    // The dots cover the line at the points; the columns between them show line and fill alone.
    std::vector<double> dots;
    for (const UsagePoint &point : points)
        dots.push_back(drawnAt(chart, point).x());
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        const auto [top, bottom] = rows[static_cast<size_t>(x)];
        const bool nearADot = std::any_of(dots.begin(), dots.end(), [x](double at) { return std::abs(at - x) < 6; });
        // Columns are skipped where no line was found (top is -1), where the probe rows would fall
        // outside the image, or within 6 px of a dot.
        if (top < 4 || bottom + 3 >= image.height() || nearADot)
            continue;
        ++columns;
        // Three rows above the line's top there must be no fill, and two rows below its bottom
        // there must be fill. Together these show the area meets the line with no gap and no
        // overlap.
        EXPECT_FALSE(isFill(x, top - 3)) << "no fill above the line in column " << x;
        EXPECT_TRUE(isFill(x, bottom + 2)) << "fill right under the line in column " << x;
    }
    EXPECT_GT(columns, 300);
}

TEST(TrendChart, PointsThatCannotBeDrawnAreLeftOut)
{
    auto points = daily({ 1, 2, 3 });
    // The middle value is set to NaN, and a fourth point gets an infinite date. Of the four points
    // only the first and last noon points can be plotted.
    points[1].value = std::numeric_limits<double>::quiet_NaN();
    points.push_back(UsagePoint { std::numeric_limits<double>::infinity(), 4, UsageUnit::tokens, {}, {} });
    EXPECT_EQ(TrendChart::plottable(points).size(), 2u);
    TrendChart chart({ points });
    // Series index 2 holds the dots, and its count shows that unusable points never reach the
    // chart.
    EXPECT_EQ(qobject_cast<QXYSeries *>(chart.chartView()->chart()->series().at(2))->count(), 2);

    // A series whose only point has a NaN date has nothing to plot, so it shows the empty text
    // just as an empty series does.
    std::vector<UsagePoint> nothingUsable { UsagePoint {
        std::numeric_limits<double>::quiet_NaN(), 1, UsageUnit::tokens, {}, {} } };
    TrendChart empty({ nothingUsable });
    EXPECT_TRUE(test::shown(&empty, QStringLiteral("empty")));
}

TEST(SparklineChart, EmptyShowsNoHistoryInTheSameFixedFrame)
{
    SparklineChart chart({});
    EXPECT_FALSE(chart.showsChart());
    // The empty sparkline keeps the same 150 × 44 size as a drawn one, so swapping between them
    // does not move the layout.
    EXPECT_EQ(chart.size(), QSize(150, 44));
    EXPECT_EQ(chart.accessibleName(), QStringLiteral("No history")) << "the painted text is read as itself";
    EXPECT_EQ(SparklineChart::emptyText(), QStringLiteral("No history"));
    const QImage image = test::render(&chart);
    // Pixels that differ from the window background show the text was painted. The zero count of
    // accent-coloured pixels shows no curve was.
    EXPECT_GT(test::inkPixels(image, Palette::windowBackground()), 20) << "the text is drawn";
    EXPECT_EQ(test::pixelsNear(image, Palette::accent(), 30), 0);
}

TEST(SparklineChart, DrawsAFilledCurveWithoutAxes)
{
    const struct {
        const char *name;
        std::vector<UsagePoint> points;
    } cases[] = {
        { "rising", daily({ 1, 3, 2, 6, 8 }) },
        { "all zero", daily({ 0, 0, 0 }) },
        { "below zero", daily({ -2, 4, 1 }) },
    };
    // The rising series is checked apart from the loop for accent-coloured pixels. The loop only
    // needs some ink, because the all-zero and negative series may draw mostly at the baseline.
    SparklineChart rising({ daily({ 1, 3, 2, 6, 8 }) });
    EXPECT_GT(test::pixelsNear(test::render(&rising), Palette::accent(), 40), 20) << "an accent line";
    for (const auto &c : cases) {
        SparklineChart chart({ c.points });
        EXPECT_TRUE(chart.showsChart()) << c.name;
        EXPECT_EQ(chart.accessibleName(), QStringLiteral("Recent usage trend"));
        EXPECT_EQ(chart.size(), QSize(150, 44));
        const QImage image = test::render(&chart);
        EXPECT_GT(test::inkPixels(image, Palette::windowBackground()), 0) << c.name << ": something is drawn";
    }

    // One point spans nothing: the chart is there (no empty text) but has no mark to draw.
    SparklineChart single({ daily({ 5 }) });
    EXPECT_TRUE(single.showsChart());
    EXPECT_EQ(single.accessibleName(), QStringLiteral("Recent usage trend"));
    EXPECT_EQ(single.size(), QSize(150, 44));
    // With a single point there is no span to draw, so the image is all window background.
    EXPECT_EQ(test::inkPixels(test::render(&single), Palette::windowBackground()), 0);
}

TEST(SparklineChart, PlacesDatesAcrossAndValuesUpFromZero)
{
    const QRectF area(0, 0, 100, 50);
    // Three days of values 0, 5 and 10 are placed in 100 × 50. Dates spread from x 0 to 100, and
    // values rise from the bottom at 50 to the top at 0, so the middle point lands at (50, 25).
    const auto plot = SparklineChart::place(daily({ 0, 5, 10 }), area);
    ASSERT_EQ(plot.points.size(), 3u);
    EXPECT_EQ(plot.points[0], QPointF(0, 50));
    EXPECT_EQ(plot.points[1], QPointF(50, 25));
    EXPECT_EQ(plot.points[2], QPointF(100, 0));
    // Zero is the lowest value here, so the baseline is the bottom edge at y 50.
    EXPECT_DOUBLE_EQ(plot.baselineY, 50);

    const auto negative = SparklineChart::place(daily({ -10, 10 }), area);
    // The range -10 to 10 spans the 50 px height, so zero lies halfway, at y 25.
    EXPECT_DOUBLE_EQ(negative.baselineY, 25) << "zero sits halfway between -10 and 10";

    // The curve passes through every point; the area lies under the same curve.
    const QPainterPath line = SparklineChart::smoothLine(plot.points);
    EXPECT_EQ(line.pointAtPercent(0), plot.points.front());
    EXPECT_EQ(line.pointAtPercent(1), plot.points.back());
    const QPainterPath filled = SparklineChart::area(plot.points, plot.baselineY);
    // Below the middle point at (50, 25), the spot (50, 40) is under the curve and inside the
    // area. Near the top-left, (10, 5) is above the curve and outside it.
    EXPECT_TRUE(filled.contains(QPointF(50, 40)));
    EXPECT_FALSE(filled.contains(QPointF(10, 5)));
}

TEST(SparklineChart, TheCurveStaysBetweenNeighbouringPointsAndTheAreaMeetsIt)
{
    // The sample series rises steeply and then stays close together, the shape most likely to make
    // a smooth curve swing above its points.
    const auto plot = SparklineChart::place(daily(kJumpThenPlateau), QRectF(0, 0, 150, 44));
    const QPainterPath line = SparklineChart::smoothLine(plot.points);
    const QPainterPath filled = SparklineChart::area(plot.points, plot.baselineY);
    // The curve as Qt flattens it to draw it.
    const QPolygonF drawn = line.toSubpathPolygons().value(0);
    // The flattened curve must hold more points than the data, or there would be no curve between
    // the points to check.
    ASSERT_GT(drawn.size(), static_cast<qsizetype>(plot.points.size()));
    for (size_t i = 0; i + 1 < plot.points.size(); ++i) {
        const QPointF &from = plot.points[i];
        const QPointF &to = plot.points[i + 1];
        // Each spot of the curve between these two points, against their band.
        for (int step = 1; step < 40; ++step) {
            // Thirty-nine evenly spaced x positions strictly between each pair of points are
            // sampled.
            const qreal x = from.x() + (to.x() - from.x()) * step / 40;
            qreal y = -1;
            // The flattened segment that spans x is found, and y is interpolated linearly along
            // it. y stays -1 if no segment covers x; the assertion below catches that.
            for (qsizetype k = 1; k < drawn.size() && y < 0; ++k) {
                const QPointF &a = drawn[k - 1];
                const QPointF &b = drawn[k];
                if (a.x() <= x && x <= b.x() && b.x() > a.x())
                    y = a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
            }
            ASSERT_GE(y, 0) << "the curve reaches x " << x;
            // In both directions the tolerance is 1e-6, so the curve may only touch, never cross,
            // the band between the two neighbouring points.
            EXPECT_GE(y, std::min(from.y(), to.y()) - 1e-6) << "between points " << i << " and " << i + 1;
            EXPECT_LE(y, std::max(from.y(), to.y()) + 1e-6) << "between points " << i << " and " << i + 1;
            // Within the line's own width: where the curve is steep, two flattenings of it differ by a fraction of
            // a pixel across, which is more than that up and down.
            EXPECT_TRUE(filled.contains(QPointF(x, y + 1.5))) << "fill just under the line at x " << x;
            // Probing 1.5 px above and below the curve checks that the fill's edge sits on the
            // line, within the line's own width.
            EXPECT_FALSE(filled.contains(QPointF(x, y - 1.5))) << "no fill just over the line at x " << x;
        }
    }
}

} // namespace
} // namespace tallyvane
