/*
 * Turns what a provider connection detected into a first UsageSnapshot, and folds later
 * official-API snapshots back into that metadata. initialSnapshot copies the detected windows and
 * capture time and marks the result with a fixed warning. merging works on a copy of the receiver:
 * it replaces windows with the same id or appends new ones, fills the model scope and display name
 * only when they are absent, and always takes the snapshot's capture time.
 */
#include "domain/ProviderConnectionMetadata.h"

#include "domain/TextOrder.h"

#include <QStringList>

#include <algorithm>

namespace tallyvane {

const QString ProviderConnectionMetadata::kInitialSnapshotWarning
    = QStringLiteral("Limits detected during connection. Refresh for current usage.");
const QString ProviderConnectionMetadata::kOpenAIDisplayName = QStringLiteral("OpenAI API organization");

std::optional<UsageSnapshot> ProviderConnectionMetadata::initialSnapshot() const
{
    if (windows.empty())
        return std::nullopt;
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = capturedAt;
    snapshot.windows = windows;
    snapshot.warnings = { kInitialSnapshotWarning };
    return snapshot;
}

ProviderConnectionMetadata ProviderConnectionMetadata::merging(const UsageSnapshot &snapshot, AIProvider provider) const
{
    ProviderConnectionMetadata merged = *this;

    for (const UsageWindow &window : snapshot.windows) {
        // A window without a limit is skipped, so it never replaces a detected window that has
        // one.
        if (!window.limit)
            continue;
        // Windows are matched by id alone, and a match is replaced whole by the snapshot's window.
        const auto existing = std::find_if(merged.windows.begin(), merged.windows.end(),
            [&window](const UsageWindow &candidate) { return candidate.id == window.id; });
        if (existing != merged.windows.end())
            *existing = window;
        else
            merged.windows.push_back(window);
    }

    std::vector<QString> modelNames;
    for (const UsageWindow &window : snapshot.windows) {
        if (window.modelName && !window.modelName->isEmpty())
            modelNames.push_back(*window.modelName);
    }
    // For example, model names "b", "a", "b" become "a, b" after joining below.
    const std::vector<QString> scopeNames = sortedDistinctTexts(std::move(modelNames));
    // An existing scope is kept; only the first snapshot that names models sets it.
    if (!merged.modelScope && !scopeNames.empty())
        merged.modelScope = QStringList(scopeNames.begin(), scopeNames.end()).join(QStringLiteral(", "));

    if (!merged.displayName && provider == AIProvider::openAI)
        merged.displayName = kOpenAIDisplayName;
    merged.capturedAt = snapshot.capturedAt;
    return merged;
}

} // namespace tallyvane
