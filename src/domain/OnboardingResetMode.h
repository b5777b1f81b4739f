#pragma once

#include "domain/EnumRaw.h"

#include <QHashFunctions>
#include <QString>

namespace tallyvane {

// How the operator knows when a manually entered window resets; only setTime carries a date.
enum class OnboardingResetMode { later, notProvided, setTime };

QString rawValue(OnboardingResetMode value);
QString title(OnboardingResetMode value);

template <> std::optional<OnboardingResetMode> fromRaw<OnboardingResetMode>(const QString &raw);
template <> const std::vector<OnboardingResetMode> &allCases<OnboardingResetMode>();

inline size_t qHash(OnboardingResetMode value, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace tallyvane
