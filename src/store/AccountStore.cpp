#include "store/AccountStore.h"

#include "domain/PrivateFiles.h"
#include "store/SaveTransaction.h"
#include "store/StoreFile.h"
#include "store/StoreSchema.h"
#include "store/StoreSql.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <compare>
#include <utility>

namespace tallyvane {

QString AccountStore::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable(kPathVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/default.store");
}

std::unique_ptr<AccountStore> AccountStore::create(QString *errorDescription)
{
    return open(defaultPath(), errorDescription);
}

void AccountStore::setOpenProbe(OpenProbe probe)
{
    StoreSchema::setOpenProbe(std::move(probe));
}

AccountStore::AccountStore(StorePath path, QString connectionName)
    : m_path(std::move(path))
    , m_connectionName(std::move(connectionName))
{
}

std::unique_ptr<AccountStore> AccountStore::open(const QString &path, QString *errorDescription)
{
    return open(StorePath(path), errorDescription);
}

std::unique_ptr<AccountStore> AccountStore::open(const StorePath &path, QString *errorDescription)
{
    return open(path, errorDescription, StoreFile::Damage::refused);
}

std::unique_ptr<AccountStore> AccountStore::open(
    const StorePath &path, QString *errorDescription, StoreFile::Damage damage, bool *foundDamaged)
{
    const StoreFile::Look look = StoreFile::look(path, errorDescription, damage, foundDamaged);
    if (look == StoreFile::Look::refused)
        return nullptr;

    // Only now, with the file known to be ours or empty, may SQLite open it for writing; its pending log stays out
    // of it until it has been read whole.
    const StoreFile::LogKeeper keeper(path);
    // Made by the app, the file is the user's alone, and so are the log and the shared index SQLite makes beside it
    // with its mode: made where a link leads, not on the link. If it cannot be made, SQLite says why when it opens it.
    if (look == StoreFile::Look::fresh)
        static_cast<void>(PrivateFiles::makeFile(path.real()));
    const QString connectionName = QStringLiteral("tallyvane-store-") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<AccountStore> store(new AccountStore(path, connectionName));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // The real path, so SQLite (which follows links on its own) has none left to follow.
    db.setDatabaseName(path.real());
    if (!db.open()) {
        StoreSql::setError(errorDescription,
            StoreSql::describe(QStringLiteral("%1 could not be opened").arg(path.given()), db.lastError()));
        return nullptr;
    }
    const bool ready = look == StoreFile::Look::fresh ? StoreSchema::initialize(db, path, errorDescription)
                                                      : StoreSchema::verify(db, path, errorDescription);
    if (!ready || !store->load(errorDescription))
        return nullptr;
    return store;
}

namespace {

constexpr int kLoadCachePages = 16;

// Sets the connection's page cache to `pages` for its lifetime, then back to what it was; best effort, as the cache
// size only weighs on speed and memory.
class ScopedCacheSize {
public:
    ScopedCacheSize(QSqlDatabase &db, int pages)
        : m_db(db)
    {
        QSqlError error;
        m_previous = StoreSql::pragma(m_db, QStringLiteral("cache_size"), error);
        if (m_previous)
            QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size = %1").arg(pages));
    }
    ~ScopedCacheSize()
    {
        if (m_previous)
            QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size = %1").arg(*m_previous));
    }
    ScopedCacheSize(const ScopedCacheSize &) = delete;
    ScopedCacheSize &operator=(const ScopedCacheSize &) = delete;

private:
    QSqlDatabase &m_db;
    std::optional<qint64> m_previous;
};

} // namespace

bool AccountStore::load(QString *errorDescription)
{
    QSqlDatabase db = database();
    // The load reads each page of the table once, so a few pages of cache serve it as well as SQLite's default two
    // megabytes, without taking fresh memory for every page it reads; the default is back once the rows are in.
    const ScopedCacheSize fewPages(db, kLoadCachePages);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto failed = [&] {
        StoreSql::setError(errorDescription, StoreFile::unreadable(m_path, query.lastError()));
        return false;
    };
    // The trends and the snapshot are left out: the first screen reads neither.
    if (!query.exec(AccountRowCodec::selectSql(StoreSchema::kAccountTable, false)))
        return failed();
    QStringList unreadable;
    QHash<QUuid, qint64> rowOfId;
    while (query.next()) {
        AccountRowCodec::Row row = AccountRowCodec::read(query, false);
        if (row.problems.isEmpty()) {
            // Two accounts of one id could not be told apart by anything that finds an account by its id.
            const auto earlier = rowOfId.constFind(row.values.id);
            if (earlier != rowOfId.constEnd())
                row.problems << QStringLiteral("id is also row %1's").arg(*earlier);
            else
                rowOfId.insert(row.values.id, row.pk);
        }
        if (!row.problems.isEmpty()) {
            // Never turned into an account: a save would rewrite it, and bad ids would all become the same one.
            unreadable << QStringLiteral("Row %1 could not be read and was left as it is (%2).")
                              .arg(QString::number(row.pk), row.problems.join(QStringLiteral("; ")));
            continue;
        }
        auto account = std::make_shared<ProviderAccount>(
            ProviderAccount::StoreKey {}, std::move(row.values), std::move(row.summaryData), row.snapshotLeftOut);
        m_rowIds[account.get()] = row.pk;
        if (!row.keptTexts.empty())
            m_keptTexts[account.get()] = std::move(row.keptTexts);
        adopt(account, false);
    }
    if (query.lastError().isValid())
        return failed();
    query.finish();
    unreadable << StoreSchema::keptRows(db);
    m_errorText = unreadable.join(QLatin1Char(' '));
    sortAccounts();
    return true;
}

AccountStore::~AccountStore()
{
    for (const auto &account : m_accounts)
        account->leaveStore({}, true);
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase AccountStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

std::shared_ptr<ProviderAccount> AccountStore::account(const QUuid &id) const
{
    const auto found = std::find_if(
        m_accounts.begin(), m_accounts.end(), [&id](const auto &account) { return account->id() == id; });
    return found == m_accounts.end() ? nullptr : *found;
}

void AccountStore::adopt(const std::shared_ptr<ProviderAccount> &account, bool newRow)
{
    account->joinStore({}, *this, newRow);
    m_sequence[account.get()] = m_nextSequence++;
    m_accounts.push_back(account);
}

void AccountStore::insert(const std::shared_ptr<ProviderAccount> &account)
{
    if (!account || account->store())
        return;
    // An account deleted and inserted again before a save keeps its row.
    const auto deleted = std::find_if(m_deletedAccounts.begin(), m_deletedAccounts.end(),
        [&account](const auto &entry) { return entry.second == account; });
    const bool newRow = deleted == m_deletedAccounts.end();
    if (!newRow) {
        m_rowIds[account.get()] = deleted->first;
        m_deletedAccounts.erase(deleted);
    }
    adopt(account, newRow);
    m_dirty.insert(account.get());
    sortAccounts();
    emit accountsChanged();
}

void AccountStore::remove(const std::shared_ptr<ProviderAccount> &reference)
{
    // The argument may be a reference into the live list, which the erase below would change under it.
    const std::shared_ptr<ProviderAccount> account = reference;
    const auto found = std::find(m_accounts.begin(), m_accounts.end(), account);
    if (found == m_accounts.end())
        return;
    account->leaveStore({}, false);
    std::erase_if(m_readFailures, [&account](const ReadFailure &failure) { return failure.account == account.get(); });
    m_accounts.erase(found);
    m_dirty.erase(account.get());
    m_sequence.erase(account.get());
    if (const auto row = m_rowIds.find(account.get()); row != m_rowIds.end()) {
        m_deletedAccounts[row->second] = account;
        m_rowIds.erase(row);
    } else {
        // Never on disk, so nothing of it is left to save; its address may be taken by another account.
        m_saveFailureReasons.erase(account.get());
    }
    emit accountsChanged();
}

void AccountStore::sortAccounts()
{
    std::sort(m_accounts.begin(), m_accounts.end(), [this](const auto &left, const auto &right) {
        const auto order = std::strong_order(left->createdAt(), right->createdAt());
        if (order != 0)
            return order < 0;
        return m_sequence.at(left.get()) < m_sequence.at(right.get());
    });
}

void AccountStore::accountDidChange(ProviderAccount &account, ProviderAccount::Attribute attribute)
{
    m_dirty.insert(&account);
    emit accountChanged(account.id());
    if (attribute == ProviderAccount::Attribute::createdAt) {
        sortAccounts();
        emit accountsChanged();
    }
}

bool AccountStore::hasChanges() const
{
    return !m_dirty.empty() || !m_deletedAccounts.empty();
}

bool AccountStore::hasChanges(const ProviderAccount &account) const
{
    return m_dirty.contains(&account)
        || std::any_of(m_deletedAccounts.begin(), m_deletedAccounts.end(),
            [&account](const auto &entry) { return entry.second.get() == &account; });
}

std::vector<const ProviderAccount *> AccountStore::unsavedAccounts() const
{
    std::vector<const ProviderAccount *> unsaved(m_dirty.begin(), m_dirty.end());
    for (const auto &[pk, account] : m_deletedAccounts)
        unsaved.push_back(account.get());
    return unsaved;
}

void AccountStore::setSaveInterruption(SaveInterruption interruption)
{
    m_saveInterruption = std::move(interruption);
}

bool AccountStore::save(QString *errorDescription)
{
    if (!hasChanges())
        return true;
    const auto failed = [&](const QString &description) {
        StoreSql::setError(errorDescription, description);
        emit saveFailed(description);
        return false;
    };
    m_saveFailureReasons.clear();
    m_lastSaveReason.clear();
    SaveTransaction transaction(database(), m_saveInterruption);
    if (!transaction.begin()) {
        m_lastSaveReason = transaction.transactionReason();
        return failed(transaction.failure());
    }
    // Keeps the reason an account's write failed with, for the messages that name it.
    const auto noting = [this](const ProviderAccount *account, bool written, const QString &reason) {
        if (!written)
            m_saveFailureReasons[account] = reason;
        return written;
    };

    std::vector<qint64> deletedRows;
    for (auto entry = m_deletedAccounts.begin(); !transaction.isLost() && entry != m_deletedAccounts.end(); ++entry) {
        const qint64 pk = entry->first;
        const ProviderAccount *removed = entry->second.get();
        if (transaction.contain(entry->second->displayName(), "removed",
                [&](QString &reason) { return noting(removed, transaction.removeAccount(pk, reason), reason); }))
            deletedRows.push_back(pk);
    }

    std::unordered_map<const ProviderAccount *, qint64> insertedRows;
    // Each written account with the summary written of it.
    std::vector<std::pair<ProviderAccount *, std::optional<QByteArray>>> written;
    for (auto account = m_accounts.begin(); !transaction.isLost() && account != m_accounts.end(); ++account) {
        ProviderAccount *raw = account->get();
        if (!m_dirty.contains(raw))
            continue;
        const auto row = m_rowIds.find(raw);
        const auto kept = m_keptTexts.find(raw);
        qint64 pk = 0;
        const ProviderAccount::PendingWrite write = raw->pendingWrite({});
        const bool saved = transaction.contain(raw->displayName(), "saved", [&](QString &reason) {
            return noting(raw,
                transaction.writeAccount(write.values, write.withSnapshot, write.trendData, write.summaryData,
                    kept == m_keptTexts.end() ? AccountRowCodec::KeptTexts {} : kept->second,
                    row == m_rowIds.end() ? std::nullopt : std::optional<qint64>(row->second), pk, reason)
                    && (!write.withHistory
                        || transaction.writeHistory(
                            write.history, write.historyReplaced, write.historyKnown, pk, reason)),
                reason);
        });
        if (!saved)
            continue;
        if (row == m_rowIds.end())
            insertedRows[raw] = pk;
        written.emplace_back(raw, write.summaryData);
    }

    if (!transaction.finish()) {
        m_lastSaveReason = transaction.transactionReason();
        return failed(transaction.failure());
    }
    // Row ids are only taken over once the transaction has committed.
    m_rowIds.insert(insertedRows.begin(), insertedRows.end());
    for (const auto &[account, summary] : written) {
        m_dirty.erase(account);
        account->markSaved({}, summary);
    }
    for (const qint64 pk : deletedRows) {
        m_keptTexts.erase(m_deletedAccounts.at(pk).get());
        m_deletedAccounts.erase(pk);
    }
    const QString failure = transaction.failure();
    return failure.isEmpty() || failed(failure);
}

} // namespace tallyvane
