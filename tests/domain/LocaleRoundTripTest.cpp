// Every locale ICU knows: what the app shows and what it writes into a field read back as the same number.
#include "domain/DisplayFormatters.h"
#include "domain/NumberText.h"

#include "support/TestEnvironment.h"

#include <unicode/locid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

std::vector<std::string> icuLocales()
{
    int32_t count = 0;
    const icu::Locale *locales = icu::Locale::getAvailableLocales(count);
    std::vector<std::string> names;
    for (int32_t index = 0; index < count; ++index)
        names.emplace_back(locales[index].getName());
    return names;
}

// The number part of a metric text, without its unit.
QString shownNumber(double amount, UsageUnit unit)
{
    const QString text = DisplayFormatters::metric(amount, unit);
    const QString suffix = QLatin1Char(' ') + title(unit);
    return text.endsWith(suffix) ? text.chopped(suffix.size()) : text;
}

TEST(LocaleRoundTrip, CoversManyLocales)
{
    // Guards the tables below against an ICU without its locale data.
    EXPECT_GT(icuLocales().size(), 100u);
}

TEST(LocaleRoundTrip, AShownNumberTypedBackReadsAsTheSameNumberInEveryIcuLocale)
{
    // Each is shown exactly (at most two fraction digits for money, one otherwise), so reading back must give it.
    struct Shown {
        double amount;
        UsageUnit unit;
    };
    const std::vector<Shown> shown {
        { 1.5, UsageUnit::dollars },
        { 0.5, UsageUnit::dollars },
        { 0.12, UsageUnit::dollars },
        { 1234.5, UsageUnit::dollars },
        { 1000000.25, UsageUnit::dollars },
        { 12.0, UsageUnit::dollars },
        { 68240.5, UsageUnit::tokens },
        { 1.5, UsageUnit::tokens },
        { 1500.0, UsageUnit::tokens },
        { 1234567.0, UsageUnit::tokens },
        { 999.5, UsageUnit::requests },
    };
    for (const std::string &locale : icuLocales()) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale.c_str());
        for (const Shown &value : shown) {
            const QString text = shownNumber(value.amount, value.unit);
            const std::optional<double> read = NumberText::parseTyped(text);
            EXPECT_EQ(read, value.amount) << locale << " shows " << value.amount << " as " << text.toStdString();
        }
    }
}

TEST(LocaleRoundTrip, NoLocaleReadsAShownDecimalAsAThousandfoldValue)
{
    // Shown with a decimal mark, typed back with grouping read into it, these would read a thousand times too large.
    for (const std::string &locale : icuLocales()) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale.c_str());
        for (const double amount : { 1.5, 0.125, 1.25 }) {
            const QString text = shownNumber(amount, UsageUnit::dollars);
            const std::optional<double> read = NumberText::parseTyped(text);
            EXPECT_TRUE(read.has_value()) << locale << " does not read " << text.toStdString();
            EXPECT_LT(read.value_or(0.0), 10.0)
                << locale << " reads " << text.toStdString() << " as " << read.value_or(0.0);
        }
        // A field's own text for a value with three fraction digits: the shape a grouping separator would misread.
        const QString field = NumberText::formatTyped(0.125);
        EXPECT_EQ(NumberText::parseTyped(field), 0.125) << locale << " " << field.toStdString();
    }
}

TEST(LocaleRoundTrip, NoLocaleReadsAnotherLocalesDecimalOrGroupingMark)
{
    // What ICU takes between digits for a decimal or grouping mark under one locale or another, white space and
    // apostrophes aside: its commas and periods, and the Arabic marks.
    const char16_t marks[] = { u',', u'\u066B', u'\u2E41', u'\uFE10', u'\uFE50', u'\uFF0C', u'.', u'\u2024', u'\uFE52',
        u'\uFF0E', u'\uFF61', u'\u066C' };
    for (const std::string &locale : icuLocales()) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale.c_str());
        // The locale's own marks, as it writes them.
        const QString fraction = NumberText::formatTyped(1.5);
        const QString grouped = DisplayFormatters::number(1500000.0, 0);
        for (const char16_t c : marks) {
            const QChar mark(c);
            const bool ownDecimal = fraction.contains(mark);
            const bool ownGrouping = grouped.contains(mark);
            const std::optional<double> asDecimal
                = NumberText::parseTyped(QString(QStringLiteral("1") + mark + QStringLiteral("5")));
            const std::optional<double> asGrouping
                = NumberText::parseTyped(QString(QStringLiteral("1") + mark + QStringLiteral("500")));
            const std::string name = locale + " U+" + QString::number(c, 16).toStdString();
            EXPECT_EQ(asDecimal, ownDecimal ? std::optional(1.5) : std::nullopt) << name;
            if (ownDecimal) {
                EXPECT_EQ(asGrouping, 1.5) << name;
            } else if (!ownGrouping) {
                EXPECT_EQ(asGrouping, std::nullopt) << name;
            }
        }
    }
}

TEST(LocaleRoundTrip, AFieldsTextReadsBackAsItsValueInEveryIcuLocale)
{
    const std::vector<double> values { 0.0, 60.0, 1500.0, 0.5, 42.25, 0.1, -2.5, 0.30000000000000004, 5e-05, 1e-06,
        1e16, 1.5e300, 123456789.125, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max() };
    for (const std::string &locale : icuLocales()) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale.c_str());
        for (const double value : values) {
            const QString text = NumberText::formatTyped(value);
            // Plain positional notation: no exponent, whatever sign the locale gives one.
            EXPECT_FALSE(text.contains(u'E') || text.contains(u'e') || text.contains(QChar(0x00D7)))
                << locale << " writes " << value << " as " << text.toStdString();
            EXPECT_EQ(NumberText::parseTyped(text), value)
                << locale << " writes " << value << " as " << text.toStdString();
        }
    }
}

} // namespace
} // namespace tallyvane
