/*
 * Derives views of one model's windows: horizon subsets through windowsWithHorizon, its distinct
 * agent labels, and its health through quotaHealth, so a model is judged by the same rule as a
 * snapshot.
 */
#include "domain/UsageModelSummary.h"

#include "domain/TextOrder.h"

namespace tallyvane {

std::vector<UsageWindow> UsageModelSummary::shortTermWindows() const
{
    return windowsWithHorizon(windows, UsageHorizon::shortTerm);
}

std::vector<UsageWindow> UsageModelSummary::weeklyWindows() const
{
    return windowsWithHorizon(windows, UsageHorizon::weekly);
}

std::vector<UsageWindow> UsageModelSummary::historicalWindows() const
{
    return windowsWithHorizon(windows, UsageHorizon::historical);
}

std::vector<QString> UsageModelSummary::agentLabels() const
{
    // An empty label still counts as a label; only absent ones are skipped.
    std::vector<QString> labels;
    for (const UsageWindow &window : windows) {
        if (window.agentLabel)
            labels.push_back(*window.agentLabel);
    }
    // Duplicates gathered here are dropped by sortedDistinctTexts, so several windows of one agent
    // yield its label once.
    return sortedDistinctTexts(std::move(labels));
}

UsageHealth UsageModelSummary::health() const
{
    return quotaHealth(windows);
}

} // namespace tallyvane
