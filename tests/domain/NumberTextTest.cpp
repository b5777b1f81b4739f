#include "domain/NumberText.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tallyvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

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
    EXPECT_EQ(NumberText::parseTyped(text), c.value);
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
        { "en_US", u"\t5", std::nullopt },
        { "en_US", u"\u00A05", std::nullopt },
        { "en_US", u"\uFF15", std::nullopt },
        { "en_US", u"abc", std::nullopt },
        { "en_US", u"5abc", std::nullopt },
        { "en_US", u"\u221E", kInf },
        { "en_US", u"inf", std::nullopt },
        { "en_US", u"1e400", kInf },
        { "en_US", u"1,00", std::nullopt },
        { "en_US", u"+7", 7.0 },
        { "en_US", u"+.5", 0.5 },
        { "en_US", u"+-7", std::nullopt },
        { "en_US", u"++7", std::nullopt },
        { "en_US", u"+", std::nullopt },
        { "en_US", u"5%", std::nullopt },
        // The locale's own digits and signs read, as do ASCII digits.
        { "ar_EG", u"\u0661\u066B\u0665", 1.5 },
        { "ar_EG", u"1\u066B5", 1.5 },
        { "fa_IR", u"\u06F2\u066B\u06F5", 2.5 },
        { "sv_SE", u"\u22122,5", -2.5 },
        { "sv_SE", u"-2,5", -2.5 },
        { "hi_IN", u"12,34,567.5", 1234567.5 },
        // A decimal comma the data shows is never read as grouping: one and a half, not fifteen hundred.
        { "cv_RU", u"1,500", 1.5 },
        { "cv_RU", u"0,125", 0.125 },
        // A mark the locale uses for nothing is refused, never taken as grouping.
        { "fr_FR", u"1.500", std::nullopt },
        { "fr_FR", u"1,5", 1.5 },
        { "fr_FR", u"1\u202F500,5", 1500.5 },
        { "de_CH", u"1,500", std::nullopt },
        { "de_CH", u"1.5", 1.5 },
        { "ar_EG", u"2,5", std::nullopt },
    };
    for (const TypedCase &c : cases) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, c.locale);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumberText::parseTyped(text), c.expected) << c.locale << " " << text.toStdString();
    }
}

TEST(NumberTextParseTyped, RefusesAnEmbeddedNul)
{
    const test::ScopedEnvironment environment(test::kDefaultTimeZone, "en_US");
    const char16_t text[] = { u'5', u'\0', u'1' };
    EXPECT_EQ(NumberText::parseTyped(QStringView(text, 3)), std::nullopt);
}

TEST(NumberTextParseTyped, ReadsNotANumberAsSuch)
{
    const test::ScopedEnvironment environment(test::kDefaultTimeZone, "en_US");
    const std::optional<double> value = NumberText::parseTyped(u"nan");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(std::isnan(*value));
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
        { "en_US", 1e16, u"10000000000000000.0" },
        { "en_US", 5e-05, u"0.00005" },
        { "sv_SE", 5e-05, u"0,00005" },
        { "sv_SE", -2.5, u"\u22122,5" },
        { "ar_EG", 1e16,
            u"\u0661\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660"
            u"\u066B\u0660" },
        { "fa_IR", 0.5, u"\u06F0\u066B\u06F5" },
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
