/*
 * Maps the sidebar's selection onto a detail route and supplies the title and icon name of that
 * route's toolbar item. routeFor starts from the default route, the overview with Add Account.
 * Only the account case changes the route's kind and toolbar item; the overview and provider cases
 * fill in a title and accounts. For the none action the static helpers return empty strings.
 */
#include "ui/shell/DetailRoute.h"

#include "store/ProviderAccount.h"

#include <QObject>

#include <algorithm>

namespace tallyvane {

DetailRoute routeFor(const SidebarSelection &selection, const std::vector<std::shared_ptr<ProviderAccount>> &accounts)
{
    DetailRoute route;
    switch (selection.kind) {
    case SidebarSelection::Kind::overview:
        route.title = QObject::tr("Overview");
        // The shared pointers are copied, so the route refers to the same account objects as the
        // store.
        route.accounts = accounts;
        return route;
    case SidebarSelection::Kind::provider:
        route.title = displayName(selection.provider);
        // Keeps store order; a provider with no accounts yields an empty list under its name, not
        // an unavailable route.
        std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(route.accounts),
            [&selection](const auto &account) { return account->provider() == selection.provider; });
        return route;
    case SidebarSelection::Kind::account: {
        const auto found = std::find_if(accounts.begin(), accounts.end(),
            [&selection](const auto &account) { return account->id() == selection.accountID; });
        if (found == accounts.end()) {
            // An id no longer stored, as after a deletion, gives the unavailable route with no
            // toolbar item and with an empty title and account list.
            route.kind = DetailRoute::Kind::unavailable;
            route.toolbarAction = DetailRoute::ToolbarAction::none;
            return route;
        }
        route.kind = DetailRoute::Kind::account;
        route.toolbarAction = DetailRoute::ToolbarAction::deleteAccount;
        // find_if stops at the first match, so with duplicate ids the earliest stored account
        // wins.
        route.account = *found;
        return route;
    }
    }
    return route;
}

EmptyStateCard::Input DetailRoute::unavailableCard()
{
    return { QObject::tr("Account unavailable"), QObject::tr("This account may have been removed."),
        QObject::tr("Back to Overview") };
}

QString DetailRoute::toolbarTitle(ToolbarAction action)
{
    switch (action) {
    case ToolbarAction::addAccount:
        return QObject::tr("Add Account");
    case ToolbarAction::deleteAccount:
        return QObject::tr("Delete Account");
    case ToolbarAction::none:
        break;
    }
    return {};
}

QString DetailRoute::toolbarSymbol(ToolbarAction action)
{
    switch (action) {
    case ToolbarAction::addAccount:
        return QStringLiteral("plus");
    case ToolbarAction::deleteAccount:
        return QStringLiteral("trash");
    case ToolbarAction::none:
        break;
    }
    return {};
}

} // namespace tallyvane
