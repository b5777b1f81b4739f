#pragma once

#include "domain/Instant.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tallyvane {

// The header fields of one response under lower-cased names, with the readings the rate-limit headers need.
// Every reading is finite or absent: a value such as "inf" or "nan" never becomes a number.
class HeaderValues {
public:
    using Fields = QList<QPair<QByteArray, QByteArray>>;

    HeaderValues() = default;
    explicit HeaderValues(const Fields &fields);

    // Looked up without regard to case.
    std::optional<QString> string(const QString &name) const;
    // The whole value as one decimal number (sign, fraction and exponent allowed), else absent.
    std::optional<double> number(const QString &name) const;
    // `now` plus the value read as a duration, else absent.
    std::optional<Instant> resetDate(const QString &name, Instant now) const;

    // Sums every "<number><unit>" run ("1m30s" is 90, "250ms" is 0.25); absent when there is none.
    static std::optional<double> duration(const QString &text);

private:
    QHash<QString, QString> m_values;
};

} // namespace tallyvane
