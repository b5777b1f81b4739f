#pragma once

#include <QByteArray>
#include <QLocale>

#include <functional>

namespace tallyvane {

// The locales numbers and dates are shown and read in, chosen as the desktop chooses them: numbers from LC_ALL,
// else LC_NUMERIC, else LANG; dates and times from LC_ALL, else LC_TIME, else LANG. A desktop set to English
// messages with German formats thus shows German numbers and dates. The C (POSIX) locale reads as English.
// Words (relative times, letter case, collation) stay with the messages locale.
class FormatLocale {
public:
    FormatLocale() = delete;

    // ICU locale ids, such as "de_DE".
    struct Names {
        QByteArray numbers;
        QByteArray dates;
    };

    // Gives the value of an environment variable, empty when unset.
    using Variable = std::function<QByteArray(const char *name)>;

    static Names fromEnvironment(const Variable &variable);
    // The ICU id of a POSIX locale name ("de_DE.UTF-8@euro" gives "de_DE", "sr_RS@latin" "sr_Latn_RS"); the C and
    // POSIX locales and the empty name give "en".
    static QByteArray icuName(const QByteArray &posixName);

    // Until set, the choice is read from this process's environment on first use.
    static void set(const Names &names);
    static void useEnvironment();
    static Names current();

    // The date choice as a Qt locale, for the widgets that format on their own (the date picker).
    static QLocale qtDates();
};

} // namespace tallyvane
