#include "store/SaveTransaction.h"

#include "store/StoreSchema.h"
#include "store/StoreSql.h"

#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

namespace tallyvane {

namespace {

const QString kWhat = QStringLiteral("The accounts could not be saved");

QString firstReason(std::initializer_list<const QSqlQuery *> queries)
{
    for (const QSqlQuery *query : queries) {
        if (query->lastError().isValid())
            return StoreSql::reason(query->lastError());
    }
    return {};
}

QString sentence(const QString &reason)
{
    return reason.isEmpty() ? kWhat + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(kWhat, reason);
}

} // namespace

SaveTransaction::SaveTransaction(QSqlDatabase db, const Interruption &interruption)
    : m_db(std::move(db))
    , m_interruption(interruption)
    , m_remove(m_db)
    , m_insert(m_db)
    , m_update(m_db)
    , m_removeHistory(m_db)
    , m_removeReadableHistory(m_db)
    , m_trimHistory(m_db)
    , m_keptPositions(m_db)
    , m_insertHistory(m_db)
{
}

bool SaveTransaction::begin()
{
    if (!m_db.transaction()) {
        m_lost = true;
        m_transactionFailure = StoreSql::reason(m_db.lastError());
        return false;
    }
    const QString accounts = StoreSchema::kAccountTable;
    if (!m_remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(accounts))
        || !m_insert.prepare(AccountRowCodec::insertSql(accounts))
        || !m_update.prepare(AccountRowCodec::updateSql(accounts))) {
        m_transactionFailure = firstReason({ &m_remove, &m_insert, &m_update });
        if (!m_transactionFailure.isEmpty()) {
            m_lost = true;
            m_db.rollback();
            return false;
        }
    }

    // A history table that is gone (another program's doing) is made again: the accounts' rows need it.
    QSqlQuery create(m_db);
    const QString history = StoreSchema::kHistoryTable;
    const QString readable = AccountRowCodec::readableHistoryCondition();
    m_historyReady = create.exec(StoreSchema::createHistoryTableSql(true))
        && m_removeHistory.prepare(QStringLiteral("DELETE FROM %1 WHERE account = ?").arg(history))
        && m_removeReadableHistory.prepare(
            QStringLiteral("DELETE FROM %1 WHERE account = ? AND %2").arg(history, readable))
        && m_trimHistory.prepare(
            QStringLiteral("DELETE FROM %1 WHERE account = ? AND position < ? AND %2").arg(history, readable))
        && m_keptPositions.prepare(
            QStringLiteral("SELECT position FROM %1 WHERE account = ? AND typeof(position) = 'integer'").arg(history))
        && m_insertHistory.prepare(
            QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)").arg(history));
    if (!m_historyReady) {
        m_historyFailure = firstReason({ &create, &m_removeHistory, &m_removeReadableHistory, &m_trimHistory,
            &m_keptPositions, &m_insertHistory });
    }
    return true;
}

bool SaveTransaction::contain(const QString &name, const char *verb, const std::function<bool(QString &reason)> &write)
{
    if (m_lost)
        return false;
    if (!runSql(QStringLiteral("SAVEPOINT account"))) {
        m_lost = true;
        return false;
    }
    QString reason;
    if (write(reason)) {
        m_lost = !runSql(QStringLiteral("RELEASE account"));
        m_anythingWritten = m_anythingWritten || !m_lost;
        return !m_lost;
    }
    if (m_interrupted || !runSql(QStringLiteral("ROLLBACK TO account")) || !runSql(QStringLiteral("RELEASE account"))) {
        m_lost = true;
        m_transactionFailure = reason;
        return false;
    }
    m_reasons << reason;
    m_notWritten << (reason.isEmpty()
            ? QStringLiteral("\"%1\" could not be %2.").arg(name, QLatin1String(verb))
            : QStringLiteral("\"%1\" could not be %2 (%3).").arg(name, QLatin1String(verb), reason));
    return false;
}

