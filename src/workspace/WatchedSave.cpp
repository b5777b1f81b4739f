#include "workspace/WatchedSave.h"

#include "store/AccountStore.h"

#include <unordered_map>

namespace tallyvane {

namespace {

// How many watches each store has open.
std::unordered_map<const AccountStore *, int> &watches()
{
    static std::unordered_map<const AccountStore *, int> open;
    return open;
}

} // namespace

WatchedSave::WatchedSave(const AccountStore &store)
    : m_store(store)
{
    ++watches()[&m_store];
}

WatchedSave::~WatchedSave()
{
    const auto entry = watches().find(&m_store);
    if (--entry->second == 0)
        watches().erase(entry);
}

bool WatchedSave::isWatched(const AccountStore &store)
{
    return watches().contains(&store);
}

bool WatchedSave::save(AccountStore &store, QString *errorDescription)
{
    const WatchedSave watched(store);
    return store.save(errorDescription);
}

} // namespace tallyvane
