/*
 * Pushes a time zone or locale into each library that keeps its own default: the C library through
 * TZ and tzset(), ICU and Qt directly, and the program's FormatLocale. ScopedEnvironment applies a
 * pair and restores the pinned defaults; ScopedVariable saves, sets and restores one variable.
 */
#include "support/TestEnvironment.h"

#include "domain/FormatLocale.h"

#include <QLocale>
#include <QString>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <ctime>

namespace tallyvane::test {

void setTimeZone(const char *ianaId)
{
    ::setenv("TZ", ianaId, 1);
    ::tzset();
    // adoptDefault takes ownership of the created zone, so it is not deleted here.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(ianaId)));
}

void setLocale(const char *localeId)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(localeId), status);
    QLocale::setDefault(QLocale(QString::fromLatin1(localeId)));
    const QByteArray formats = FormatLocale::icuName(localeId);
    // Numbers and dates both get the same ICU name derived from the locale id.
    FormatLocale::set({ formats, formats });
}

ScopedEnvironment::ScopedEnvironment(const char *timeZone, const char *locale)
{
    setTimeZone(timeZone);
    setLocale(locale);
}

ScopedEnvironment::~ScopedEnvironment()
{
    setTimeZone(kDefaultTimeZone);
    setLocale(kDefaultLocale);
}

ScopedVariable::ScopedVariable(const char *name, const std::optional<QByteArray> &value)
    : m_name(name)
    , m_had(qEnvironmentVariableIsSet(name))
    , m_previous(qgetenv(name))
{
    // The earlier value was read in the initialisers before this change; m_had tells unset apart
    // from set-to-empty.
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedVariable::~ScopedVariable()
{
    if (m_had)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}

} // namespace tallyvane::test