bool SaveTransaction::removeAccount(qint64 pk, QString &reason)
{
    if (!m_historyReady) {
        reason = m_historyFailure;
        return false;
    }
    m_removeHistory.addBindValue(pk);
    m_remove.addBindValue(pk);
    return run(m_removeHistory, reason) && countRow() && run(m_remove, reason) && countRow();
}

bool SaveTransaction::writeAccount(const ProviderAccountValues &values, bool withSnapshot,
    const std::optional<QByteArray> &trendData, const QByteArray &summaryData,
    const AccountRowCodec::KeptTexts &keptTexts, std::optional<qint64> pk, qint64 &written, QString &reason)
{
    QSqlQuery &query = pk ? m_update : m_insert;
    AccountRowCodec::bind(query, values, withSnapshot, trendData, summaryData, keptTexts);
    if (pk)
        query.addBindValue(*pk);
    if (!run(query, reason) || !countRow())
        return false;
    written = pk ? *pk : query.lastInsertId().toLongLong();
    return true;
}

bool SaveTransaction::writeHistory(
    std::vector<ProviderAccount::HistoryEntry> &entries, bool replaced, qint64 pk, QString &reason)
{
    if (!m_historyReady) {
        reason = m_historyFailure;
        return false;
    }
    if (replaced || entries.empty()) {
        m_removeReadableHistory.addBindValue(pk);
        if (!run(m_removeReadableHistory, reason) || !countRow())
            return false;
        // Written from the first position, around the positions of rows left in place.
        m_keptPositions.addBindValue(pk);
        if (!run(m_keptPositions, reason))
            return false;
        std::unordered_set<qint64> taken;
        while (m_keptPositions.next())
            taken.insert(m_keptPositions.value(0).toLongLong());
        m_keptPositions.finish();
        qint64 position = 0;
        for (ProviderAccount::HistoryEntry &entry : entries) {
            while (taken.contains(position))
                ++position;
            entry.position = position++;
        }
    } else {
        m_trimHistory.addBindValue(pk);
        m_trimHistory.addBindValue(entries.front().position);
        if (!run(m_trimHistory, reason) || !countRow())
            return false;
    }
    for (const ProviderAccount::HistoryEntry &entry : entries) {
        if (entry.stored && !replaced)
            continue;
        m_insertHistory.addBindValue(pk);
        m_insertHistory.addBindValue(entry.position);
        m_insertHistory.addBindValue(StoreSql::present(*entry.data));
        m_insertHistory.addBindValue(entry.points);
        if (!run(m_insertHistory, reason) || !countRow())
            return false;
    }
    return true;
}

bool SaveTransaction::finish()
{
    if (!m_lost && !m_db.commit()) {
        m_lost = true;
        m_transactionFailure = StoreSql::reason(m_db.lastError());
    }
    if (m_lost)
        m_db.rollback();
    return !m_lost;
}

QString SaveTransaction::failure() const
{
    if (m_lost)
        return m_interrupted ? QStringLiteral("The save was interrupted.") : sentence(m_transactionFailure);
    if (m_notWritten.isEmpty())
        return {};
    // When nothing could be written, for one reason, that reason is the store's rather than any account's.
    if (!m_anythingWritten && std::all_of(m_reasons.begin(), m_reasons.end(), [this](const QString &reason) {
            return reason == m_reasons.front();
        }))
        return sentence(m_reasons.front());
    return m_notWritten.join(QLatin1Char(' '));
}

bool SaveTransaction::run(QSqlQuery &query, QString &reason)
{
    if (query.exec())
        return true;
    reason = StoreSql::reason(query.lastError());
    return false;
}

bool SaveTransaction::runSql(const QString &sql)
{
    QSqlQuery query(m_db);
    return query.exec(sql);
}

bool SaveTransaction::countRow()
{
    ++m_rowsWritten;
    if (m_interruption && !m_interruption(m_rowsWritten)) {
        m_interrupted = true;
        return false;
    }
    return true;
}

} // namespace tallyvane
