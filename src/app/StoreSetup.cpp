/*
 * Opens the store through `AccountStore::open`, first with damage refused. Only on the user's
 * choice is it opened with damage passed over, and only after `StoreCopy` has copied its files.
 * Each failure description is turned into a line to print.
 */
#include "app/StoreSetup.h"

#include "store/AccountStore.h"
#include "store/StoreCopy.h"

#include <QDir>

namespace tallyvane {

std::unique_ptr<AccountStore> StoreSetup::create(const StorePath &path, QString *failureMessage, bool *foundDamaged)
{
    QString description;
    std::unique_ptr<AccountStore> store
        = AccountStore::open(path, &description, StoreFile::Damage::refused, foundDamaged);
    // `failureMessage` may be null; it is written only on failure.
    if (!store && failureMessage)
        *failureMessage = kFailurePrefix + description;
    return store;
}

StoreSetup::PastDamage StoreSetup::openPastDamage(const StorePath &path, const QString &copy)
{
    PastDamage result;
    const StoreCopy::Made made = StoreCopy::make(path, copy);
    // On a failed copy, `copy` stays empty, which is how `DamagedStoreWindow` tells this case from
    // a failed opening.
    if (!made.failure.isEmpty()) {
        result.copyFailure = made.failure;
        return result;
    }
    result.copy = made.path;
    QString description;
    // Damage is passed over only once the copy exists.
    result.store = AccountStore::open(path, &description, StoreFile::Damage::passedOver);
    if (!result.store)
        result.failureMessage = kFailurePrefix + description;
    return result;
}

QString StoreSetup::unwritableDetails(const AccountStore &store)
{
    const QString reason = store.unwritableReason();
    if (reason.isEmpty())
        return {};
    return QStringLiteral("\u201C%1\u201D cannot be written (%2). Accounts and changes you make now are not kept "
                          "after you quit.")
        .arg(QDir::toNativeSeparators(store.path()), reason);
}

QString StoreSetup::unreadableMessage(const AccountStore &store)
{
    // An empty error text means every row was read.
    return store.errorText().isEmpty() ? QString() : kUnreadablePrefix + store.errorText();
}

} // namespace tallyvane
