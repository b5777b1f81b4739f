/*
 * Drives one save's SQLite transaction. `begin` opens it and prepares the account and history
 * statements once. Each account's work then runs through `contain` in its own savepoint, calling
 * `removeAccount`, `writeAccount` and `writeHistory`. A failed account is rolled back alone and
 * its name and reason are collected, while a failed savepoint, a failed commit or the interruption
 * marks the whole transaction lost, so `finish` rolls it back. `failure` turns the collected state
 * into one message.
 */
#include "store/SaveTransaction.h"

#include "store/DailyTrends.h"
#include "store/StoreSchema.h"
#include "store/StoreSql.h"

#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <unordered_set>

namespace tallyvane {

namespace {

const QString kWhat = QStringLiteral("The accounts could not be saved");

// Gives the reason of the first listed query whose last error is set, or an empty string when none
// has one. It is used after a chain of prepares that stopped at a step not known here.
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
    // With an empty reason this gives "The accounts could not be saved."; with the reason "disk
    // I/O error" it gives "The accounts could not be saved (disk I/O error)."
    return reason.isEmpty() ? kWhat + QLatin1Char('.') : QStringLiteral("%1 (%2).").arg(kWhat, reason);
}

} // namespace

// Every query is bound to the same connection. The interruption is held by reference, so the
// caller's function must outlive this object.
SaveTransaction::SaveTransaction(QSqlDatabase db, const Interruption &interruption)
    : m_db(std::move(db))
    , m_interruption(interruption)
    , m_remove(m_db)
    , m_insert(m_db)
    , m_update(m_db)
    , m_removeHistory(m_db)
    , m_removeReadableHistory(m_db)
    , m_trimHistory(m_db)
    , m_positions(m_db)
    , m_moveHistory(m_db)
    , m_insertHistory(m_db)
{
}

bool SaveTransaction::begin()
{
    // Without the outer transaction nothing can be written, so the save is lost at once and
    // `failure` reports the driver's reason.
    if (!m_db.transaction()) {
        m_lost = true;
        m_transactionFailure = StoreSql::reason(m_db.lastError());
        return false;
    }
    const QString accounts = StoreSchema::kAccountTable;
    if (!m_remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(accounts))
        || !m_insert.prepare(AccountRowCodec::insertSql(accounts))
        || !m_update.prepare(AccountRowCodec::updateSql(accounts))) {
        // Only a failure that left a reason ends the save here. The outer transaction is rolled
        // back, since no account could be written without these statements.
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
    // The history statements are prepared as a chain that stops at the first failure. The trim
    // keeps the newest `kHistoryLimit` readable rows: OFFSET `kHistoryLimit - 1` in descending
    // order picks the oldest position to keep. With a limit of 3 and readable positions 0 to 4, it
    // picks 2 and deletes 0 and 1.
    m_historyReady = create.exec(StoreSchema::createHistoryTableSql(true))
        && m_removeHistory.prepare(QStringLiteral("DELETE FROM %1 WHERE account = ?").arg(history))
        && m_removeReadableHistory.prepare(
            QStringLiteral("DELETE FROM %1 WHERE account = ? AND %2").arg(history, readable))
        && m_trimHistory.prepare(
            QStringLiteral("DELETE FROM %1 WHERE account = ? AND %2 AND position < (SELECT position "
                           "FROM %1 WHERE account = ? AND %2 ORDER BY position DESC LIMIT 1 OFFSET "
                           "%3)")
                .arg(history, readable)
                .arg(ProviderAccount::kHistoryLimit - 1))
        && m_positions.prepare(QStringLiteral("SELECT position, %2 FROM %1 WHERE account = ? AND typeof(position) = "
                                              "'integer' ORDER BY position")
                                   .arg(history, readable))
        && m_moveHistory.prepare(
            QStringLiteral("UPDATE %1 SET position = ? WHERE account = ? AND position = ?").arg(history))
        && m_insertHistory.prepare(
            QStringLiteral("INSERT INTO %1 (account, position, data, points) VALUES (?, ?, ?, ?)").arg(history));
    // A history that is not ready does not end the save. `begin` still answers true, and only the
    // accounts that reach `removeAccount` or `writeHistory` fail.
    if (!m_historyReady) {
        m_historyFailure = firstReason({ &create, &m_removeHistory, &m_removeReadableHistory, &m_trimHistory,
            &m_positions, &m_moveHistory, &m_insertHistory });
    }
    return true;
}

