#include "store/AccountStore.h"

#include "domain/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <compare>

namespace tallyvane {

namespace {

// Marks a file as ours (PRAGMA application_id), so a foreign SQLite file is never taken over.
constexpr qint64 kApplicationId = 0x54567631; // "TVv1"
constexpr int kSchemaVersion = 1;
const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
const QString kTable = QStringLiteral("ProviderAccount");

struct Column {
    const char *name;
    const char *type;
    bool required;
};

// The 21 attributes in schema order; the rows' own primary key "pk" comes first.
constexpr std::array<Column, ProviderAccount::kAttributeCount> kColumns = { {
    { "id", "TEXT", true },
    { "providerRaw", "TEXT", true },
    { "label", "TEXT", true },
    { "accountKindRaw", "TEXT", true },
    { "planName", "TEXT", true },
    { "detectedMetadataData", "BLOB", false },
    { "identityDetail", "TEXT", false },
    { "modelScope", "TEXT", false },
    { "agentScope", "TEXT", false },
    { "agentRosterText", "TEXT", false },
    { "agentBudgetsData", "BLOB", false },
    { "agentCount", "INTEGER", false },
    { "renewalDate", "REAL", false },
    { "connectionModeRaw", "TEXT", true },
    { "createdAt", "REAL", true },
    { "lastRefreshAt", "REAL", false },
    { "syncStatusRaw", "TEXT", true },
    { "syncMessage", "TEXT", true },
    { "snapshotData", "BLOB", false },
    { "snapshotHistoryData", "BLOB", false },
    { "sampleDataEnabled", "INTEGER", true },
} };

QString joinedColumns(const QString &pattern)
{
    QStringList parts;
    for (const Column &column : kColumns)
        parts << pattern.arg(QLatin1String(column.name));
    return parts.join(QStringLiteral(", "));
}

QString createTableSql()
{
    QStringList parts { QStringLiteral("pk INTEGER PRIMARY KEY") };
    for (const Column &column : kColumns) {
        parts << QStringLiteral("%1 %2%3").arg(QLatin1String(column.name), QLatin1String(column.type),
            column.required ? QStringLiteral(" NOT NULL") : QString());
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(kTable, parts.join(QStringLiteral(", ")));
}

// Every column, then one "is null" flag per column: the driver reads a zero-length blob as a null byte array, so
// absence is asked of SQLite itself.
QString selectSql()
{
    return QStringLiteral("SELECT pk, %1, %2 FROM %3 ORDER BY pk")
        .arg(joinedColumns(QStringLiteral("%1")), joinedColumns(QStringLiteral("%1 IS NULL")), kTable);
}

QString insertSql()
{
    QStringList marks;
    for (size_t index = 0; index < kColumns.size(); ++index)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(kTable, joinedColumns(QStringLiteral("%1")), marks.join(QStringLiteral(", ")));
}

QString updateSql()
{
    return QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?").arg(kTable, joinedColumns(QStringLiteral("%1 = ?")));
}

// The driver binds a null QString or QByteArray as SQL NULL, so present empty values are bound as non-null ones.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QVariant optionalText(const std::optional<QString> &value)
{
    return value ? text(*value) : QVariant(QMetaType::fromType<QString>());
}

QVariant optionalBytes(const std::optional<QByteArray> &value)
{
    if (!value)
        return QVariant(QMetaType::fromType<QByteArray>());
    return value->isNull() ? QVariant(QByteArray("", 0)) : QVariant(*value);
}

template <typename T> QVariant optionalNumber(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<T>());
}

void bindValues(QSqlQuery &query, const ProviderAccountValues &values)
{
    query.addBindValue(uuidText(values.id));
    query.addBindValue(text(values.providerRaw));
    query.addBindValue(text(values.label));
    query.addBindValue(text(values.accountKindRaw));
    query.addBindValue(text(values.planName));
    query.addBindValue(optionalBytes(values.detectedMetadataData));
    query.addBindValue(optionalText(values.identityDetail));
    query.addBindValue(optionalText(values.modelScope));
    query.addBindValue(optionalText(values.agentScope));
    query.addBindValue(optionalText(values.agentRosterText));
    query.addBindValue(optionalBytes(values.agentBudgetsData));
    query.addBindValue(optionalNumber(values.agentCount));
    query.addBindValue(optionalNumber(values.renewalDate));
    query.addBindValue(text(values.connectionModeRaw));
    query.addBindValue(values.createdAt);
    query.addBindValue(optionalNumber(values.lastRefreshAt));
    query.addBindValue(text(values.syncStatusRaw));
    query.addBindValue(text(values.syncMessage));
    query.addBindValue(optionalBytes(values.snapshotData));
    query.addBindValue(optionalBytes(values.snapshotHistoryData));
    query.addBindValue(values.sampleDataEnabled ? 1 : 0);
}

// Reads one row of `selectSql()`; column 0 is the primary key.
class RowReader {
public:
    explicit RowReader(const QSqlQuery &query)
        : m_query(query)
    {
    }

