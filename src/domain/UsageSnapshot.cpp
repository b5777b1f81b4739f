/*
 * Answers questions about one capture from its windows and warnings: its earliest reset, whether
 * it is partial, its horizon subsets and three health readings. health and billingHealth judge
 * separate sets of windows, and monitorHealth chooses between them.
 */
#include "domain/UsageSnapshot.h"

namespace tallyvane {

std::optional<Instant> UsageSnapshot::nextReset() const
{
    std::optional<Instant> earliest;
    for (const UsageWindow &window : windows) {
        // Windows without a reset are skipped, and if none has one the answer is nothing. Strict
        // less-than keeps the first of equal resets.
        if (window.resetAt && (!earliest || *window.resetAt < *earliest))
            earliest = window.resetAt;
    }
    return earliest;
}

bool UsageSnapshot::isPartial() const
{
    return !warnings.empty();
}

std::vector<UsageWindow> UsageSnapshot::shortTermWindows() const
{
    return windowsWithHorizon(windows, UsageHorizon::shortTerm);
}

std::vector<UsageWindow> UsageSnapshot::weeklyWindows() const
{
    return windowsWithHorizon(windows, UsageHorizon::weekly);
}

std::vector<UsageWindow> UsageSnapshot::billingWindows() const
{
    return windowsWithHorizon(windows, UsageHorizon::billing);
}

std::vector<UsageWindow> UsageSnapshot::additionalWindows() const
{
    std::vector<UsageWindow> result;
    for (const UsageWindow &window : windows) {
        if (window.horizon != UsageHorizon::shortTerm && window.horizon != UsageHorizon::weekly)
            result.push_back(window);
    }
    return result;
}

UsageHealth UsageSnapshot::health() const
{
    return quotaHealth(windows);
}

UsageHealth UsageSnapshot::billingHealth() const
{
    return aggregateWindowHealth(billingWindows());
}

UsageHealth UsageSnapshot::monitorHealth() const
{
    const UsageHealth quota = health();
    // Billing counts only when quota is unavailable. With no quota windows, a billing window at
    // 0.95 progress gives urgent; a quota of watch hides even an urgent billing window.
    return quota == UsageHealth::unavailable ? billingHealth() : quota;
}

} // namespace tallyvane
