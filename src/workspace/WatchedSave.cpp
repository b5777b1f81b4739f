/*
 * Keeps a process-wide record, per store address, of the saves being watched: a count of
 * whole-save watches and a multiset of watched accounts. Each WatchedSave adds to this record when
 * it is built and takes back its own share when it is destroyed. Its scope is therefore the span
 * in which a save counts as watched. toldByWatchers reads the record against the store's unsaved
 * accounts.
 */
#include "workspace/WatchedSave.h"

#include "store/AccountStore.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tallyvane {

namespace {

// What each store has watched: whole saves, and accounts' parts.
struct Watches {
    int whole = 0;
    // A multiset, so two nested watches of one account each count, and the destructor erases only
    // a single copy.
    std::unordered_multiset<const ProviderAccount *> accounts;
};

std::unordered_map<const AccountStore *, Watches> &watches()
{
    static std::unordered_map<const AccountStore *, Watches> open;
    return open;
}

} // namespace

WatchedSave::WatchedSave(const AccountStore &store)
    : m_store(store)
{
    ++watches()[&m_store].whole;
}

WatchedSave::WatchedSave(const AccountStore &store, const ProviderAccount &account)
    : m_store(store)
    , m_account(&account)
{
    watches()[&m_store].accounts.insert(m_account);
}

WatchedSave::~WatchedSave()
{
    const auto entry = watches().find(&m_store);
    if (m_account)
        entry->second.accounts.erase(entry->second.accounts.find(m_account));
    else
        --entry->second.whole;
    // An emptied entry is dropped, so toldByWatchers then answers false for this store.
    if (entry->second.whole == 0 && entry->second.accounts.empty())
        watches().erase(entry);
}

bool WatchedSave::toldByWatchers(const AccountStore &store)
{
    const auto entry = watches().find(&store);
    if (entry == watches().end())
        return false;
    if (entry->second.whole > 0)
        return true;
    const std::vector<const ProviderAccount *> unsaved = store.unsavedAccounts();
    // Example: if A and B are unsaved and only A is watched, the answer is false; if nothing is
    // unsaved, it is true.
    return std::all_of(unsaved.begin(), unsaved.end(),
        [&entry](const ProviderAccount *account) { return entry->second.accounts.contains(account); });
}

bool WatchedSave::save(AccountStore &store, QString *errorDescription)
{
    const WatchedSave watched(store);
    return store.save(errorDescription);
}

bool WatchedSave::save(AccountStore &store, const ProviderAccount &account, QString *errorDescription)
{
    const WatchedSave watched(store, account);
    return store.save(errorDescription);
}

} // namespace tallyvane
