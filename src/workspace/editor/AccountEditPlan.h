#pragma once

#include "domain/Instant.h"
#include "store/ProviderAccountValues.h"
#include "workspace/editor/EditorForm.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace tallyvane {

class ProviderAccount;

// What a save of the editor will write, worked out in full before anything is written: the account's attributes
// as they will be stored, and what happens to its key.
struct AccountEdit {
    ProviderAccountValues values;
    // The history's entries as the save leaves them, oldest first, each byte for byte as stored whether it decodes
    // or not (kept in rows of their own, so not among `values`); written only when `historyChanged` (cleared, or a
    // snapshot recorded).
    std::vector<QByteArray> history;
    bool historyChanged = false;
    bool isNew = false;
    // The trimmed key to store under the account's reference (API-key mode only).
    std::optional<QString> keyToStore;
    // The stored key no longer fits the account's provider or mode. Removed only once the store has saved, and
    // only when no new key replaces it.
    bool removeStoredKey = false;
};

// Every check of a save, run on a detached copy of the account so a failed check leaves the live account and the
// secret store as they were.
class AccountEditPlan {
public:
    AccountEditPlan() = delete;

    static const QString kBudgetLinesMessage;
    static const QString kKeyLineBreakMessage;
    static const QString kCredentialNotSavedMessage;
    static const QString kNotSavedLocallyMessage;
    // kNotSavedLocallyMessage with the store's reason, when it gave one.
    static QString notSavedLocallyMessage(const QString &reason);

    // `existing` is the stored account being edited, or null for a new one (which gets `newID` and `now` as its
    // creation time). Gives the first failing check's sentence (budget lines, the key, then the manual allowances)
    // or the edit; an account whose snapshot or history cannot be read from the store now is not saved locally.
    static std::variant<QString, AccountEdit> make(
        const EditorForm &form, const ProviderAccount *existing, Instant now, const QUuid &newID);

    // The key as it is tested and stored: trimmed at both ends. Nothing when it holds a line break or another
    // control character inside, which must never reach a request header.
    static std::optional<QString> cleanKey(const QString &typed);

    // A whole decimal number with an optional sign and nothing else; anything else, and a negative number, is 0.
    static qint64 agentCount(const QString &text);

    // Whether the account counts as sample data with this mode and sample flag.
    static bool isSampleData(ConnectionMode mode, bool sampleDataEnabled);
};

} // namespace tallyvane
