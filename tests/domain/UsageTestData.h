#pragma once

#include "domain/UsageWindow.h"

#include <optional>

namespace tallyvane::test {

// A window reduced to what the health and horizon rules look at.
inline UsageWindow quotaWindow(const QString &id, UsageHorizon horizon, std::optional<double> used,
    std::optional<double> limit, std::optional<Instant> resetAt = std::nullopt)
{
    UsageWindow window;
    window.id = id;
    window.title = id;
    window.unit = UsageUnit::requests;
    window.horizon = horizon;
    window.used = used;
    window.limit = limit;
    window.resetAt = resetAt;
    return window;
}

} // namespace tallyvane::test
