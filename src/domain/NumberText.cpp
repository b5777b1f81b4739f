#include "domain/NumberText.h"

#include "domain/DisplayFormatters.h"

#include <QByteArray>
#include <QLocale>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace tallyvane {

namespace {

// The process locale may use a decimal comma; numbers typed into the editor are always read the C way.
locale_t cLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

QLocale typedLocale()
{
    return QLocale(DisplayFormatters::numberLocaleName());
}

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<double> NumberText::parse(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod would skip leading white space on its own; the text must be the number and nothing else.
    if (bytes.isEmpty() || isCSpace(bytes.front()))
        return std::nullopt;
    char *end = nullptr;
    const double value = ::strtod_l(bytes.constData(), &end, cLocale());
    // An embedded NUL stops the conversion early and so fails here as well.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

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
    // QLocale would skip surrounding white space on its own.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = typedLocale().toDouble(text, &ok);
    if (!ok) {
        // QLocale answers a magnitude beyond the double range with infinity and false; it still is that number.
        if (std::isinf(value))
            return value;
        return std::nullopt;
    }
    return value;
}

QString NumberText::formatTyped(double value)
{
    const QLocale locale = typedLocale();
    QString text;
    for (const QChar c : format(value)) {
        if (c == u'.')
            text += locale.decimalPoint();
        else if (c == u'-')
            text += locale.negativeSign();
        else if (c == u'+')
            text += locale.positiveSign();
        else
            text += c;
    }
    return text;
}

} // namespace tallyvane
