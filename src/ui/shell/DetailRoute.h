#pragma once

#include "ui/components/EmptyStateCard.h"
#include "workspace/SidebarSelection.h"

#include <QString>

#include <memory>
#include <vector>

namespace tallyvane {

class ProviderAccount;

// What the detail column shows for the sidebar's selection, and the one toolbar item that goes with it: the
// overview (all accounts, or one provider's under its name), a found account's page, or the unavailable card.
struct DetailRoute {
    enum class Kind { overview, account, unavailable };
    enum class ToolbarAction { none, addAccount, deleteAccount };

    Kind kind = Kind::overview;
    ToolbarAction toolbarAction = ToolbarAction::addAccount;
    // For the overview: its title and its accounts, in store order.
    QString title;
    std::vector<std::shared_ptr<ProviderAccount>> accounts;
    // For an account page: the first stored account with the selected id.
    std::shared_ptr<ProviderAccount> account;

    static EmptyStateCard::Input unavailableCard();
    static QString toolbarTitle(ToolbarAction action);
    static QString toolbarSymbol(ToolbarAction action);
};

DetailRoute routeFor(const SidebarSelection &selection, const std::vector<std::shared_ptr<ProviderAccount>> &accounts);

} // namespace tallyvane
