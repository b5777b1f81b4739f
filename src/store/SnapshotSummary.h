#pragma once

#include "domain/Instant.h"
#include "domain/UsageHealth.h"
#include "domain/UsageSnapshot.h"

#include <QByteArray>

#include <optional>

namespace tallyvane {

// What the screens that show every account at once read of an account's current snapshot: the statuses, pulses,
// resets and spend of the sidebar, the attention list and the tiles. Kept beside the snapshot when it is written, so
// those screens never decode the snapshot itself.
struct SnapshotSummary {
    UsageSource source = UsageSource::officialAPI;
    std::optional<Instant> nextReset;
    UsageHealth monitorHealth = UsageHealth::unavailable;
    // The first billing window counted in dollars, when there is one, and what it says was used.
    bool hasSpend = false;
    std::optional<double> spendUsed;

    static SnapshotSummary of(const UsageSnapshot &snapshot);

    bool operator==(const SnapshotSummary &) const = default;

    // The stored form of an account's summary: absent is an account without a readable snapshot.
    static QByteArray encode(const std::optional<SnapshotSummary> &summary);
    // Nothing when the bytes are not a stored summary; otherwise the summary, itself absent or not.
    static std::optional<std::optional<SnapshotSummary>> decode(const QByteArray &bytes);
};

} // namespace tallyvane
