/*
 * Declares ConnectionMode with its raw-text and title lookups and EnumRaw specializations; qHash
 * hashes the case's integer value so modes can key Qt hash containers.
 */
#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class ConnectionMode { mock, manual, apiKey, browser };

QString rawValue(ConnectionMode value);
QString title(ConnectionMode value);

template <> std::optional<ConnectionMode> fromRaw<ConnectionMode>(const QString &raw);
template <> const std::vector<ConnectionMode> &allCases<ConnectionMode>();

inline size_t qHash(ConnectionMode value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
