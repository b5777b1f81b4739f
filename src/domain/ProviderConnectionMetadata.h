#pragma once

#include "domain/AIProvider.h"
#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"
#include "domain/UsageWindow.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// What connecting an account to its provider detected.
struct ProviderConnectionMetadata {
    std::optional<QString> displayName;
    std::optional<QString> identityDetail;
    std::optional<QString> connectionIdentifier;
    std::optional<QString> modelScope;
    std::vector<UsageWindow> windows;
    QString sourceDescription;
    std::vector<QString> notes;
    // Whoever builds the metadata stamps it from its Clock.
    Instant capturedAt = 0.0;

    bool operator==(const ProviderConnectionMetadata &) const = default;

    // A first, partial snapshot made of the detected windows; absent when none were detected.
    std::optional<UsageSnapshot> initialSnapshot() const;

    // Keeps what the connection detected while taking the limited windows, model scope and capture time of a fresh
    // official-API snapshot. The receiver is left unchanged.
    ProviderConnectionMetadata merging(const UsageSnapshot &snapshot, AIProvider provider) const;

    static const QString kInitialSnapshotWarning;
    static const QString kOpenAIDisplayName;
};

} // namespace tallyvane
