#pragma once

class QString;

namespace tallyvane {

class AccountStore;

// Marks the saves of a store made while it lives as saves the user is looking at: the editor's Save, the wizard's
// new account, the save at quit. Each tells the user of a failure in its own words, so the app-wide notice of failed
// saves, which is for saves nobody is looking at (refreshes, actions), leaves them alone. Main thread only; nests.
class WatchedSave {
public:
    explicit WatchedSave(const AccountStore &store);
    ~WatchedSave();

    WatchedSave(const WatchedSave &) = delete;
    WatchedSave &operator=(const WatchedSave &) = delete;

    // Whether a save of this store now is one the user is looking at.
    static bool isWatched(const AccountStore &store);
    // Saves `store` as a save the user is looking at; answers as `AccountStore::save` does.
    static bool save(AccountStore &store, QString *errorDescription = nullptr);

private:
    const AccountStore &m_store;
};

} // namespace tallyvane
