#pragma once

class QString;

namespace tallyvane {

class AccountStore;
class ProviderAccount;

// Marks the saves of a store made while it lives as saves the user is looking at: the whole of the save at quit, or
// one account's part in it (the editor's Save, the wizard's new account). Each tells the user of a failure in its own
// words, so the app-wide notice of failed saves leaves a failure alone when nothing but what is watched failed; any
// other account left unsaved is told by the notice as in a save nobody is looking at. Main thread only; nests.
class WatchedSave {
public:
    // Watches the whole save.
    explicit WatchedSave(const AccountStore &store);
    // Watches one account's part in the save.
    WatchedSave(const AccountStore &store, const ProviderAccount &account);
    ~WatchedSave();

    WatchedSave(const WatchedSave &) = delete;
    WatchedSave &operator=(const WatchedSave &) = delete;

    // Whether what a save of this store left unsaved now is all told by those watching it.
    static bool toldByWatchers(const AccountStore &store);
    // Saves `store` as a save the user is looking at; answers as `AccountStore::save` does.
    static bool save(AccountStore &store, QString *errorDescription = nullptr);
    // Saves `store` with `account`'s part looked at; answers as `AccountStore::save` does.
    static bool save(AccountStore &store, const ProviderAccount &account, QString *errorDescription = nullptr);

private:
    const AccountStore &m_store;
    const ProviderAccount *m_account = nullptr;
};

} // namespace tallyvane
