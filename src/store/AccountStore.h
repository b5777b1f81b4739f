#pragma once

#include "store/AccountRowCodec.h"
#include "store/ProviderAccount.h"
#include "store/StoreFile.h"
#include "store/StorePath.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace tallyvane {

// The persistent store of accounts: one SQLite file, one context, main thread only.
//
// Inserted, deleted and edited accounts are pending until `save()`, which writes them all in one transaction. An
// account whose rows SQLite refuses is left out of it and keeps its changes in memory for the next save, while the
// others are saved; a failure of the transaction itself keeps every pending change. An existing file that is not a
// store of ours, or is damaged, is refused and left untouched.
//
// Each account is one row; its history is kept in rows of its own, one per recorded snapshot, and read only when
// the account is asked for it. A store written with the previous layout (one history blob per account) is moved to
// this one in a single transaction when it is opened.
class AccountStore : public QObject {
    Q_OBJECT

public:
    // The environment variable that, when set and not empty, names the store file.
    static constexpr const char *kPathVariable = "TALLYVANE_STORE_PATH";

    // `TALLYVANE_STORE_PATH` when set and not empty, else "default.store" in the app-data location.
    static QString defaultPath();

    // Opens the store at `defaultPath()`, creating it when missing. On failure answers null and sets
    // `errorDescription` to a sentence that can follow "Unable to create the local tracker store: ".
    static std::unique_ptr<AccountStore> create(QString *errorDescription = nullptr);
    static std::unique_ptr<AccountStore> open(const QString &path, QString *errorDescription = nullptr);
    // Opens the store at the path already resolved (by the claim of one running copy, say), so the files it makes and
    // opens are the ones the caller named by it.
    static std::unique_ptr<AccountStore> open(const StorePath &path, QString *errorDescription = nullptr);
    // As above, with what the first look does with damage it finds (see StoreFile::Damage); `foundDamaged` is set when
    // the store is refused for that damage.
    static std::unique_ptr<AccountStore> open(
        const StorePath &path, QString *errorDescription, StoreFile::Damage damage, bool *foundDamaged = nullptr);

    ~AccountStore() override;

    // The path as given, which the sentences about the store name.
    QString path() const { return m_path.given(); }
    // Why the file cannot be written now (SQLite's reason, such as "attempt to write a readonly database"), found
    // without writing anything; empty when it can be.
    QString unwritableReason() const;

    // Every account in the store, oldest `createdAt` first; equal dates keep their insertion order.
    const std::vector<std::shared_ptr<ProviderAccount>> &accounts() const { return m_accounts; }
    // Rows of the file that are not in the list because a column could not be read, or that an older layout held and
    // could not be moved to this one: one sentence per row naming the row and its columns, empty when every row was
    // read. Such rows stay on disk exactly as they are.
    // Values read on demand (an account's snapshot, trends or history) that the file could not hand over when last
    // asked for are named here too, until a later read succeeds; they stay on disk as they are.
    QString errorText() const;

    // The first account in list order with this id.
    std::shared_ptr<ProviderAccount> account(const QUuid &id) const;

    // Joins the live list at once; written by the next successful save. Inserting an account twice does nothing.
    void insert(const std::shared_ptr<ProviderAccount> &account);
    // Leaves the live list at once; removed from the file by the next successful save.
    void remove(const std::shared_ptr<ProviderAccount> &account);

    // Writes every pending insertion, deletion and change in one transaction. An account whose rows cannot be written
    // keeps its changes pending while the others are saved; when the transaction itself fails nothing on disk changes
    // and every change stays pending. On any failure answers false, `errorDescription` says why (naming the accounts
    // not saved) and `saveFailed` is emitted.
    bool save(QString *errorDescription = nullptr);
    bool hasChanges() const;
    // Whether this account has changes, an insertion or a deletion that no save has written yet.
    bool hasChanges(const ProviderAccount &account) const;
    // The accounts that have such changes.
    std::vector<const ProviderAccount *> unsavedAccounts() const;
    // Deleted accounts whose removal no save has written yet, in the order of their rows.
    std::vector<std::shared_ptr<ProviderAccount>> pendingRemovals() const;
    // Why the last save did not write this account (or its removal): SQLite's reason, such as "attempt to write a
    // readonly database"; empty when it was written, or no reason was given.
    QString saveFailureReason(const ProviderAccount &account) const;

