#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class UsageHealth { healthy, watch, urgent, unavailable };

QString rawValue(UsageHealth value);
QString title(UsageHealth value);

// Sort weight, higher is worse; unavailable ranks -1, below healthy.
int priority(UsageHealth value);

// The system's one way of combining health: the worst of the known values. Unavailable parts are ignored and count
// only when nothing else is known (an empty list included).
UsageHealth aggregateHealth(const std::vector<UsageHealth> &values);

template <> std::optional<UsageHealth> fromRaw<UsageHealth>(const QString &raw);
template <> const std::vector<UsageHealth> &allCases<UsageHealth>();

inline size_t qHash(UsageHealth value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