bool SaveTransaction::contain(const QString &name, const char *verb, const std::function<bool(QString &reason)> &write)
{
    // Once the transaction is lost, the caller's `write` is not called for any later account.
    if (m_lost)
        return false;
    // Every account uses the same savepoint name. Each one is released or rolled back before
    // `contain` returns, so savepoints never nest.
    if (!runSql(QStringLiteral("SAVEPOINT account"))) {
        m_lost = true;
        return false;
    }
    QString reason;
    if (write(reason)) {
        // A failed RELEASE loses the whole transaction. `m_anythingWritten` records that at least
        // one account's work stayed, which `failure` uses to choose its message.
        m_lost = !runSql(QStringLiteral("RELEASE account"));
        m_anythingWritten = m_anythingWritten || !m_lost;
        return !m_lost;
    }
    // After an interruption the account's savepoint is not rolled back: the whole save fails, and
    // the write's reason becomes the transaction's. Otherwise only this account's work is undone,
    // and the savepoint is released so the next account can start.
    if (m_interrupted || !runSql(QStringLiteral("ROLLBACK TO account")) || !runSql(QStringLiteral("RELEASE account"))) {
        m_lost = true;
        m_transactionFailure = reason;
        return false;
    }
    // Each failed account adds its reason, which may be empty, and a sentence. For example, the
    // name "Work", the verb "saved" and the reason "constraint failed" give "Work" could not be
    // saved (constraint failed).
    m_reasons << reason;
    m_notWritten << (reason.isEmpty()
            ? QStringLiteral("\"%1\" could not be %2.").arg(name, QLatin1String(verb))
            : QStringLiteral("\"%1\" could not be %2 (%3).").arg(name, QLatin1String(verb), reason));
    return false;
}

bool SaveTransaction::removeAccount(qint64 pk, QString &reason)
{
    // Removing an account needs the history statements. History rows are deleted before the
    // account row, and each statement counts towards the interruption.
    if (!m_historyReady) {
        reason = m_historyFailure;
        return false;
    }
    m_removeHistory.addBindValue(pk);
    m_remove.addBindValue(pk);
    return run(m_removeHistory, reason) && countRow() && run(m_remove, reason) && countRow();
}

bool SaveTransaction::writeAccount(const ProviderAccountValues &values, bool withSnapshot,
    const std::optional<QByteArray> &trendData, const std::optional<QByteArray> &summaryData,
    const AccountRowCodec::KeptTexts &keptTexts, std::optional<qint64> pk, qint64 &written, QString &reason)
{
    // A given `pk` updates that row; otherwise a new row is inserted under a key chosen here.
    // Either way the key is bound after the row's values.
    QSqlQuery &query = pk ? m_update : m_insert;
    std::optional<qint64> key = pk;
    if (!key) {
        // Never a key that kept rows or history rows still use, as SQLite's own choice may be. Looked up once a
        // save: only this save's own insertions take keys after it.
        if (!m_nextKey) {
            QSqlError error;
            m_nextKey = StoreSchema::unusedKey(m_db, error);
            if (!m_nextKey) {
                reason = StoreSql::reason(error);
                return false;
            }
        }
        // Keys are handed out in sequence: if `unusedKey` gave 40, this save's first new account
        // gets 40 and the next gets 41. A key is taken even when its insert then fails.
        key = (*m_nextKey)++;
    }
    AccountRowCodec::bind(query, values, withSnapshot, trendData, summaryData, keptTexts);
    query.addBindValue(*key);
    if (!run(query, reason) || !countRow())
        return false;
    written = *key;
    return true;
}

