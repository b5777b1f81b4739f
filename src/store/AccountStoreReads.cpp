// What the store's accounts read from the file on demand (a snapshot, trends, a history), and the error text that
// names what the file could not hand over.
#include "store/AccountStore.h"

#include "store/StoreSchema.h"
#include "store/StoreSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tallyvane {

QString AccountStore::errorText() const
{
    QStringList sentences;
    if (!m_errorText.isEmpty())
        sentences << m_errorText;
    for (const ReadFailure &failure : m_readFailures)
        sentences << failure.sentence;
    return sentences.join(QLatin1Char(' '));
}

void AccountStore::noteRead(
    const ProviderAccount &account, const QString &value, const std::optional<QString> &failure) const
{
    std::erase_if(
        m_readFailures, [&](const ReadFailure &noted) { return noted.account == &account && noted.value == value; });
    if (!failure)
        return;
    const auto row = m_rowIds.find(&account);
    const QString where = row == m_rowIds.end() ? QString() : QStringLiteral(" (row %1)").arg(row->second);
    const QString reason = failure->isEmpty() ? QString() : QStringLiteral(" (%1)").arg(*failure);
    m_readFailures.push_back({ &account, value,
        QStringLiteral("The %1 of \"%2\"%3 could not be read and was left as it is%4; it is read again when next "
                       "needed.")
            .arg(value, account.displayName(), where, reason) });
}

std::optional<QSqlQuery> AccountStore::rowQuery(const ProviderAccount &account, const QString &sql) const
{
    const auto row = m_rowIds.find(&account);
    if (row == m_rowIds.end())
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(sql);
    query.addBindValue(row->second);
    return query;
}

namespace {

// Runs a prepared query over one account's rows; on failure (the statement or a step) `reason` says why.
bool readRows(QSqlQuery &query, const std::function<void()> &each, QString &reason)
{
    if (query.exec()) {
        while (query.next())
            each();
        // A step that fails ends the rows early: they are not all there.
        if (!query.lastError().isValid())
            return true;
    }
    reason = StoreSql::reason(query.lastError());
    return false;
}

} // namespace

std::optional<AccountStore::StoredSnapshot> AccountStore::readSnapshot(const ProviderAccount &account) const
{
    std::optional<QSqlQuery> rows = rowQuery(account,
        QStringLiteral("SELECT snapshotData, typeof(snapshotData), snapshotSummary, typeof(snapshotSummary) "
                       "FROM %1 WHERE pk = ?")
            .arg(StoreSchema::kAccountTable));
    if (!rows)
        return std::nullopt;
    QSqlQuery &query = *rows;
    std::optional<StoredSnapshot> stored;
    QString failure;
    const bool read = readRows(
        query,
        [&] {
            const QString type = query.value(1).toString();
            if (type == QLatin1String("null"))
                stored = StoredSnapshot {};
            else if (type == QLatin1String("blob"))
                stored = StoredSnapshot { StoreSql::present(query.value(0).toByteArray()), {} };
            else
                failure = QStringLiteral("it holds %1, not bytes").arg(type);
            // A summary of any other type is not ours to read: it is derived again from the snapshot.
            if (stored && query.value(3).toString() == QLatin1String("blob"))
                stored->summary = query.value(2).toByteArray();
        },
        failure);
    if (read && !stored && failure.isEmpty())
        failure = QStringLiteral("its row is no longer in the file");
    noteRead(account, QStringLiteral("snapshot"), stored ? std::nullopt : std::optional<QString>(failure));
    return stored;
}

std::optional<QByteArray> AccountStore::readTrendData(const ProviderAccount &account) const
{
    std::optional<QSqlQuery> rows = rowQuery(account,
        QStringLiteral("SELECT trendData, typeof(trendData) FROM %1 WHERE pk = ?").arg(StoreSchema::kAccountTable));
    if (!rows)
        return std::nullopt;
    QSqlQuery &query = *rows;
    std::optional<QByteArray> trends;
    QString failure;
    const bool read = readRows(
        query,
        [&] {
            // Trends of any other type are not ours to read: they are derived again.
            trends = query.value(1).toString() == QLatin1String("blob") ? query.value(0).toByteArray() : QByteArray();
        },
        failure);
    if (read && !trends)
        failure = QStringLiteral("its row is no longer in the file");
    noteRead(account, QStringLiteral("trends"), trends ? std::nullopt : std::optional<QString>(failure));
    return trends;
}

bool AccountStore::readHistory(const ProviderAccount &account, ProviderAccount::HistoryRead what,
    std::vector<ProviderAccount::HistoryEntry> &entries) const
{
    entries.clear();
    std::optional<QSqlQuery> rows
        = rowQuery(account, AccountRowCodec::historySelectSql(StoreSchema::kHistoryTable, what));
    // A row not written yet has no history on disk.
    if (!rows)
        return true;
    QSqlQuery &query = *rows;
    QString failure;
    const bool read = readRows(
        query,
        [&] {
            if (std::optional<ProviderAccount::HistoryEntry> entry = AccountRowCodec::readHistoryRow(query, what))
                entries.push_back(std::move(*entry));
        },
        failure);
    if (!read)
        entries.clear();
    noteRead(account, QStringLiteral("history"), read ? std::nullopt : std::optional<QString>(failure));
    return read;
}

} // namespace tallyvane
