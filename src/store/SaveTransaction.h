#pragma once

#include "store/AccountRowCodec.h"
#include "store/ProviderAccount.h"
#include "store/ProviderAccountValues.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tallyvane {

// One save's transaction: the statements, prepared once, and a savepoint per account, so that an account whose rows
// SQLite refuses is rolled back alone and named while the others are written. A failure of the transaction itself
// (a lost savepoint, the commit, the test interruption) rolls everything back.
class SaveTransaction {
public:
    using Interruption = std::function<bool(int rowsWritten)>;

    // `interruption`, when set, is called after each row written; false fails the whole save there.
    SaveTransaction(QSqlDatabase db, const Interruption &interruption);

    // Begins the transaction and prepares the statements; false when nothing can be written (`failure()` says why).
    bool begin();
    // Runs `write` in a savepoint. When it fails, only its work is undone and `name` is noted as not `verb`
    // ("saved", "removed") with the reason `write` left; when the transaction is lost, nothing more runs. Answers
    // whether `write` took effect.
    bool contain(const QString &name, const char *verb, const std::function<bool(QString &reason)> &write);
    // True once the transaction cannot go on: `finish` rolls it back.
    bool isLost() const { return m_lost; }

    // The statements an account's save runs inside `contain`; on failure `reason` holds SQLite's reason.
    bool removeAccount(qint64 pk, QString &reason);
    // Inserts a row (no `pk`) or updates it; `written` gets its primary key. Without `withSnapshot` the stored
    // snapshot stays as it is, and so do the trends and the summary when none are given.
    bool writeAccount(const ProviderAccountValues &values, bool withSnapshot,
        const std::optional<QByteArray> &trendData, const std::optional<QByteArray> &summaryData,
        const AccountRowCodec::KeptTexts &keptTexts, std::optional<qint64> pk, qint64 &written, QString &reason);
    // The history's rows. The entries not stored yet join after the highest position in the file, so rows another
    // writer added meanwhile stay; when no position is left after it, the readable rows are numbered again from the
    // first free one, in their order. A replaced (or emptied) history is written again from the first position. Either
    // way the rows around the positions of rows that cannot be read, which are never touched, and past the latest
    // `ProviderAccount::kHistoryLimit` readable rows the oldest go.
    // `known`: the entries hold every stored one (the account could read its history); when they do not, or the
    // file held rows they lack, the stored trends are derived again from the rows, so they follow the history.
    bool writeHistory(const std::vector<ProviderAccount::HistoryEntry> &entries, bool replaced, bool known, qint64 pk,
        QString &reason);

    // Commits, or rolls back a lost transaction. True when it committed (some accounts may not have been written).
    bool finish();
    // Why the save failed: the whole of it, or the accounts named one by one; empty when everything was written.
    QString failure() const;
    // SQLite's reason when the whole save failed; empty otherwise (or when none was given).
    QString transactionReason() const { return m_lost ? m_transactionFailure : QString(); }

private:
    // Runs a statement; on failure `reason` holds SQLite's reason.
    static bool run(QSqlQuery &query, QString &reason);
    bool runSql(const QString &sql);
    // Counts a written row for the interruption; false when it stops the save.
    bool countRow();
    // The account's history rows with an integer position, in position order, and whether each can be read.
    bool integerPositions(qint64 pk, std::vector<std::pair<qint64, bool>> &positions, QString &reason);
    // Numbers the readable rows again from the first position, around the rows that cannot be read; `rows` are the
    // account's rows as `integerPositions` gives them. Answers the highest position then taken.
    bool renumberHistory(
        qint64 pk, const std::vector<std::pair<qint64, bool>> &rows, std::optional<qint64> &highest, QString &reason);
    bool insertHistoryRow(qint64 pk, qint64 position, const ProviderAccount::HistoryEntry &entry, QString &reason);
    // Stores the trends derived from the account's readable history rows.
    bool deriveTrends(qint64 pk, QString &reason);

    QSqlDatabase m_db;
    const Interruption &m_interruption;
    int m_rowsWritten = 0;
    // Set when the interruption stopped the save: the whole save fails.
    bool m_interrupted = false;
    bool m_lost = false;
    bool m_anythingWritten = false;
    QString m_transactionFailure;
    // The key the next new account takes.
    std::optional<qint64> m_nextKey;
    QStringList m_notWritten;
    QStringList m_reasons;

    QSqlQuery m_remove;
    QSqlQuery m_insert;
    QSqlQuery m_update;
    QSqlQuery m_removeHistory;
    QSqlQuery m_removeReadableHistory;
    QSqlQuery m_trimHistory;
    QSqlQuery m_positions;
    QSqlQuery m_moveHistory;
    QSqlQuery m_insertHistory;
    // The history's statements are apart: without them only the accounts whose history changed fail.
    bool m_historyReady = false;
    QString m_historyFailure;
};

} // namespace tallyvane
