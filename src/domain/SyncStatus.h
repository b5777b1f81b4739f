/*
 * Declares SyncStatus with its raw-string and title conversions, its EnumRaw specializations, and
 * a qHash so the enum can key Qt hash containers.
 */
#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

// Case order matters: the table in SyncStatus.cpp is indexed by it.
enum class SyncStatus { current, stale, partial, offline, unauthorized, unsupported, rateLimited, needsAttention };

QString rawValue(SyncStatus value);
QString title(SyncStatus value);

template <> std::optional<SyncStatus> fromRaw<SyncStatus>(const QString &raw);
template <> const std::vector<SyncStatus> &allCases<SyncStatus>();

inline size_t qHash(SyncStatus value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
