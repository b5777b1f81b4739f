/*
 * Maps each ConnectionMode case to its stored raw text and a title through one constant table
 * indexed by the case's integer value; fromRaw and allCases come from the same table.
 */
#include "domain/ConnectionMode.h"

namespace tallyvane {

namespace {

struct Entry {
    ConnectionMode value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { ConnectionMode::mock, "mock", "Mock sample data" },
    { ConnectionMode::manual, "manual", "Manual tracking" },
    { ConnectionMode::apiKey, "apiKey", "Official API key" },
    { ConnectionMode::browser, "browser", "Provider sign-in" },
};

// The row order must match the enum: mock is 0, manual 1, apiKey 2, browser 3.
const Entry &entry(ConnectionMode value)
{
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(ConnectionMode value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(ConnectionMode value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<ConnectionMode> fromRaw<ConnectionMode>(const QString &raw)
{
    return detail::fromRawByCases<ConnectionMode>(raw);
}

template <> const std::vector<ConnectionMode> &allCases<ConnectionMode>()
{
    // Made once on the first call and shared by later callers.
    static const std::vector<ConnectionMode> cases = detail::casesOfRows<ConnectionMode>(kEntries);
    return cases;
}

} // namespace tallyvane
