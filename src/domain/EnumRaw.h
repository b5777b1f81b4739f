#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// Every vocabulary enumeration specialises these two: the exact, case-sensitive reading of its raw string (no
// trimming, no case folding, no fallback: each caller picks its own) and its cases in declaration order.
template <typename E> std::optional<E> fromRaw(const QString &raw);
template <typename E> const std::vector<E> &allCases();

namespace detail {

// Shared by the specialisations: a linear scan is plenty for a handful of cases.
template <typename E> std::optional<E> fromRawByCases(const QString &raw)
{
    for (const E value : allCases<E>()) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// The cases of a table whose rows start with the case, in row order.
template <typename E, typename Row, size_t N> std::vector<E> casesOfRows(const Row (&rows)[N])
{
    std::vector<E> cases;
    cases.reserve(N);
    for (const Row &row : rows)
        cases.push_back(row.value);
    return cases;
}

} // namespace detail

} // namespace tallyvane
