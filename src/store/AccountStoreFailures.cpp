// What the store can tell of the saves that did not go through: the file that cannot be written, the deletions not
// saved yet, and why each account was left out of the last save.
#include "store/AccountStore.h"

#include "store/StoreSql.h"

#include <QSqlDatabase>

#include <algorithm>

namespace tallyvane {

QString AccountStore::unwritableReason() const
{
    QSqlDatabase db = database();
    return StoreSql::writeFailure(db);
}

std::vector<std::shared_ptr<ProviderAccount>> AccountStore::pendingRemovals() const
{
    std::vector<std::pair<qint64, std::shared_ptr<ProviderAccount>>> rows(
        m_deletedAccounts.begin(), m_deletedAccounts.end());
    std::sort(rows.begin(), rows.end(), [](const auto &left, const auto &right) { return left.first < right.first; });
    std::vector<std::shared_ptr<ProviderAccount>> removals;
    removals.reserve(rows.size());
    for (auto &row : rows)
        removals.push_back(std::move(row.second));
    return removals;
}

QString AccountStore::saveFailureReason(const ProviderAccount &account) const
{
    if (const auto found = m_saveFailureReasons.find(&account); found != m_saveFailureReasons.end())
        return found->second;
    return hasChanges(account) ? m_lastSaveReason : QString();
}

} // namespace tallyvane
