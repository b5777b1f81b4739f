#pragma once

#include "domain/AIProvider.h"
#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "domain/SyncStatus.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tallyvane {

class ProviderAccount;

// What the sidebar shows and searches of one account, read from it once per rebuild so the rules below stay pure.
struct SidebarEntry {
    QUuid id;
    AIProvider provider = AIProvider::openAI;
    QString displayName;
    QString effectivePlanName;
    QString identityText;
    QString modelScopeText;
    QString agentScopeText;
    QString shortIdentifier;
    std::optional<qint64> agentCount;
    SyncStatus effectiveSyncStatus = SyncStatus::needsAttention;
    ConnectionMode connectionMode = ConnectionMode::mock;
    QString syncMessage;

    // The status is aged against `now`, so a rebuild shows it as of that moment.
    bool operator==(const SidebarEntry &) const = default;

    static SidebarEntry from(const ProviderAccount &account, Instant now);
};

} // namespace tallyvane
