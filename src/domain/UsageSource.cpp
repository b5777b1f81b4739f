/*
 * Maps each UsageSource case to its raw text for storage and its display title through a constant
 * table indexed by the case. Raw text is parsed back by the shared helper.
 */
#include "domain/UsageSource.h"

namespace tallyvane {

namespace {

struct Entry {
    UsageSource value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { UsageSource::mock, "mock", "Mock sample" },
    { UsageSource::manual, "manual", "Manual" },
    { UsageSource::officialAPI, "officialAPI", "Official API" },
};

const Entry &entry(UsageSource value)
{
    // A new case needs its row at the matching position in the table.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(UsageSource value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(UsageSource value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<UsageSource> fromRaw<UsageSource>(const QString &raw)
{
    return detail::fromRawByCases<UsageSource>(raw);
}

template <> const std::vector<UsageSource> &allCases<UsageSource>()
{
    // Built once on the first call; the reference stays valid for the program's life.
    static const std::vector<UsageSource> cases = detail::casesOfRows<UsageSource>(kEntries);
    return cases;
}

} // namespace tallyvane
