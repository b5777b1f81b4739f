/*
 * Judges one window's health by setting its progress against two thresholds, and combines windows
 * by filtering on horizon and aggregating their health. quotaHealth keeps only short-term and
 * weekly windows. remaining and progress come from QuotaMath.
 */
#include "domain/UsageWindow.h"

#include "domain/QuotaMath.h"

namespace tallyvane {

namespace {

// Both bounds are inclusive: a progress of 0.75 reads watch, 0.9 reads urgent and 0.69 reads
// healthy.
constexpr double kUrgentRatio = 0.9;
constexpr double kWatchRatio = 0.7;

} // namespace

std::optional<double> UsageWindow::remaining() const
{
    return QuotaMath::remaining(used, limit, reportedRemaining);
}

std::optional<double> UsageWindow::progress() const
{
    return QuotaMath::progress(used, limit);
}

UsageHealth UsageWindow::health() const
{
    // Progress is clamped at 1, so anything over the limit reads as urgent.
    const std::optional<double> ratio = progress();
    // A window without a progress value is unavailable, which aggregation ignores whenever any
    // other window's health is known.
    if (!ratio)
        return UsageHealth::unavailable;
    if (*ratio >= kUrgentRatio)
        return UsageHealth::urgent;
    if (*ratio >= kWatchRatio)
        return UsageHealth::watch;
    return UsageHealth::healthy;
}

std::vector<UsageWindow> windowsWithHorizon(const std::vector<UsageWindow> &windows, UsageHorizon horizon)
{
    std::vector<UsageWindow> result;
    for (const UsageWindow &window : windows) {
        if (window.horizon == horizon)
            result.push_back(window);
    }
    return result;
}

UsageHealth aggregateWindowHealth(const std::vector<UsageWindow> &windows)
{
    std::vector<UsageHealth> values;
    values.reserve(windows.size());
    for (const UsageWindow &window : windows)
        values.push_back(window.health());
    return aggregateHealth(values);
}

UsageHealth quotaHealth(const std::vector<UsageWindow> &windows)
{
    // Billing, historical and unspecified windows never affect quota health; no judged windows
    // gives aggregateHealth an empty list.
    std::vector<UsageWindow> judged;
    for (const UsageWindow &window : windows) {
        if (window.horizon == UsageHorizon::shortTerm || window.horizon == UsageHorizon::weekly)
            judged.push_back(window);
    }
    return aggregateWindowHealth(judged);
}

} // namespace tallyvane
