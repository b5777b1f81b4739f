/*
 * Copies from an account every field the sidebar shows or searches into a plain value, evaluating
 * its sync status at the given moment.
 */
#include "ui/shell/SidebarEntry.h"

#include "store/ProviderAccount.h"

namespace tallyvane {

SidebarEntry SidebarEntry::from(const ProviderAccount &account, Instant now)
{
    SidebarEntry entry;
    entry.id = account.id();
    entry.provider = account.provider();
    entry.displayName = account.displayName();
    entry.effectivePlanName = account.effectivePlanName();
    entry.identityText = account.identityText();
    entry.modelScopeText = account.modelScopeText();
    entry.agentScopeText = account.agentScopeText();
    entry.shortIdentifier = account.shortIdentifier();
    entry.agentCount = account.agentCount();
    // Only this field depends on `now`, so the same account read later can give an unequal entry
    // once its status has aged.
    entry.effectiveSyncStatus = account.effectiveSyncStatus(now);
    entry.connectionMode = account.connectionMode();
    entry.syncMessage = account.syncMessage();
    return entry;
}

} // namespace tallyvane
