#include "app/StoreSetup.h"

#include "store/AccountStore.h"

namespace tallyvane {

std::unique_ptr<AccountStore> StoreSetup::create(QString *failureMessage)
{
    QString description;
    std::unique_ptr<AccountStore> store = AccountStore::create(&description);
    if (!store && failureMessage)
        *failureMessage = kFailurePrefix + description;
    return store;
}

QString StoreSetup::unreadableMessage(const AccountStore &store)
{
    return store.errorText().isEmpty() ? QString() : kUnreadablePrefix + store.errorText();
}

} // namespace tallyvane
