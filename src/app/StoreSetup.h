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
    // sets `failureMessage` to the line to print, and `foundDamaged` when the first look found the store damaged: the
    // one refusal that a user may choose to open past (`openPastDamage`).
    static std::unique_ptr<AccountStore> create(
        const StorePath &path, QString *failureMessage, bool *foundDamaged = nullptr);

    // The store at `path`, which the first look found damaged, opened as SQLite opens it (at its last intact save)
    // once its files are copied, byte for byte, beside it (StoreCopy). Nothing is opened when the copy cannot be made.
    struct PastDamage {
        // The open store; null when the copy or the opening failed.
        std::unique_ptr<AccountStore> store;
        // Where the store's copy is; empty when none was made.
        QString copy;
        // Why the copy could not be made (the system's words), when it could not.
        QString copyFailure;
        // The line to print when the copy was made but the store could not be opened all the same.
        QString failureMessage;
    };
    // `copy` is the copy's path (StoreCopy::nameFor), or the first free one after it.
    static PastDamage openPastDamage(const StorePath &path, const QString &copy);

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
