/*
 * Declares AccountKind, its raw-text and title lookups, its EnumRaw specializations, and a qHash
 * over the case's integer value for Qt hash containers.
 */
#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class AccountKind { consumer, api };

QString rawValue(AccountKind value);
QString title(AccountKind value);

template <> std::optional<AccountKind> fromRaw<AccountKind>(const QString &raw);
template <> const std::vector<AccountKind> &allCases<AccountKind>();

inline size_t qHash(AccountKind value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
