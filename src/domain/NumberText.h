#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tallyvane {

// A double as text: written the same under every locale (format), and read and written as the user types and reads
// numbers (parseTyped, formatTyped).
class NumberText {
public:
    NumberText() = delete;

    // The shortest decimal text that reads back as exactly the same value. Plain form always carries a fraction
    // ("60.0", "0.5"); magnitudes from 1e16 up and below 1e-4 take exponent form ("1e+16", "1e-05").
    static QString format(double value);

    // A number the user typed, read by ICU's strict parser with the same locale data that shows numbers
    // (DisplayFormatters): its decimal separator, its grouping separators only where that locale groups digits,
    // its signs, exponent and digits (ASCII digits too). Under German "1.000" is a thousand, "1,5" one and a half
    // and "1.5" no number; under US English "1,000" is a thousand and "1,5" no number. A mark ICU would take for
    // the locale's decimal or grouping mark but that is another's (a fullwidth period, the Arabic decimal mark) makes
    // no number either. Nothing is trimmed: white space around the number gives nothing, as does any other text.
    // Infinity ("∞") and not-a-number are returned as read; negative zero reads as zero.
    static std::optional<double> parseTyped(QStringView text);
    // The same, as typed under the ICU locale `localeName` (as DisplayFormatters::numberLocaleName gives it).
    static std::optional<double> parseTyped(QStringView text, const QString &localeName);
    // The value as it is put into a field the user edits: the shortest digits that read back as the same value, in
    // plain positional notation (never an exponent), always with a fraction ("60,0"), in the locale's digits,
    // decimal separator and minus sign and without grouping, so parseTyped reads it back as the same value.
    static QString formatTyped(double value);
    // The sentence that tells how a number is typed in the user's locale, for messages that refuse one
    // ("Write numbers with a comma as the decimal mark, as in "2,5".").
    static QString expectedForm();
};

} // namespace tallyvane
