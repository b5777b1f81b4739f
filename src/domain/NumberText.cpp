#include "domain/NumberText.h"

#include "domain/DisplayFormatters.h"
#include "domain/IcuText.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace tallyvane {

namespace {

// The parser and the field writer for the number locale, kept per thread like DisplayFormatters' formatters and
// remade when that locale changes.
struct TypedNumbers {
    std::unique_ptr<icu::NumberFormat> parser;
    std::unique_ptr<icu::DecimalFormatSymbols> symbols;
    std::unique_ptr<icu::number::LocalizedNumberFormatter> writer;
};

TypedNumbers makeTypedNumbers(const std::string &locales)
{
    TypedNumbers numbers;
    const icu::Locale locale(locales.c_str());
    UErrorCode status = U_ZERO_ERROR;
    numbers.parser.reset(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status))
        numbers.parser.reset();
    if (numbers.parser)
        numbers.parser->setLenient(false);
    status = U_ZERO_ERROR;
    numbers.symbols = std::make_unique<icu::DecimalFormatSymbols>(locale, status);
    if (U_FAILURE(status))
        numbers.symbols.reset();
    numbers.writer = std::make_unique<icu::number::LocalizedNumberFormatter>(
        icu::number::NumberFormatter::withLocale(locale)
            .grouping(UNUM_GROUPING_OFF)
            .precision(icu::number::Precision::minFraction(1)));
    return numbers;
}

TypedNumbers &typedNumbers()
{
    thread_local std::string madeFor;
    thread_local TypedNumbers numbers;
    const std::string locales = DisplayFormatters::numberLocaleName().toStdString();
    if (madeFor != locales || !numbers.parser || !numbers.symbols || !numbers.writer) {
        numbers = makeTypedNumbers(locales);
        madeFor = locales;
    }
    return numbers;
}

// ASCII digits and the locale's own; ICU would also read any other script's digits, which the user never sees here.
bool digitsKnown(QStringView text, const icu::DecimalFormatSymbols &symbols)
{
    const icu::UnicodeString &zero = symbols.getConstDigitSymbol(0);
    const char32_t localZero = zero.length() > 0 ? static_cast<char32_t>(zero.char32At(0)) : U'0';
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isDigit(c) || (c >= U'0' && c <= U'9'))
            continue;
        if (c < localZero || c > localZero + 9)
            return false;
    }
    return true;
}

// Every mark ICU 72's strict parser takes between digits for a decimal or a grouping mark, under one locale or
// another, that some locale writes as its decimal mark or that looks like one: its sets of commas and of periods
// (the Arabic decimal mark among the commas), and the Arabic thousands mark, which is told from the Arabic decimal
// mark by little more than its height. ICU reads any of them as the locale's own decimal or grouping mark, so a
// typed "1٫500" (U+066B, meant as one and a half) would be fifteen hundred in English, and a French "1.500" fifteen
// hundred where the typist may have meant one and a half. Found by trying every code point between digits under
// every locale ICU has. ICU also reads white space and apostrophes as grouping everywhere; no locale writes its
// decimal mark with either, so "1 500" and "1'500" are still fifteen hundred, as they always were.
constexpr char16_t kSeparatorMarks[] = {
    u',',
    u'\u066B', // Arabic decimal separator
    u'\u2E41', // reversed comma
    u'\uFE10', // presentation form for vertical comma
    u'\uFE50', // small comma
    u'\uFF0C', // fullwidth comma
    u'.',
    u'\u2024', // one dot leader
    u'\uFE52', // small full stop
    u'\uFF0E', // fullwidth full stop
    u'\uFF61', // halfwidth ideographic full stop
    u'\u066C', // Arabic thousands separator
};

// A mark of those the locale does not use as its own decimal or grouping mark is refused rather than guessed at.
bool marksKnown(QStringView text, const icu::DecimalFormatSymbols &symbols)
{
    const QString decimal = fromIcuText(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    const QString grouping = fromIcuText(symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    for (const char16_t mark : kSeparatorMarks) {
        const QChar character(mark);
        if (text.contains(character) && decimal != character && grouping != character)
            return false;
    }
    return true;
}

std::optional<double> parseWith(QStringView text, const TypedNumbers &numbers)
{
    // ICU's strict parser would still end at trailing white space without complaint.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    if (!numbers.parser || !numbers.symbols || !digitsKnown(text, *numbers.symbols)
        || !marksKnown(text, *numbers.symbols))
        return std::nullopt;
    icu::UnicodeString typed = toIcuText(text);
    // The strict parser takes a plus sign only where the locale's pattern shows one, which none does; a typed plus
    // still just means the number that follows.
    const icu::UnicodeString &plus = numbers.symbols->getConstSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol);
    for (const icu::UnicodeString &sign : { plus, icu::UnicodeString(u'+') }) {
        if (!sign.isEmpty() && typed.startsWith(sign) && typed.length() > sign.length()) {
            typed.remove(0, sign.length());
            if (!u_isdigit(typed.char32At(0))
                && !typed.startsWith(
                    numbers.symbols->getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)))
                return std::nullopt;
            break;
        }
    }
    icu::Formattable result;
    icu::ParsePosition position(0);
    numbers.parser->parse(typed, result, position);
    // The whole text is the number, or it is none.
    if (position.getErrorIndex() >= 0 || position.getIndex() != typed.length())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const double value = result.getDouble(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // A typed "-0" is no amount below nothing; kept, it would show as "-0 tokens".
    return value == 0 ? 0.0 : value;
}

QString decimalMarkName(const QString &mark)
{
    if (mark == QStringLiteral(","))
        return QStringLiteral("a comma");
    if (mark == QStringLiteral("."))
        return QStringLiteral("a period");
    return QLatin1Char('"') + mark + QLatin1Char('"');
}

} // namespace

QString NumberText::format(double value)
{
    std::array<char, 64> buffer {};
    if (!std::isfinite(value)) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    }
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude >= 1e16 || (magnitude != 0.0 && magnitude < 1e-4);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
        exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    if (!exponent && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> NumberText::parseTyped(QStringView text)
{
    return parseWith(text, typedNumbers());
}

std::optional<double> NumberText::parseTyped(QStringView text, const QString &localeName)
{
    if (localeName == DisplayFormatters::numberLocaleName())
        return parseTyped(text);
    return parseWith(text, makeTypedNumbers(localeName.toStdString()));
}

QString NumberText::formatTyped(double value)
{
    const TypedNumbers &numbers = typedNumbers();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = numbers.writer->formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return format(value);
    return fromIcuText(text);
}

QString NumberText::expectedForm()
{
    const TypedNumbers &numbers = typedNumbers();
    const QString mark = numbers.symbols
        ? fromIcuText(numbers.symbols->getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol))
        : QStringLiteral(".");
    return QStringLiteral("Write numbers with %1 as the decimal mark, as in \"%2\".")
        .arg(decimalMarkName(mark), formatTyped(2.5));
}

} // namespace tallyvane
