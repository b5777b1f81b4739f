/*
 * Pins three NumberText functions: format writes the shortest text that reads back, formatTyped
 * writes a field's text in the current locale, and parseTyped reads typed text under the current
 * locale or returns nullopt. Most cases set a locale through ScopedEnvironment before calling,
 * because the marks, digits and signs accepted or written change with it. Parsing is strict: the
 * whole text must be one number, and grouping must fall where the locale groups. A mark between
 * digits reads as decimal or grouping only when it is the locale's own, white space or an
 * apostrophe.
 */
#include "domain/NumberText.h"

#include "support/TestEnvironment.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tallyvane {
namespace {

// The expected reading both of text that overflows a double, such as 1e400, and of the one
// infinity case.
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    const char *expected;
};

class NumberTextFormat : public ::testing::TestWithParam<FormatCase> { };

// The text must match exactly and also parse back to the same double. format may therefore drop
// digits only where the value survives, as 0.30000000000000004 shows.
TEST_P(NumberTextFormat, WritesTheShortestTextThatReadsBack)
{
    const FormatCase &c = GetParam();
    const QString text = NumberText::format(c.value);
    EXPECT_EQ(text.toStdString(), c.expected);
    EXPECT_EQ(NumberText::parseTyped(text), c.value);
}

// Positional notation holds from 0.0001 up to 1e15, and whole numbers keep ".0". At 1e16 and at
// 1e-05 the text switches to an exponent with a sign and at least two digits.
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

// The same text reads differently by locale: de_DE takes 1.000 as a thousand but refuses 1.5,
// while en_US reads 1.5 and refuses 1,5.
TEST(NumberTextParseTyped, ReadsTheNumberAsTypedInTheUsersLocaleOrNotAtAll)
{
    // Beyond marks, the rows fix the grammar. Text may not have white space before or after the
    // number, or words after it. Only one leading sign is allowed, and it may be plus. An exponent
    // is read, while inf, a percent sign and digit groups of the wrong size are refused.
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
        // Marks ICU reads as another decimal or grouping mark are refused where the locale does not use them: the
        // Persian keypad's decimal key is no English grouping.
        { "en_US", u"1\u066B500", std::nullopt },
        { "en_US", u"0\u066B125", std::nullopt },
        { "en_US", u"1\u066C500", std::nullopt },
        { "en_US", u"1\uFF0C500", std::nullopt },
        { "en_US", u"1\uFE50500", std::nullopt },
        { "en_US", u"1\u2E41500", std::nullopt },
        { "en_US", u"1\uFE10500", std::nullopt },
        { "en_US", u"1\uFF0E5", std::nullopt },
        { "en_US", u"1\u20245", std::nullopt },
        { "en_US", u"1\uFE525", std::nullopt },
        { "en_US", u"1\uFF615", std::nullopt },
        { "fr_FR", u"1\uFF0E500", std::nullopt },
        { "fr_FR", u"1\u2024500", std::nullopt },
        { "fr_FR", u"1\uFE52500", std::nullopt },
        { "fr_FR", u"1\u066B5", std::nullopt },
        { "de_DE", u"1\uFF0C5", std::nullopt },
        { "de_DE", u"1\u066B5", std::nullopt },
        // The locale's own marks still read.
        { "ar_EG", u"1\u066C500\u066B5", 1500.5 },
        { "fa_IR", u"\u06F1\u066C\u06F5\u06F0\u06F0", 1500.0 },
        { "ff_Adlm_GN", u"1\u2E41500", 1500.0 },
        // White space and apostrophes are read as grouping everywhere, as they always were: no locale writes a
        // decimal mark with either, so the value cannot change. A French space typed as an ordinary or no-break one
        // reads as the locale's narrow one.
        { "fr_FR", u"1 500", 1500.0 },
        { "fr_FR", u"1\u00A0500,5", 1500.5 },
        { "fr_FR", u"1 5", std::nullopt },
        { "de_CH", u"1'500", 1500.0 },
        { "de_CH", u"1\u2019500.5", 1500.5 },
        { "en_US", u"1 500", 1500.0 },
        { "en_US", u"1'500", 1500.0 },
    };
    // Each row gets its own environment, so each parse sees only that row's locale.
    for (const TypedCase &c : cases) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, c.locale);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumberText::parseTyped(text), c.expected) << c.locale << " " << text.toStdString();
    }
}

// Negative zero is zero: never shown as "-0 tokens".
TEST(NumberTextParseTyped, NegativeZeroReadsAsZero)
{
    // Zero written with a minus sign in several forms: plain, fractional, with an exponent, with
    // extra zeros, and in the sv_SE and ar_EG sign forms.
    const std::vector<std::pair<const char *, const char16_t *>> cases {
        { "en_US", u"-0" },
        { "en_US", u"-0.0" },
        { "en_US", u"-0e5" },
        { "en_US", u"-000" },
        { "de_DE", u"-0,0" },
        { "sv_SE", u"\u22120" },
        { "ar_EG", u"\u061C-\u0660" },
    };
    for (const auto &[locale, typed] : cases) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale);
        const QString text = QString::fromUtf16(typed);
        const std::optional<double> value = NumberText::parseTyped(text);
        // -0.0 == 0.0 holds, so this check alone would pass a negative zero. The signbit check
        // below is what rejects it.
        ASSERT_EQ(value, 0.0) << locale << " " << text.toStdString();
        EXPECT_FALSE(std::signbit(*value)) << locale << " " << text.toStdString();
    }
}