bool SaveTransaction::writeHistory(
    const std::vector<ProviderAccount::HistoryEntry> &entries, bool replaced, bool known, qint64 pk, QString &reason)
{
    if (!m_historyReady) {
        reason = m_historyFailure;
        return false;
    }
    // A replaced or empty history deletes every readable row of the account and writes all entries
    // again, whether stored or not. Rows that cannot be read stay where they are.
    if (replaced || entries.empty()) {
        m_removeReadableHistory.addBindValue(pk);
        if (!run(m_removeReadableHistory, reason) || !countRow())
            return false;
        // Written from the first position, around the positions of rows left in place.
        std::vector<std::pair<qint64, bool>> kept;
        if (!integerPositions(pk, kept, reason))
            return false;
        std::unordered_set<qint64> taken;
        for (const auto &[position, readable] : kept)
            taken.insert(position);
        // With unreadable rows at positions 1 and 2, three entries take positions 0, 3 and 4.
        qint64 position = 0;
        for (const ProviderAccount::HistoryEntry &entry : entries) {
            while (taken.contains(position))
                ++position;
            if (!insertHistoryRow(pk, position++, entry, reason))
                return false;
        }
        return true;
    }

    // Numbered from the file, not from what this copy read of it: another writer may have added rows since.
    std::vector<std::pair<qint64, bool>> stored;
    if (!integerPositions(pk, stored, reason))
        return false;
    // `stored` is in ascending position order, so its last element holds the highest integer
    // position, readable or not.
    std::optional<qint64> highest = stored.empty() ? std::nullopt : std::optional<qint64>(stored.back().first);
    const auto unsaved = static_cast<qint64>(
        std::count_if(entries.begin(), entries.end(), [](const auto &entry) { return !entry.stored; }));
    // Appending the unsaved entries after `highest` must not overflow qint64. Renumbering first
    // packs the readable rows from position 0; if the highest position is still too high, this
    // account fails.
    if (highest && *highest > std::numeric_limits<qint64>::max() - unsaved) {
        if (!renumberHistory(pk, stored, highest, reason))
            return false;
        if (highest && *highest > std::numeric_limits<qint64>::max() - unsaved) {
            reason = QStringLiteral("no history position is left");
            return false;
        }
    }
    // Only entries not yet stored are inserted, in their order. With `highest` at 7 and two
    // unsaved entries, they take positions 8 and 9.
    qint64 position = highest ? *highest + 1 : 0;
    for (const ProviderAccount::HistoryEntry &entry : entries) {
        if (!entry.stored && !insertHistoryRow(pk, position++, entry, reason))
            return false;
    }
    // The trim's subquery binds the account a second time.
    m_trimHistory.addBindValue(pk);
    m_trimHistory.addBindValue(pk);
    if (!run(m_trimHistory, reason) || !countRow())
        return false;
    // The rows now on disk are the entries in memory unless another writer added some meanwhile.
    const auto readableBefore
        = static_cast<qint64>(std::count_if(stored.begin(), stored.end(), [](const auto &row) { return row.second; }));
    // This is the readable row count expected after the trim: 5 readable rows before plus 2 new
    // ones, with a limit of 3, gives 3. When `known` holds and that count equals the entries in
    // memory, `deriveTrends` is skipped.
    const qint64 onDisk = std::min<qint64>(ProviderAccount::kHistoryLimit, readableBefore + unsaved);
    return (known && onDisk == static_cast<qint64>(entries.size())) || deriveTrends(pk, reason);
}

bool SaveTransaction::deriveTrends(qint64 pk, QString &reason)
{
    // Reads every history row of the account. Rows that `readHistoryRow` cannot decode are
    // skipped, so only readable rows add to the trends.
    constexpr auto kRead = ProviderAccount::HistoryRead::everything;
    QSqlQuery rows(m_db);
    rows.setForwardOnly(true);
    rows.prepare(AccountRowCodec::historySelectSql(StoreSchema::kHistoryTable, kRead));
    rows.addBindValue(pk);
    if (!run(rows, reason))
        return false;
    DailyTrends trends;
    while (rows.next()) {
        const std::optional<ProviderAccount::HistoryEntry> entry = AccountRowCodec::readHistoryRow(rows, kRead);
        if (!entry)
            continue;
        // Points that cannot be read are derived from the snapshot itself.
        const std::optional<DailyTrends::Contribution> points = DailyTrends::decodeContribution(entry->points);
        trends.add(points ? *points : DailyTrends::contributionOf(entry->data.value_or(QByteArray())));
    }
    if (rows.lastError().isValid()) {
        reason = StoreSql::reason(rows.lastError());
        return false;
    }
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE %1 SET trendData = ? WHERE pk = ?").arg(StoreSchema::kAccountTable));
    // A history with no entries stores SQL NULL through a null QByteArray variant, not an encoded
    // empty trend.
    update.addBindValue(
        trends.entryCount() == 0 ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(trends.encode()));
    update.addBindValue(pk);
    return run(update, reason) && countRow();
}