    ProviderAccountValues values() const
    {
        ProviderAccountValues values;
        values.id = QUuid::fromString(value(0).toString());
        values.providerRaw = value(1).toString();
        values.label = value(2).toString();
        values.accountKindRaw = value(3).toString();
        values.planName = value(4).toString();
        values.detectedMetadataData = bytes(5);
        values.identityDetail = optionalText(6);
        values.modelScope = optionalText(7);
        values.agentScope = optionalText(8);
        values.agentRosterText = optionalText(9);
        values.agentBudgetsData = bytes(10);
        values.agentCount = isNull(11) ? std::nullopt : std::optional<qint64>(value(11).toLongLong());
        values.renewalDate = optionalDate(12);
        values.connectionModeRaw = value(13).toString();
        values.createdAt = value(14).toDouble();
        values.lastRefreshAt = optionalDate(15);
        values.syncStatusRaw = value(16).toString();
        values.syncMessage = value(17).toString();
        values.snapshotData = bytes(18);
        values.snapshotHistoryData = bytes(19);
        values.sampleDataEnabled = value(20).toLongLong() != 0;
        return values;
    }

private:
    QVariant value(int column) const { return m_query.value(1 + column); }
    bool isNull(int column) const { return m_query.value(1 + ProviderAccount::kAttributeCount + column).toBool(); }

    std::optional<QString> optionalText(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        const QString text = value(column).toString();
        return text.isNull() ? QString(QLatin1String("")) : text;
    }

    std::optional<QByteArray> bytes(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        const QByteArray data = value(column).toByteArray();
        return data.isNull() ? QByteArray("", 0) : data;
    }

    std::optional<Instant> optionalDate(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<Instant>(value(column).toDouble());
    }

    const QSqlQuery &m_query;
};

// A sentence: `what` (no full stop), then SQLite's own reason in parentheses when it gave one.
QString describe(const QString &what, const QSqlError &error)
{
    const QString detail = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return detail.isEmpty() ? what + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(what, detail);
}

void setError(QString *errorDescription, const QString &description)
{
    if (errorDescription)
        *errorDescription = description;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *errorDescription, const QString &what)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    setError(errorDescription, describe(what, query.lastError()));
    return false;
}

// True when the database defines no table, index, view or trigger at all.
bool isEmptyDatabase(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next()
        && query.value(0).toLongLong() == 0;
}

// Reads a numeric pragma; on failure answers nothing and leaves SQLite's reason in `error`.
std::optional<qint64> pragma(QSqlDatabase &db, const QString &name, QSqlError &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(name)) || !query.next()) {
        error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

} // namespace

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

AccountStore::AccountStore(QString path, QString connectionName)
    : m_path(std::move(path))
    , m_connectionName(std::move(connectionName))
{
}

