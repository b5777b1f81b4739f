/*
 * Small pure functions on optional amounts; when an input they need is missing, they give nothing
 * or false.
 */
#include "domain/QuotaMath.h"

#include <algorithm>

namespace tallyvane {

std::optional<double> QuotaMath::remaining(
    std::optional<double> used, std::optional<double> limit, std::optional<double> reportedRemaining)
{
    if (reportedRemaining)
        return reportedRemaining;
    if (used && limit)
        return *limit - *used;
    return std::nullopt;
}

std::optional<double> QuotaMath::progress(std::optional<double> used, std::optional<double> limit)
{
    if (!used || !limit || !(*limit > 0))
        return std::nullopt;
    // For example, used 150 with limit 100 gives 1.0, and used -5 gives 0.0.
    return std::clamp(*used / *limit, 0.0, 1.0);
}

bool QuotaMath::isOverLimit(std::optional<double> used, std::optional<double> limit)
{
    return used && limit && *used > *limit;
}

} // namespace tallyvane
