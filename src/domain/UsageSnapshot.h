#pragma once

#include "domain/Instant.h"
#include "domain/UsageHealth.h"
#include "domain/UsageModelSummary.h"
#include "domain/UsagePoint.h"
#include "domain/UsageSource.h"
#include "domain/UsageWindow.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// One capture of an account's usage. Lists keep the producer's order; nothing sorts or filters them.
struct UsageSnapshot {
    UsageSource source = UsageSource::mock;
    Instant capturedAt = 0.0;
    std::vector<UsageWindow> windows;
    std::vector<UsagePoint> history;
    std::vector<UsagePoint> billingHistory;
    std::vector<QString> warnings;
    std::vector<UsageModelSummary> modelSummaries;

    bool operator==(const UsageSnapshot &) const = default;

    // Earliest reset of any window, past ones included (that is how staleness is noticed).
    std::optional<Instant> nextReset() const;
    // Only warnings make a capture partial.
    bool isPartial() const;

    std::vector<UsageWindow> shortTermWindows() const;
    std::vector<UsageWindow> weeklyWindows() const;
    std::vector<UsageWindow> billingWindows() const;
    // Everything shown apart from the quota windows: billing, historical and unspecified.
    std::vector<UsageWindow> additionalWindows() const;

    // Short-term and weekly windows.
    UsageHealth health() const;
    UsageHealth billingHealth() const;
    // The snapshot's part of the account's pulse: quota health, falling back to spend when no quota is judged.
    UsageHealth monitorHealth() const;
};

} // namespace tallyvane
