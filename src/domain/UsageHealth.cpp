/*
 * Maps UsageHealth cases to raw strings and titles through a table in declaration order, ranks the
 * cases by severity, and reduces a list of values to its worst one. unavailable has no rank and is
 * skipped when aggregating, so it is the result only when no other value is present.
 */
#include "domain/UsageHealth.h"

namespace tallyvane {

namespace {

struct Entry {
    UsageHealth value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { UsageHealth::healthy, "healthy", "Healthy" },
    { UsageHealth::watch, "watch", "Watch" },
    { UsageHealth::urgent, "urgent", "Action needed" },
    { UsageHealth::unavailable, "unavailable", "No limit reported" },
};

const Entry &entry(UsageHealth value)
{
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(UsageHealth value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(UsageHealth value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<UsageHealth> fromRaw<UsageHealth>(const QString &raw)
{
    return detail::fromRawByCases<UsageHealth>(raw);
}

template <> const std::vector<UsageHealth> &allCases<UsageHealth>()
{
    static const std::vector<UsageHealth> cases = detail::casesOfRows<UsageHealth>(kEntries);
    return cases;
}

// healthy ranks 0, watch 1 and urgent 2; unavailable gets -1 and so never ranks above a reported
// health.
int priority(UsageHealth value)
{
    switch (value) {
    case UsageHealth::healthy:
        return 0;
    case UsageHealth::watch:
        return 1;
    case UsageHealth::urgent:
        return 2;
    case UsageHealth::unavailable:
        break;
    }
    return -1;
}

UsageHealth aggregateHealth(const std::vector<UsageHealth> &values)
{
    std::optional<UsageHealth> worst;
    // For example, {watch, unavailable, healthy} gives watch, while an empty list or {unavailable}
    // gives unavailable.
    for (const UsageHealth value : values) {
        if (value == UsageHealth::unavailable)
            continue;
        // With the strict comparison, the first value of the highest rank is kept; equal ranks are
        // always the same case.
        if (!worst || priority(value) > priority(*worst))
            worst = value;
    }
    return worst.value_or(UsageHealth::unavailable);
}

} // namespace tallyvane