std::unique_ptr<AccountStore> AccountStore::open(const QString &path, QString *errorDescription)
{
    const QFileInfo info(path);
    const bool isNew = !info.exists() || (info.isFile() && info.size() == 0);
    if (info.exists() && !info.isFile()) {
        setError(errorDescription, QStringLiteral("%1 is not a file.").arg(path));
        return nullptr;
    }
    if (!isNew) {
        // Look at the header before SQLite does anything with the file.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(errorDescription, QStringLiteral("%1 could not be read (%2).").arg(path, file.errorString()));
            return nullptr;
        }
        if (file.read(kSqliteHeader.size()) != kSqliteHeader) {
            setError(errorDescription, QStringLiteral("%1 is not a Tallyvane store.").arg(path));
            return nullptr;
        }
    } else if (!QDir().mkpath(info.absolutePath())) {
        setError(errorDescription, QStringLiteral("The folder %1 could not be created.").arg(info.absolutePath()));
        return nullptr;
    }

    const QString connectionName = QStringLiteral("tallyvane-store-") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<AccountStore> store(new AccountStore(path, connectionName));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(errorDescription, describe(QStringLiteral("%1 could not be opened").arg(path), db.lastError()));
            return nullptr;
        }
    }
    if (!(isNew ? store->initialize(errorDescription) : store->verify(errorDescription)))
        return nullptr;
    if (!store->load(errorDescription))
        return nullptr;
    return store;
}

bool AccountStore::initialize(QString *errorDescription)
{
    QSqlDatabase db = database();
    const QString what = QStringLiteral("%1 could not be set up as a store").arg(m_path);
    if (!exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), errorDescription, what))
        return false;
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    const bool created
        = exec(db, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), errorDescription, what)
        && exec(db, createTableSql(), errorDescription, what)
        && exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), errorDescription, what);
    if (!created) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }
    return true;
}

bool AccountStore::verify(QString *errorDescription)
{
    QSqlDatabase db = database();
    QSqlError error;
    const std::optional<qint64> applicationId = pragma(db, QStringLiteral("application_id"), error);
    const std::optional<qint64> version
        = applicationId ? pragma(db, QStringLiteral("user_version"), error) : std::nullopt;
    if (!applicationId || !version) {
        setError(errorDescription, describe(QStringLiteral("%1 could not be read").arg(m_path), error));
        return false;
    }
    if (*applicationId == 0 && *version == 0 && isEmptyDatabase(db)) {
        // A first set-up that was interrupted leaves an SQLite file without any table or mark. It holds nothing
        // to lose, so finish setting it up rather than refusing it on every later start.
        return initialize(errorDescription);
    }
    if (*applicationId != kApplicationId) {
        setError(errorDescription, QStringLiteral("%1 is not a Tallyvane store.").arg(m_path));
        return false;
    }
    if (*version != kSchemaVersion) {
        setError(errorDescription,
            QStringLiteral("%1 was written by another version of Tallyvane (schema %2).")
                .arg(m_path, QString::number(*version)));
        return false;
    }
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()
        || check.value(0).toString() != QLatin1String("ok")) {
        setError(errorDescription, QStringLiteral("%1 is damaged.").arg(m_path));
        return false;
    }
    return true;
}

bool AccountStore::load(QString *errorDescription)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(selectSql())) {
        setError(errorDescription, describe(QStringLiteral("%1 could not be read").arg(m_path), query.lastError()));
        return false;
    }
    while (query.next()) {
        auto account = std::make_shared<ProviderAccount>(RowReader(query).values());
        m_rowIds[account.get()] = query.value(0).toLongLong();
        adopt(account);
    }
    if (query.lastError().isValid()) {
        setError(errorDescription, describe(QStringLiteral("%1 is damaged").arg(m_path), query.lastError()));
        return false;
    }
    sortAccounts();
    return true;
}

