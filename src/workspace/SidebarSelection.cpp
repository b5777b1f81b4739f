/*
 * Builds the three kinds of selection and compares two selections by kind first, then only by the
 * field that kind uses.
 */
#include "workspace/SidebarSelection.h"

namespace tallyvane {

SidebarSelection SidebarSelection::ofProvider(AIProvider provider)
{
    SidebarSelection selection;
    selection.kind = Kind::provider;
    selection.provider = provider;
    return selection;
}

SidebarSelection SidebarSelection::ofAccount(const QUuid &id)
{
    SidebarSelection selection;
    selection.kind = Kind::account;
    selection.accountID = id;
    return selection;
}

SidebarSelection SidebarSelection::overview()
{
    // A default-constructed value already has the overview kind.
    return {};
}

bool SidebarSelection::operator==(const SidebarSelection &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::provider:
        return provider == other.provider;
    case Kind::account:
        return accountID == other.accountID;
    case Kind::overview:
        return true;
    }
    // Reached only when kind holds a value outside the three enumerators.
    return true;
}

} // namespace tallyvane
