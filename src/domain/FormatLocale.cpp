/*
 * Works out and keeps the ICU locale ids used for showing numbers and dates. fromEnvironment looks
 * up LC_ALL, then the category variable, then LANG through the Variable callback it is given, and
 * turns each POSIX name into an ICU id with icuName. The chosen pair sits in a function-local
 * optional, guarded by a function-local mutex. set and useEnvironment replace it; current fills it
 * from this process's environment on first use and returns a copy. qtDates turns the date id into
 * a QLocale.
 */
#include "domain/FormatLocale.h"

#include <QString>

#include <mutex>
#include <optional>

namespace tallyvane {

namespace {

std::mutex &choiceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// An empty optional means nothing has been chosen yet. It is only read or written while
// choiceMutex is held.
std::optional<FormatLocale::Names> &choice()
{
    static std::optional<FormatLocale::Names> names;
    return names;
}

// An empty value counts as unset, so LC_ALL="" falls through to the category variable. When all
// three are empty the result is empty, which icuName turns into "en".
QByteArray firstSet(const FormatLocale::Variable &variable, const char *category)
{
    for (const char *name : { "LC_ALL", category, "LANG" }) {
        const QByteArray value = variable(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArray();
}

// An id Qt does not know gives its C locale; English stands in for it there, as it does for the C locale elsewhere.
QLocale qtLocale(const QByteArray &icuId)
{
    const QLocale locale(QString::fromLatin1(icuId));
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

} // namespace

FormatLocale::Names FormatLocale::fromEnvironment(const Variable &variable)
{
    return { icuName(firstSet(variable, "LC_NUMERIC")), icuName(firstSet(variable, "LC_TIME")) };
}

QByteArray FormatLocale::icuName(const QByteArray &posixName)
{
    // language[_territory][.codeset][@modifier]
    QByteArray name = posixName;
    QByteArray modifier;
    // The modifier is split off first because it follows the codeset: "sr_RS.UTF-8@latin" gives
    // name "sr_RS.UTF-8" and modifier "latin". It is lowercased, so "@Latin" gives the same
    // result.
    if (const qsizetype at = name.indexOf('@'); at >= 0) {
        modifier = name.mid(at + 1).toLower();
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf('.'); dot >= 0)
        name.truncate(dot);
    // The check runs after stripping, so "C.UTF-8" and "POSIX@euro" also give "en".
    if (name.isEmpty() || name == "C" || name == "POSIX")
        return QByteArrayLiteral("en");
    // The modifiers that name a script; others (such as "euro") change nothing ICU formats.
    QByteArray script;
    if (modifier == "latin")
        script = "Latn";
    else if (modifier == "cyrillic")
        script = "Cyrl";
    else if (modifier == "devanagari")
        script = "Deva";
    if (script.isEmpty())
        return name;
    // The script goes between language and territory. For "sr_RS" with Latn, the underscore is at
    // index 2, so the result is "sr" + "_Latn" + "_RS". A bare "sr@latin" gives "sr_Latn".
    const qsizetype underscore = name.indexOf('_');
    if (underscore < 0)
        return name + '_' + script;
    return name.left(underscore) + '_' + script + name.mid(underscore);
}

void FormatLocale::set(const Names &names)
{
    const std::scoped_lock lock(choiceMutex());
    choice() = names;
}

void FormatLocale::useEnvironment()
{
    set(fromEnvironment([](const char *name) { return qgetenv(name); }));
}

FormatLocale::Names FormatLocale::current()
{
    const std::scoped_lock lock(choiceMutex());
    // The first fill happens under the same lock, so concurrent first callers read the environment
    // only once. A copy is returned so nothing refers to the shared value after the lock is
    // released.
    if (!choice())
        choice() = fromEnvironment([](const char *name) { return qgetenv(name); });
    return *choice();
}

QLocale FormatLocale::qtDates()
{
    return qtLocale(current().dates);
}

} // namespace tallyvane
