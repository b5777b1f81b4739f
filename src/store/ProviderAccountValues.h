#pragma once

#include "domain/Instant.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace tallyvane {

// The stored attributes of an account exactly as they sit in its row: enumerations as their raw text, blobs as the
// bytes last written. Optional attributes keep "absent" apart from an empty text or an empty blob. The history, the
// one attribute missing here, is kept in rows of its own (see ProviderAccount).
struct ProviderAccountValues {
    QUuid id;
    QString providerRaw;
    QString label;
    QString accountKindRaw;
    QString planName;
    std::optional<QByteArray> detectedMetadataData;
    std::optional<QString> identityDetail;
    std::optional<QString> modelScope;
    std::optional<QString> agentScope;
    std::optional<QString> agentRosterText;
    std::optional<QByteArray> agentBudgetsData;
    std::optional<qint64> agentCount;
    std::optional<Instant> renewalDate;
    QString connectionModeRaw;
    Instant createdAt = 0.0;
    std::optional<Instant> lastRefreshAt;
    QString syncStatusRaw;
    QString syncMessage;
    std::optional<QByteArray> snapshotData;
    bool sampleDataEnabled = false;

    bool operator==(const ProviderAccountValues &) const = default;
};

} // namespace tallyvane
