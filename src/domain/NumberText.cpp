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

TypedNumbers &typedNumbers()
{
    thread_local std::string madeFor;
    thread_local TypedNumbers numbers;
    const QString name = DisplayFormatters::numberLocaleName();
    const std::string locales = name.toStdString();
    if (madeFor != locales || !numbers.parser || !numbers.symbols || !numbers.writer) {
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

// ICU's strict parser still takes a period or a comma the locale does not use as an equivalent grouping or decimal
// mark: a French "1.500" read as fifteen hundred where the typist may have meant one and a half. Where the locale
// uses one of the two for neither, it is refused rather than guessed at.
bool marksKnown(QStringView text, const icu::DecimalFormatSymbols &symbols)
{
    const QString decimal = fromIcuText(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    const QString grouping = fromIcuText(symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    for (const QChar mark : { QChar(u'.'), QChar(u',') }) {
        if (text.contains(mark) && decimal != mark && grouping != mark)
            return false;
    }
    return true;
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
    // ICU's strict parser would still end at trailing white space without complaint.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    const TypedNumbers &numbers = typedNumbers();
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
    return value;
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