// Every code point that could stand between digits, under locales of each kind of mark: a mark reads as a decimal
// mark only when it is the locale's own, and as grouping only when it is the locale's own grouping mark, white space
// or an apostrophe; any other is refused, whatever ICU would make of it.
TEST(NumberTextParseTyped, NoMarkButTheLocalesOwnReadsAsADecimalMarkOrAsGrouping)
{
    // Code points counted as apostrophes; any of them may read as grouping under any locale.
    const auto isApostrophe = [](char16_t c) {
        for (const char16_t apostrophe :
            { u'\'', u'\u02BC', u'\u055A', u'\u1FBD', u'\u1FBF', u'\u2018', u'\u2019', u'\uFF07' }) {
            if (c == apostrophe)
                return true;
        }
        return false;
    };
    for (const char *locale :
        { "en_US", "de_DE", "fr_FR", "de_CH", "es_ES", "ar_EG", "ar_DZ", "fa_IR", "hi_IN", "ja_JP", "ff_Adlm_GN" }) {
        const test::ScopedEnvironment environment(test::kDefaultTimeZone, locale);
        UErrorCode status = U_ZERO_ERROR;
        // ICU's symbols for the locale decide which code point is its own decimal mark and which
        // its grouping mark.
        const icu::DecimalFormatSymbols symbols { icu::Locale(locale), status };
        const icu::UnicodeString &decimal = symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
        const icu::UnicodeString &grouping
            = symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
        int marks = 0;
        // A char16_t cannot exceed 0xFFFF, so the bound is strict to let the loop end, and 0xFFFF
        // itself is never tried.
        for (char16_t c = 0x20; c < 0xFFFF; ++c) {
            const QChar mark(c);
            const QChar::Category category = mark.category();
            // The range tests rely on the order of QChar::Category's enumerators. Only
            // punctuation, symbols, space-type separators, modifier letters and format characters
            // are tried.
            const bool separatorLike = (category >= QChar::Punctuation_Connector && category <= QChar::Symbol_Other)
                || (category >= QChar::Separator_Space && category <= QChar::Separator_Paragraph)
                || category == QChar::Letter_Modifier || category == QChar::Other_Format;
            if (!separatorLike)
                continue;
            const bool ownDecimal = decimal == icu::UnicodeString(c);
            // A mark may read as grouping only when it is the locale's grouping symbol, any space
            // separator or an apostrophe.
            const bool grouped
                = grouping == icu::UnicodeString(c) || category == QChar::Separator_Space || isApostrophe(c);
            const std::optional<double> fraction
                = NumberText::parseTyped(QString(QStringLiteral("1") + mark + QStringLiteral("5")));
            const std::optional<double> thousands
                = NumberText::parseTyped(QString(QStringLiteral("1") + mark + QStringLiteral("500")));
            // With the locale's own decimal mark, "1" mark "500" is one and a half, not fifteen
            // hundred.
            if (ownDecimal) {
                EXPECT_EQ(fraction, 1.5) << locale << " U+" << std::hex << int(c);
                EXPECT_EQ(thousands, 1.5) << locale << " U+" << std::hex << int(c);
                ++marks;
                continue;
            }
            // No other mark may form a fraction. Such a mark may form 1500 only as allowed
            // grouping, and refusing the text is always accepted.
            EXPECT_EQ(fraction, std::nullopt) << locale << " U+" << std::hex << int(c);
            if (thousands) {
                EXPECT_TRUE(grouped && *thousands == 1500.0)
                    << locale << " reads U+" << std::hex << int(c) << " as grouping: " << *thousands;
                ++marks;
            }
        }
        // The decimal mark, and grouping marks of white space and apostrophes at least.
        EXPECT_GT(marks, 5) << locale;
    }
}

// The explicit length of three keeps the NUL inside the text rather than letting it end the text.
TEST(NumberTextParseTyped, RefusesAnEmbeddedNul)
{
    const test::ScopedEnvironment environment(test::kDefaultTimeZone, "en_US");
    const char16_t text[] = { u'5', u'\0', u'1' };
    EXPECT_EQ(NumberText::parseTyped(QStringView(text, 3)), std::nullopt);
}

// "nan" reads as NaN even though "inf" is refused. isnan is needed because NaN never compares
// equal, not even to itself.
TEST(NumberTextParseTyped, ReadsNotANumberAsSuch)
{
    const test::ScopedEnvironment environment(test::kDefaultTimeZone, "en_US");
    const std::optional<double> value = NumberText::parseTyped(u"nan");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(std::isnan(*value));
}

// formatTyped writes the locale's decimal mark, digits and minus sign, with no grouping in these
// rows and no exponent. Unlike format, it writes 1e16 in full and 5e-05 as 0.00005.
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
