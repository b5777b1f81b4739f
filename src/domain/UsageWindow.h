#pragma once

#include "domain/Instant.h"
#include "domain/UsageHealth.h"
#include "domain/UsageHorizon.h"
#include "domain/UsageUnit.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// One quota or usage window of an account. Amounts a provider does not report stay absent, never zero.
struct UsageWindow {
    QString id;
    QString title;
    UsageUnit unit = UsageUnit::messages;
    UsageHorizon horizon = UsageHorizon::unspecified;
    std::optional<QString> modelName;
    std::optional<QString> agentLabel;
    std::optional<double> used;
    std::optional<double> limit;
    std::optional<double> reportedRemaining;
    std::optional<Instant> resetAt;
    std::optional<QString> note;

    bool operator==(const UsageWindow &) const = default;

    std::optional<double> remaining() const;
    std::optional<double> progress() const;
    // The root of every health value: judged from used and limit alone.
    UsageHealth health() const;
};

// The windows of one horizon, in their given order.
std::vector<UsageWindow> windowsWithHorizon(const std::vector<UsageWindow> &windows, UsageHorizon horizon);

// aggregateHealth over the health of each window.
UsageHealth aggregateWindowHealth(const std::vector<UsageWindow> &windows);

// The health that decides an account's quota: its short-term and weekly windows only.
UsageHealth quotaHealth(const std::vector<UsageWindow> &windows);

} // namespace tallyvane
