/*
 * Maps each UsageUnit case to its raw text for storage and its display title through a constant
 * table indexed by the case. Raw text is parsed back by the shared helper.
 */
#include "domain/UsageUnit.h"

namespace tallyvane {

namespace {

struct Entry {
    UsageUnit value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { UsageUnit::messages, "messages", "messages" },
    { UsageUnit::requests, "requests", "requests" },
    { UsageUnit::tokens, "tokens", "tokens" },
    { UsageUnit::credits, "credits", "credits" },
    { UsageUnit::dollars, "dollars", "USD" },
    { UsageUnit::items, "items", "items" },
};

const Entry &entry(UsageUnit value)
{
    // A new case needs its row at the matching position in the table.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(UsageUnit value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(UsageUnit value)
{
    // Only dollars has a title, "USD", that differs from its raw text.
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<UsageUnit> fromRaw<UsageUnit>(const QString &raw)
{
    return detail::fromRawByCases<UsageUnit>(raw);
}

template <> const std::vector<UsageUnit> &allCases<UsageUnit>()
{
    static const std::vector<UsageUnit> cases = detail::casesOfRows<UsageUnit>(kEntries);
    return cases;
}

} // namespace tallyvane
