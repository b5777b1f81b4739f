/*
 * Declares the units a usage amount is counted in, with raw text, display title, parsing, list of
 * cases, and a Qt hash over the underlying integer.
 */
#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

enum class UsageUnit { messages, requests, tokens, credits, dollars, items };

QString rawValue(UsageUnit value);
QString title(UsageUnit value);

template <> std::optional<UsageUnit> fromRaw<UsageUnit>(const QString &raw);
template <> const std::vector<UsageUnit> &allCases<UsageUnit>();

inline size_t qHash(UsageUnit value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
