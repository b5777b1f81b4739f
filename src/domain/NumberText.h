#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tallyvane {

// The editor's two directions between a double and its text, independent of the user's locale.
class NumberText {
public:
    NumberText() = delete;

    // The whole text read as a C-locale floating-point number (sign, digits, fraction, exponent, and the infinity,
    // not-a-number and hexadecimal forms). Nothing is trimmed: any other character, leading white space included,
    // gives nothing. Infinity and not-a-number are returned as read, so callers decide what they accept; a
    // magnitude beyond the double range reads as infinity.
    static std::optional<double> parse(QStringView text);

    // The shortest decimal text that reads back as exactly the same value. Plain form always carries a fraction
    // ("60.0", "0.5"); magnitudes from 1e16 up and below 1e-4 take exponent form ("1e+16", "1e-05").
    static QString format(double value);
};

} // namespace tallyvane