    // For tests: called after each row the save writes, with the count so far; answering false fails the save there.
    using SaveInterruption = std::function<bool(int rowsWritten)>;
    void setSaveInterruption(SaveInterruption interruption);

    // For tests: called while a store is set up or migrated, with the step ("set-up", "migration", "reordered",
    // "renamed", "summaries") and the count of accounts done so far, before the transaction commits.
    using OpenProbe = std::function<void(const QString &step, int done)>;
    static void setOpenProbe(OpenProbe probe);

signals:
    // The live list changed: an account was inserted or deleted, or a creation date moved one.
    void accountsChanged();
    // An attribute of this account changed.
    void accountChanged(const QUuid &id);
    // A save failed, for some accounts or for all; `description` is the sentence `save` gave.
    void saveFailed(const QString &description);

private:
    friend class ProviderAccount;

    AccountStore(StorePath path, QString connectionName);

    QSqlDatabase database() const;
    bool load(QString *errorDescription);

    // What the account reads from the store on demand. Each answers nothing (or false) when the file could not hand
    // it over, and names it in the error text until a read of it succeeds again.
    struct StoredSnapshot {
        std::optional<QByteArray> data;
        QByteArray summary;
    };
    // The current snapshot (absent: NULL) with its stored summary.
    std::optional<StoredSnapshot> readSnapshot(const ProviderAccount &account) const;
    // The stored trends; empty when it has none, or none of a type to read.
    std::optional<QByteArray> readTrendData(const ProviderAccount &account) const;
    // The readable history rows of the account, in position order.
    bool readHistory(const ProviderAccount &account, ProviderAccount::HistoryRead what,
        std::vector<ProviderAccount::HistoryEntry> &entries) const;
    // `sql`, prepared to run forward only with the primary key of the account's row bound; nothing when the account
    // has no row on disk.
    std::optional<QSqlQuery> rowQuery(const ProviderAccount &account, const QString &sql) const;
    // Notes how a read of `value` went: `failure` is SQLite's reason, nothing when it succeeded.
    void noteRead(const ProviderAccount &account, const QString &value, const std::optional<QString> &failure) const;

    void adopt(const std::shared_ptr<ProviderAccount> &account, bool newRow);
    void sortAccounts();
    void accountDidChange(ProviderAccount &account, ProviderAccount::Attribute attribute);

    StorePath m_path;
    QString m_connectionName;
    std::vector<std::shared_ptr<ProviderAccount>> m_accounts;

    // Row of each account that has one on disk; the file's rows are keyed by their own primary key because the
    // account id is not required to be unique.
    std::unordered_map<const ProviderAccount *, qint64> m_rowIds;
    // Insertion order, the tie-break for equal creation dates.
    std::unordered_map<const ProviderAccount *, quint64> m_sequence;
    quint64 m_nextSequence = 0;
    std::unordered_set<const ProviderAccount *> m_dirty;
    // Stored bytes of texts that do not read back as they are, so a save of the row writes them unchanged.
    std::unordered_map<const ProviderAccount *, AccountRowCodec::KeptTexts> m_keptTexts;
    // Deleted accounts whose rows are still on disk, by row. Kept alive until the deletion is saved, so a
    // re-insertion finds its row again.
    std::unordered_map<qint64, std::shared_ptr<ProviderAccount>> m_deletedAccounts;

    SaveInterruption m_saveInterruption;
    // The reasons the last save gave: per account not written, and for the whole save when it failed as one.
    std::unordered_map<const ProviderAccount *, QString> m_saveFailureReasons;
    QString m_lastSaveReason;
    QString m_errorText;
    // Values that could not be read when last asked for, with the sentence that names them.
    struct ReadFailure {
        const ProviderAccount *account;
        QString value;
        QString sentence;
    };
    mutable std::vector<ReadFailure> m_readFailures;
};

} // namespace tallyvane
