/*
 * Maps each OnboardingResetMode case to its stored raw string and its shown title through one
 * table indexed by the enum's integer value. Parsing raw strings and listing the cases go through
 * the shared EnumRaw helpers, fed from the same table.
 */
#include "domain/OnboardingResetMode.h"

namespace tallyvane {

namespace {

struct Entry {
    OnboardingResetMode value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { OnboardingResetMode::later, "later", "Add later" },
    { OnboardingResetMode::notProvided, "notProvided", "No reset provided" },
    { OnboardingResetMode::setTime, "setTime", "I know the reset time" },
};

const Entry &entry(OnboardingResetMode value)
{
    // The cast is a valid index only while kEntries holds every case in declaration order; a case
    // added to the enum must also get a row in that place.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(OnboardingResetMode value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(OnboardingResetMode value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<OnboardingResetMode> fromRaw<OnboardingResetMode>(const QString &raw)
{
    return detail::fromRawByCases<OnboardingResetMode>(raw);
}

template <> const std::vector<OnboardingResetMode> &allCases<OnboardingResetMode>()
{
    // Built from the table rows on the first call and reused after that.
    static const std::vector<OnboardingResetMode> cases = detail::casesOfRows<OnboardingResetMode>(kEntries);
    return cases;
}

} // namespace tallyvane