AccountStore::~AccountStore()
{
    for (const auto &account : m_accounts)
        account->m_store = nullptr;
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

void AccountStore::adopt(const std::shared_ptr<ProviderAccount> &account)
{
    account->m_store = this;
    m_sequence[account.get()] = m_nextSequence++;
    m_accounts.push_back(account);
}

void AccountStore::insert(const std::shared_ptr<ProviderAccount> &account)
{
    if (!account || account->m_store)
        return;
    // An account deleted and inserted again before a save keeps its row.
    const auto deleted = std::find_if(m_deletedAccounts.begin(), m_deletedAccounts.end(),
        [&account](const auto &entry) { return entry.second == account; });
    if (deleted != m_deletedAccounts.end()) {
        m_rowIds[account.get()] = deleted->first;
        m_deletedAccounts.erase(deleted);
    }
    adopt(account);
    m_dirty.insert(account.get());
    sortAccounts();
    emit accountsChanged();
}

void AccountStore::remove(const std::shared_ptr<ProviderAccount> &account)
{
    const auto found = std::find(m_accounts.begin(), m_accounts.end(), account);
    if (found == m_accounts.end())
        return;
    m_accounts.erase(found);
    account->m_store = nullptr;
    m_dirty.erase(account.get());
    m_sequence.erase(account.get());
    if (const auto row = m_rowIds.find(account.get()); row != m_rowIds.end()) {
        m_deletedAccounts[row->second] = account;
        m_rowIds.erase(row);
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

void AccountStore::setSaveInterruption(SaveInterruption interruption)
{
    m_saveInterruption = std::move(interruption);
}

bool AccountStore::save(QString *errorDescription)
{
    if (!hasChanges())
        return true;

    QSqlDatabase db = database();
    const QString what = QStringLiteral("The accounts could not be saved");
    if (!db.transaction()) {
        setError(errorDescription, describe(what, db.lastError()));
        return false;
    }

    // Row ids are only taken over once the transaction has committed.
    std::unordered_map<const ProviderAccount *, qint64> insertedRows;
    int rowsWritten = 0;
    QString failure;
    const auto wrote = [&](QSqlQuery &query) {
        if (!query.exec()) {
            failure = describe(what, query.lastError());
            return false;
        }
        ++rowsWritten;
        if (m_saveInterruption && !m_saveInterruption(rowsWritten)) {
            failure = QStringLiteral("The save was interrupted.");
            return false;
        }
        return true;
    };

    bool ok = true;
    {
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(kTable));
        for (auto entry = m_deletedAccounts.begin(); ok && entry != m_deletedAccounts.end(); ++entry) {
            remove.addBindValue(entry->first);
            ok = wrote(remove);
        }

        QSqlQuery insert(db);
        QSqlQuery update(db);
        ok = ok && insert.prepare(insertSql()) && update.prepare(updateSql());
        if (!ok && failure.isEmpty())
            failure = describe(what, insert.lastError().isValid() ? insert.lastError() : update.lastError());
        for (auto account = m_accounts.begin(); ok && account != m_accounts.end(); ++account) {
            const ProviderAccount *raw = account->get();
            if (!m_dirty.contains(raw))
                continue;
            const auto row = m_rowIds.find(raw);
            QSqlQuery &query = row == m_rowIds.end() ? insert : update;
            bindValues(query, raw->storedValues());
            if (row != m_rowIds.end())
                query.addBindValue(row->second);
            ok = wrote(query);
            if (ok && row == m_rowIds.end())
                insertedRows[raw] = query.lastInsertId().toLongLong();
        }
    }

    if (ok && !db.commit()) {
        ok = false;
        failure = describe(what, db.lastError());
    }
    if (!ok) {
        db.rollback();
        setError(errorDescription, failure);
        return false;
    }

    m_rowIds.insert(insertedRows.begin(), insertedRows.end());
    m_dirty.clear();
    m_deletedAccounts.clear();
    return true;
}

} // namespace tallyvane
