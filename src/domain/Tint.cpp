/*
 * Maps each SyncStatus and UsageHealth case to a Tint: green for good, orange for degraded, red
 * for failing, and secondary for unsupported or unreported.
 */
#include "domain/Tint.h"

namespace tallyvane {

Tint statusColor(SyncStatus status)
{
    switch (status) {
    case SyncStatus::current:
        return Tint::green;
    case SyncStatus::stale:
    case SyncStatus::partial:
        return Tint::orange;
    case SyncStatus::unsupported:
        return Tint::secondary;
    case SyncStatus::offline:
    case SyncStatus::unauthorized:
    case SyncStatus::rateLimited:
    case SyncStatus::needsAttention:
        return Tint::red;
    }
    // Reached only for a value outside the enum's cases, which is then shown as red.
    return Tint::red;
}

Tint healthColor(UsageHealth health)
{
    switch (health) {
    case UsageHealth::healthy:
        return Tint::green;
    case UsageHealth::watch:
        return Tint::orange;
    case UsageHealth::urgent:
        return Tint::red;
    case UsageHealth::unavailable:
        return Tint::secondary;
    }
    // Likewise, a health value outside the enum falls back to secondary.
    return Tint::secondary;
}

} // namespace tallyvane
