#pragma once

#include <QString>

#include <memory>

namespace tallyvane {

class AccountStore;
class StorePath;

// Opens the one store before any window exists. There is no fallback: a store path that cannot be used ends the
// program rather than quietly opening another store.
class StoreSetup {
public:
    StoreSetup() = delete;

    static inline const QString kFailurePrefix = QStringLiteral("Unable to create the local tracker store: ");

    // The store at `path`: the one `TALLYVANE_STORE_PATH` names (used verbatim when set and not empty), else the
    // default one, resolved once for the claim of one running copy and the store alike. On failure answers null and
    // sets `failureMessage` to the line to print.
    static std::unique_ptr<AccountStore> create(const StorePath &path, QString *failureMessage);

    static inline const QString kUnreadablePrefix
        = QStringLiteral("Some accounts of the local tracker store could not be read: ");

    // The line to print when the store opened but rows of it could not be read (they stay in the file, out of the
    // list); empty when every row was read.
    static QString unreadableMessage(const AccountStore &store);

    static inline const QString kUnwritableText = QStringLiteral("Tallyvane cannot save to its store.");

    // What the warning at start-up and its line on standard error say under kUnwritableText, when the store cannot
    // be written: the file and SQLite's reason. Empty when it can be written.
    static QString unwritableDetails(const AccountStore &store);
};

} // namespace tallyvane
