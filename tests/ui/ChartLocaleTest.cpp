// The trend chart's axes under a desktop with English messages and German formats: they read as the cards do.
#include "domain/DisplayFormatters.h"
#include "domain/FormatLocale.h"
#include "support/TestEnvironment.h"
#include "ui/components/TrendChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

constexpr double kDay = 86400;

std::vector<UsagePoint> daily(std::initializer_list<double> values)
{
    const Instant start = instantFromDateTime(QDateTime(QDate(2025, 3, 3), QTime(12, 0)));
    std::vector<UsagePoint> points;
    int day = 0;
    for (double value : values)
        points.push_back(UsagePoint { start + day++ * kDay, value, UsageUnit::tokens, {}, {} });
    return points;
}

class ChartUnderMixedFormats : public ::testing::Test {
protected:
    void SetUp() override { FormatLocale::useEnvironment(); }

    test::ScopedEnvironment m_restore { test::kDefaultTimeZone, test::kDefaultLocale };
    test::ScopedVariable m_all { "LC_ALL", std::nullopt };
    test::ScopedVariable m_lang { "LANG", QByteArray("en_US.UTF-8") };
    test::ScopedVariable m_numeric { "LC_NUMERIC", QByteArray("de_DE.UTF-8") };
    test::ScopedVariable m_time { "LC_TIME", QByteArray("de_DE.UTF-8") };
};

TEST_F(ChartUnderMixedFormats, ValueLabelsAreGroupedAsTheCardsGroup)
{
    TrendChart chart({ daily({ 25000, 68240.5, 40000 }) });
    const QLocale labels = chart.chartView()->chart()->locale();
    EXPECT_TRUE(chart.chartView()->chart()->localizeNumbers());
    EXPECT_EQ(labels.toString(68240.5, 'f', 1), QStringLiteral("68.240,5"));
    EXPECT_EQ(labels.toString(68240.5, 'f', 1) + QStringLiteral(" tokens"),
        DisplayFormatters::metric(68240.5, UsageUnit::tokens));
    EXPECT_EQ(labels.toString(1250000.0, 'f', 0), QStringLiteral("1.250.000"));
}

TEST_F(ChartUnderMixedFormats, DateLabelsNameTheMonthInTheFormatLocale)
{
    const std::vector<TrendChart::DateMark> marks = TrendChart::dateMarks(daily({ 1, 2, 3, 4, 5 }));
    ASSERT_FALSE(marks.empty());
    // March 3rd: the German abbreviation, not the messages language's "Mar".
    EXPECT_EQ(marks.front().label, QLocale(QLocale::German, QLocale::Germany).toString(QDate(2025, 3, 3), u"MMM d"));
    EXPECT_FALSE(marks.front().label.startsWith(u"Mar ")) << marks.front().label.toStdString();
}

} // namespace
} // namespace tallyvane
