#include "providers/HeaderValues.h"

#include <QRegularExpression>

#include <cmath>

namespace tallyvane {

namespace {

double unitFactor(QStringView unit)
{
    if (unit == u"ms")
        return 0.001;
    if (unit == u"s")
        return 1.0;
    if (unit == u"m")
        return 60.0;
    if (unit == u"h")
        return 3600.0;
    return 86400.0; // "d", the only unit left in the pattern
}

std::optional<double> finite(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

HeaderValues::HeaderValues(const Fields &fields)
{
    // Header bytes read as Latin-1, so every field is text; numbers only care about ASCII anyway.
    for (const auto &[name, value] : fields)
        m_values.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(value));
}

std::optional<QString> HeaderValues::string(const QString &name) const
{
    const auto found = m_values.constFind(name.toLower());
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<double> HeaderValues::number(const QString &name) const
{
    // Anchored at the very end: "$" alone would also accept a trailing line break, which toDouble() then skips.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")));
    const std::optional<QString> text = string(name);
    if (!text || !decimal.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // "-0" is no limit below nothing; kept, it would show as "-0 requests".
    return finite(value == 0 ? 0.0 : value);
}

std::optional<Instant> HeaderValues::resetDate(const QString &name, Instant now) const
{
    const std::optional<QString> text = string(name);
    if (!text)
        return std::nullopt;
    const std::optional<double> seconds = duration(*text);
    if (!seconds)
        return std::nullopt;
    return finite(now + *seconds);
}

std::optional<double> HeaderValues::duration(const QString &text)
{
    static const QRegularExpression part(QStringLiteral(R"(([0-9]+(?:\.[0-9]+)?)(ms|s|m|h|d))"));
    std::optional<double> total;
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const double amount = match.capturedView(1).toDouble(&ok);
        // A run of hundreds of digits overflows; such a reading is no duration.
        if (!ok)
            return std::nullopt;
        total = total.value_or(0.0) + amount * unitFactor(match.capturedView(2));
    }
    return total ? finite(*total) : std::nullopt;
}

} // namespace tallyvane
