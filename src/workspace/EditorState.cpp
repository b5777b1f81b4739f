/*
 * Turns an editor state into its identity: "new" or the account's uuid text.
 */
#include "workspace/EditorState.h"

#include "domain/UuidText.h"

namespace tallyvane {

QString EditorState::id() const
{
    if (kind == Kind::newAccount)
        return QStringLiteral("new");
    return uuidText(accountID);
}

} // namespace tallyvane
