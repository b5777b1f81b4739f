/*
 * Gives each AccountKind case its stored raw text and a title from one constant table indexed by
 * the case's integer value, and builds fromRaw and allCases on that table.
 */
#include "domain/AccountKind.h"

namespace tallyvane {

namespace {

struct Entry {
    AccountKind value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { AccountKind::consumer, "consumer", "Consumer subscription" },
    { AccountKind::api, "api", "API organization / project" },
};

// The rows must follow the enum: consumer is 0 and api is 1.
const Entry &entry(AccountKind value)
{
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(AccountKind value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(AccountKind value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<AccountKind> fromRaw<AccountKind>(const QString &raw)
{
    return detail::fromRawByCases<AccountKind>(raw);
}

template <> const std::vector<AccountKind> &allCases<AccountKind>()
{
    static const std::vector<AccountKind> cases = detail::casesOfRows<AccountKind>(kEntries);
    return cases;
}

} // namespace tallyvane
