#include "domain/NumberText.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tallyvane {
namespace {

struct ParseCase {
    const char16_t *text;
    std::optional<double> expected;
};

class NumberTextParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(NumberTextParse, ReadsTheWholeTextTheCWay)
{
    const ParseCase &c = GetParam();
    const std::optional<double> value = NumberText::parse(QStringView(c.text));
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << QString::fromUtf16(c.text).toStdString();
    if (c.expected) {
        EXPECT_EQ(*value, *c.expected) << QString::fromUtf16(c.text).toStdString();
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Texts, NumberTextParse,
    ::testing::Values(ParseCase { u"1e3", 1000.0 }, ParseCase { u"42.5", 42.5 }, ParseCase { u"+7", 7.0 },
        ParseCase { u"7.0", 7.0 }, ParseCase { u"-0.25", -0.25 }, ParseCase { u".5", 0.5 }, ParseCase { u"0x10", 16.0 },
        ParseCase { u"inf", kInf }, ParseCase { u"-Infinity", -kInf }, ParseCase { u"1e400", kInf },
        ParseCase { u" 5", std::nullopt }, ParseCase { u"5 ", std::nullopt }, ParseCase { u"\t5", std::nullopt },
        ParseCase { u"1,5", std::nullopt }, ParseCase { u"", std::nullopt }, ParseCase { u"abc", std::nullopt },
        ParseCase { u"5abc", std::nullopt }, ParseCase { u"\u00A05", std::nullopt },
        ParseCase { u"\uFF15", std::nullopt }));

TEST(NumberTextParse, RefusesAnEmbeddedNul)
{
    const char16_t text[] = { u'5', u'\0', u'1' };
    EXPECT_EQ(NumberText::parse(QStringView(text, 3)), std::nullopt);
}

TEST(NumberTextParse, ReadsNotANumberAsSuch)
{
    const std::optional<double> value = NumberText::parse(u"nan");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(std::isnan(*value));
}

TEST(NumberTextParse, IgnoresTheProcessLocale)
{
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, when the machine has one; the rule must not notice either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(NumberText::parse(u"1.5"), 1.5);
    EXPECT_EQ(NumberText::parse(u"1,5"), std::nullopt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

struct FormatCase {
    double value;
    const char *expected;
};

class NumberTextFormat : public ::testing::TestWithParam<FormatCase> { };

TEST_P(NumberTextFormat, WritesTheShortestTextThatReadsBack)
{
    const FormatCase &c = GetParam();
    const QString text = NumberText::format(c.value);
    EXPECT_EQ(text.toStdString(), c.expected);
    EXPECT_EQ(NumberText::parse(text), c.value);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberTextFormat,
    ::testing::Values(FormatCase { 60.0, "60.0" }, FormatCase { 1500.0, "1500.0" }, FormatCase { 0.5, "0.5" },
        FormatCase { 42.25, "42.25" }, FormatCase { 0.1, "0.1" }, FormatCase { 0.0, "0.0" },
        FormatCase { -3.0, "-3.0" }, FormatCase { 100000.0, "100000.0" }, FormatCase { 1e15, "1000000000000000.0" },
        FormatCase { 1e16, "1e+16" }, FormatCase { 1.5e300, "1.5e+300" }, FormatCase { 0.0001, "0.0001" },
        FormatCase { 0.00001, "1e-05" }, FormatCase { 0.000001, "1e-06" },
        FormatCase { 0.30000000000000004, "0.30000000000000004" }));

struct TypedCase {
    const char *locale;
    const char16_t *text;
    std::optional<double> expected;
};

TEST(NumberTextParseTyped, ReadsTheNumberAsTypedInTheUsersLocaleOrNotAtAll)
{
    const std::vector<TypedCase> cases {
        { "de_DE", u"1.000", 1000.0 },
        { "de_DE", u"1.000,5", 1000.5 },
        { "de_DE", u"1,5", 1.5 },
        { "de_DE", u"12", 12.0 },
        { "de_DE", u"-0,25", -0.25 },
        { "de_DE", u"1.5", std::nullopt },
        { "de_DE", u"1.00", std::nullopt },
        { "de_DE", u"1,000.5", std::nullopt },
        { "en_US", u"1,000", 1000.0 },
        { "en_US", u"1,000.5", 1000.5 },
        { "en_US", u"1.5", 1.5 },
        { "en_US", u"1e3", 1000.0 },
        { "en_US", u"1,5", std::nullopt },
        { "en_US", u" 5", std::nullopt },
        { "en_US", u"5 ", std::nullopt },
        { "en_US", u"5 tokens", std::nullopt },
        { "en_US", u"", std::nullopt },
    };
    for (const TypedCase &c : cases) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, c.locale);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumberText::parseTyped(text), c.expected) << c.locale << " " << text.toStdString();
    }
}

TEST(NumberTextParseTyped, AFieldsTextReadsBackAsTheSameValue)
{
    struct FormatTypedCase {
        const char *locale;
        double value;
        const char16_t *expected;
    };
    const std::vector<FormatTypedCase> cases {
        { "de_DE", 1000.0, u"1000,0" },
        { "de_DE", 0.25, u"0,25" },
        { "de_DE", -2.5, u"-2,5" },
        { "en_US", 1000.0, u"1000.0" },
        { "en_US", 1e16, u"1e+16" },
    };
    for (const FormatTypedCase &c : cases) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, c.locale);
        const QString text = NumberText::formatTyped(c.value);
        EXPECT_EQ(text, QString::fromUtf16(c.expected)) << c.locale;
        EXPECT_EQ(NumberText::parseTyped(text), c.value) << c.locale << " " << text.toStdString();
    }
}

} // namespace
} // namespace tallyvane
