#include "domain/NumberText.h"

#include "domain/DisplayFormatters.h"

#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>

namespace tallyvane {

namespace {

QLocale typedLocale()
{
    return QLocale(DisplayFormatters::numberLocaleName());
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
