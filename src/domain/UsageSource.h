/*
 * Declares where a snapshot's data came from, with its raw text, display title, parsing, list of
 * cases, and a Qt hash over the underlying integer.
 */
#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class UsageSource { mock, manual, officialAPI };

QString rawValue(UsageSource value);
QString title(UsageSource value);

template <> std::optional<UsageSource> fromRaw<UsageSource>(const QString &raw);
template <> const std::vector<UsageSource> &allCases<UsageSource>();

inline size_t qHash(UsageSource value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
