/*
 * Names an editor session and finds the account it edits. A new account has the fixed id "new" and
 * no account. An existing one has its id in upper case without braces, and its account is the
 * first stored match, or null when none matches.
 */
#include "ui/shell/EditorState.h"

#include "store/ProviderAccount.h"

#include <algorithm>

namespace tallyvane {

QString EditorState::id() const
{
    if (kind == Kind::newAccount)
        return QStringLiteral("new");
    return accountID.toString(QUuid::WithoutBraces).toUpper();
}

std::shared_ptr<ProviderAccount> EditorState::account(
    const std::vector<std::shared_ptr<ProviderAccount>> &accounts) const
{
    if (kind == Kind::newAccount)
        return nullptr;
    const auto found = std::find_if(
        accounts.begin(), accounts.end(), [this](const auto &candidate) { return candidate->id() == accountID; });
    return found == accounts.end() ? nullptr : *found;
}

} // namespace tallyvane
