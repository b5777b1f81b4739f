#pragma once

#include "workspace/SidebarSelection.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane {

class ProviderAccount;

// What the main window's detail column shows for the sidebar's selection, as a card with an optional action.
struct DetailContent {
    enum class Kind {
        // The overview or a provider with no accounts: the action adds one.
        noAccounts,
        // Accounts to show; their dashboard and account page are not part of this build, so the card says so
        // instead of showing made-up figures.
        accountsPending,
        // A selected account that no longer exists: the action goes back to the overview.
        accountUnavailable,
    };

    Kind kind = Kind::noAccounts;
    QString title;
    QString message;
    std::optional<QString> actionTitle;

    static DetailContent forSelection(
        const SidebarSelection &selection, const std::vector<std::shared_ptr<ProviderAccount>> &accounts);
};

} // namespace tallyvane
