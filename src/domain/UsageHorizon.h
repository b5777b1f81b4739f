#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class UsageHorizon { shortTerm, weekly, billing, historical, unspecified };

QString rawValue(UsageHorizon value);
QString title(UsageHorizon value);

// Horizon of a stored window that predates the "horizon" key, guessed from its id and title.
UsageHorizon inferHorizon(const QString &id, const QString &title);

template <> std::optional<UsageHorizon> fromRaw<UsageHorizon>(const QString &raw);
template <> const std::vector<UsageHorizon> &allCases<UsageHorizon>();

inline size_t qHash(UsageHorizon value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