bool SaveTransaction::integerPositions(qint64 pk, std::vector<std::pair<qint64, bool>> &positions, QString &reason)
{
    // Only rows whose position is stored as an integer are listed. The second column is the
    // readable condition, which is nonzero when true.
    m_positions.addBindValue(pk);
    if (!run(m_positions, reason))
        return false;
    positions.clear();
    while (m_positions.next())
        positions.emplace_back(m_positions.value(0).toLongLong(), m_positions.value(1).toLongLong() != 0);
    const bool complete = !m_positions.lastError().isValid();
    if (!complete)
        reason = StoreSql::reason(m_positions.lastError());
    // Releases the result set so the prepared statement can run again on the next call.
    m_positions.finish();
    return complete;
}

bool SaveTransaction::renumberHistory(
    qint64 pk, const std::vector<std::pair<qint64, bool>> &rows, std::optional<qint64> &highest, QString &reason)
{
    // Unreadable rows keep their positions, so the readable rows are packed into the gaps around
    // them. With an unreadable row at 1 and readable rows at 0, 5 and 9, the readable rows move to
    // 0, 2 and 3, and `highest` becomes 3.
    std::unordered_set<qint64> taken;
    for (const auto &[position, readable] : rows) {
        if (!readable)
            taken.insert(position);
    }
    // In ascending order each row moves to a position no higher than its own, which no row holds any more.
    highest.reset();
    qint64 next = 0;
    for (const auto &[position, readable] : rows) {
        if (!readable)
            continue;
        while (taken.contains(next))
            ++next;
        m_moveHistory.addBindValue(next);
        m_moveHistory.addBindValue(pk);
        m_moveHistory.addBindValue(position);
        if (!run(m_moveHistory, reason) || !countRow())
            return false;
        ++next;
    }
    // `highest` becomes the larger of the highest unreadable position and the last position handed
    // out. It stays empty when there are no rows.
    for (const qint64 position : taken)
        highest = std::max(highest.value_or(position), position);
    if (next > 0)
        highest = std::max(highest.value_or(next - 1), next - 1);
    return true;
}

bool SaveTransaction::insertHistoryRow(
    qint64 pk, qint64 position, const ProviderAccount::HistoryEntry &entry, QString &reason)
{
    m_insertHistory.addBindValue(pk);
    m_insertHistory.addBindValue(position);
    m_insertHistory.addBindValue(StoreSql::present(entry.data.value_or(QByteArray())));
    m_insertHistory.addBindValue(entry.points);
    return run(m_insertHistory, reason) && countRow();
}

bool SaveTransaction::finish()
{
    // A failed commit loses the save too, and the rollback below then ends the transaction.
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
    // A lost save gives one sentence: either the interruption or the transaction's reason.
    if (m_lost)
        return m_interrupted ? QStringLiteral("The save was interrupted.") : sentence(m_transactionFailure);
    if (m_notWritten.isEmpty())
        return {};
    // When nothing could be written, for one reason, that reason is the store's rather than any account's.
    if (!m_anythingWritten && std::all_of(m_reasons.begin(), m_reasons.end(), [this](const QString &reason) {
            return reason == m_reasons.front();
        }))
        return sentence(m_reasons.front());
    // Otherwise the message is the per-account sentences joined by spaces.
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
    // Savepoint commands run as fresh queries, and their error text is not kept.
    return query.exec(sql);
}

bool SaveTransaction::countRow()
{
    // Each successful statement counts once, whatever number of rows it touched. The interruption
    // receives the running total, for example 1 after the first statement.
    ++m_rowsWritten;
    if (m_interruption && !m_interruption(m_rowsWritten)) {
        m_interrupted = true;
        return false;
    }
    return true;
}

} // namespace tallyvane
