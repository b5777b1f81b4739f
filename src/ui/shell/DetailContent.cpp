/*
 * Turns the sidebar's selection and the stored accounts into the card the detail column shows. A
 * selection with no matching accounts gets the add-account card. One with accounts gets a pending
 * card named after the overview, provider or account. An account id no longer stored gets the
 * unavailable card. Only the add-account and unavailable cards carry an action title.
 */
#include "ui/shell/DetailContent.h"

#include "store/ProviderAccount.h"

#include <QObject>

#include <algorithm>

namespace tallyvane {

namespace {

DetailContent noAccounts()
{
    return { DetailContent::Kind::noAccounts, QObject::tr("No accounts in this view"),
        QObject::tr("Add an account to start tracking provider-native limits, reset times, and freshness."),
        QObject::tr("Add Account") };
}

DetailContent pending(const QString &title, const QString &message)
{
    // Pending cards leave the action empty, so they show only a title and a message.
    return { DetailContent::Kind::accountsPending, title, message, std::nullopt };
}

} // namespace

DetailContent DetailContent::forSelection(
    const SidebarSelection &selection, const std::vector<std::shared_ptr<ProviderAccount>> &accounts)
{
    switch (selection.kind) {
    case SidebarSelection::Kind::overview:
        if (accounts.empty())
            return noAccounts();
        return pending(QObject::tr("Overview"), QObject::tr("The dashboard is not available in this build yet."));
    case SidebarSelection::Kind::provider: {
        // A provider counts as empty unless at least one account matches it; two accounts of other
        // providers still give the no-accounts card.
        const bool any = std::any_of(accounts.begin(), accounts.end(),
            [&selection](const auto &account) { return account->provider() == selection.provider; });
        if (!any)
            return noAccounts();
        return pending(
            displayName(selection.provider), QObject::tr("The dashboard is not available in this build yet."));
    }
    case SidebarSelection::Kind::account: {
        const auto found = std::find_if(accounts.begin(), accounts.end(),
            [&selection](const auto &account) { return account->id() == selection.accountID; });
        if (found == accounts.end())
            return { Kind::accountUnavailable, QObject::tr("Account unavailable"),
                QObject::tr("This account may have been removed."), QObject::tr("Back to Overview") };
        return pending((*found)->displayName(), QObject::tr("The account page is not available in this build yet."));
    }
    }
    // Reached only if no case returns, as for a value outside the enumerators; it falls back to
    // the add-account card.
    return noAccounts();
}

} // namespace tallyvane
