#pragma once

#include <QByteArray>

#include <optional>

namespace tallyvane::test {

// Switches the process time zone for Qt, the C library and ICU alike
// (an IANA id such as "Europe/Berlin").
void setTimeZone(const char *ianaId);

// Switches the default locale for Qt and ICU and the format locale for numbers and dates (e.g. "en_US", "de_DE").
void setLocale(const char *localeId);

// The values the test main pins before any test runs.
inline constexpr const char *kDefaultTimeZone = "America/New_York";
inline constexpr const char *kDefaultLocale = "en_US";

// Restores the pinned zone and locale when it goes out of scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *timeZone, const char *locale);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
};

// Sets an environment variable of this process (to the empty text as well), or unsets it when given nothing, for its
// lifetime; then puts back what was there, set or not.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<QByteArray> &value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_previous;
};

} // namespace tallyvane::test
