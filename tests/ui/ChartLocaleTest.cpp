// The trend chart's axes under a desktop with English messages and German formats: they read as the cards do.
#include "domain/DisplayFormatters.h"
#include "domain/NumberText.h"
#include "support/MixedDesktopLocale.h"
#include "support/TestEnvironment.h"
#include "ui/components/TrendChart.h"
#include "ui/editor/AdvancedDetailsSection.h"
#include "ui/editor/ManualHorizonFields.h"
#include "ui/onboarding/ManualEntryPair.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

class ChartUnderMixedFormats : public test::MixedDesktopLocale { };

QStringList valueLabels(const TrendChart &chart)
{
    const QList<QAbstractAxis *> axes = chart.chartView()->chart()->axes(Qt::Vertical);
    if (axes.size() != 1 || !qobject_cast<QCategoryAxis *>(axes.front()))
        return {};
    return static_cast<QCategoryAxis *>(axes.front())->categoriesLabels();
}

TEST_F(ChartUnderMixedFormats, ValueLabelsAreGroupedAsTheCardsGroup)
{
    TrendChart chart({ daily({ 25000, 68240.5, 40000 }) });
    EXPECT_EQ(valueLabels(chart),
        QStringList({ QStringLiteral("0"), QStringLiteral("20.000"), QStringLiteral("40.000"), QStringLiteral("60.000"),
            QStringLiteral("80.000") }));
    EXPECT_EQ(DisplayFormatters::metric(68240.5, UsageUnit::tokens), QStringLiteral("68.240,5 tokens"));
}

TEST_F(ChartUnderMixedFormats, DateLabelsNameTheMonthInTheFormatLocale)
{
    const std::vector<TrendChart::DateMark> marks = TrendChart::dateMarks(daily({ 1, 2, 3, 4, 5 }));
    ASSERT_FALSE(marks.empty());
    // March 3rd in German, not the messages language's "Mar 3".
    EXPECT_EQ(marks.front().label, QStringLiteral("3. M\u00E4rz"));
}

// The date pickers of the editor and the wizard name months and weekdays in their calendars as the format locale does.
TEST_F(ChartUnderMixedFormats, DatePickersFollowTheFormatLocale)
{
    const ManualHorizonFields reset(QStringLiteral("Short term"), QStringLiteral("shortTerm"), {});
    const AdvancedDetailsSection details([](const EditorFormChange &) {});
    const ManualEntryPair pair({}, {});
    const QDateTimeEdit *renewal = details.findChild<QDateEdit *>(QStringLiteral("renewalPicker"));
    ASSERT_NE(renewal, nullptr);
    const std::vector<const QDateTimeEdit *> pickers { reset.resetPicker(), renewal, pair.resetDatePicker() };
    for (const QDateTimeEdit *picker : pickers) {
        EXPECT_EQ(picker->locale().language(), QLocale::German) << picker->objectName().toStdString();
    }
}

// Each value label typed back reads as the tick it marks, in locales whose number data Qt and ICU disagree on too:
// under cv_RU, ICU's decimal mark is Qt's grouping mark.
TEST(TrendChartValueLabels, ReadBackAsTheirTicksInEveryLocale)
{
    for (const char *locale : { "en_US", "de_DE", "cv_RU", "fr_CH", "ar_EG", "hi_IN" }) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale);
        for (const std::initializer_list<double> &values :
            { std::initializer_list<double> { 0.2, 1.4, 0.9 }, std::initializer_list<double> { 25000, 1250000 } }) {
            TrendChart chart({ daily(values) });
            auto *axis = static_cast<QCategoryAxis *>(chart.chartView()->chart()->axes(Qt::Vertical).front());
            const QStringList labels = axis->categoriesLabels();
            ASSERT_GE(labels.size(), 2) << locale;
            for (const QString &label : labels) {
                const std::optional<double> read = NumberText::parseTyped(label);
                ASSERT_TRUE(read) << locale << " " << label.toStdString();
                EXPECT_NEAR(*read, axis->endValue(label), 1e-9 * std::max(1.0, std::abs(*read)))
                    << locale << " " << label.toStdString();
            }
        }
    }
}

} // namespace
} // namespace tallyvane
