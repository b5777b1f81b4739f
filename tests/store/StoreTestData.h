#pragma once

#include "../domain/UsageTestData.h"

#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tallyvane::test {

inline UsagePoint point(Instant date, double value, UsageUnit unit = UsageUnit::requests)
{
    UsagePoint result;
    result.date = date;
    result.value = value;
    result.unit = unit;
    return result;
}

inline UsageSnapshot snapshot(Instant capturedAt, std::vector<UsageWindow> windows = {},
    std::vector<UsagePoint> history = {}, std::vector<UsagePoint> billing = {})
{
    UsageSnapshot result;
    result.source = UsageSource::officialAPI;
    result.capturedAt = capturedAt;
    result.windows = std::move(windows);
    result.history = std::move(history);
    result.billingHistory = std::move(billing);
    return result;
}

// An instant at a wall-clock time in the process's time zone.
inline Instant localInstant(QDate date, int hour, int minute)
{
    return instantFromDateTime(QDateTime(date, QTime(hour, minute)));
}

inline Instant localInstant(int year, int month, int day, int hour, int minute)
{
    return localInstant(QDate(year, month, day), hour, minute);
}

inline std::shared_ptr<ProviderAccount> makeAccount(QString label = QStringLiteral("Work"), Instant createdAt = 1000.0)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::openAI;
    parameters.label = std::move(label);
    parameters.accountKind = AccountKind::api;
    parameters.createdAt = createdAt;
    return ProviderAccount::create(parameters);
}

inline bool sameBits(double left, double right)
{
    return std::memcmp(&left, &right, sizeof(double)) == 0;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a store file and of its side files, "(absent)" for each that is not there.
inline std::vector<QByteArray> filesOf(const QString &path)
{
    std::vector<QByteArray> contents;
    for (const char *suffix : { "", "-wal", "-journal", "-shm" }) {
        const QString file = path + QLatin1String(suffix);
        contents.push_back(QFile::exists(file) ? fileBytes(file) : QByteArray("(absent)"));
    }
    return contents;
}

// Runs `work` (which saves or opens a store) in a child process that is killed with SIGKILL; answers how it ended.
template <typename Work> int killedChild(Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The daily trend exactly as derived from the full history: of the unit of the current series' first point, the
// latest point of each local day (the first met of two at one instant), the 90 latest days; the current series
// itself when the history holds nothing of that unit.
inline std::vector<UsagePoint> derivedTrend(const std::optional<UsageSnapshot> &current,
    const std::vector<UsageSnapshot> &history, std::vector<UsagePoint> UsageSnapshot::*series)
{
    if (!current || ((*current).*series).empty())
        return {};
    const UsageUnit unit = ((*current).*series).front().unit;
    std::map<Instant, UsagePoint> latestOfDay;
    for (const UsageSnapshot &past : history) {
        for (const UsagePoint &point : past.*series) {
            if (point.unit != unit)
                continue;
            const auto [entry, inserted] = latestOfDay.try_emplace(startOfLocalDay(point.date), point);
            if (!inserted && entry->second.date < point.date)
                entry->second = point;
        }
    }
    if (latestOfDay.empty())
        return (*current).*series;
    std::vector<UsagePoint> days;
    for (const auto &[day, point] : latestOfDay)
        days.push_back(point);
    std::stable_sort(days.begin(), days.end(), [](const auto &l, const auto &r) { return l.date < r.date; });
    if (days.size() > 90)
        days.erase(days.begin(), days.end() - 90);
    return days;
}

inline void expectTrendsDerivedFromHistory(const ProviderAccount &account)
{
    EXPECT_EQ(
        account.trendHistory(), derivedTrend(account.snapshot(), account.snapshotHistory(), &UsageSnapshot::history));
    EXPECT_EQ(account.billingTrendHistory(),
        derivedTrend(account.snapshot(), account.snapshotHistory(), &UsageSnapshot::billingHistory));
}

// Runs SQL on the store file through a connection of its own, as another program would.
class RawFile {
public:
    explicit RawFile(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~RawFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    QVariant value(const QString &sql, const QVariantList &bindings = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        EXPECT_TRUE(query.prepare(sql));
        for (const QVariant &binding : bindings)
            query.addBindValue(binding);
        EXPECT_TRUE(query.exec());
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

// Opens (or creates) a store and fails the test when that is impossible.
inline std::unique_ptr<AccountStore> openStore(const QString &path)
{
    QString error;
    auto store = AccountStore::open(path, &error);
    EXPECT_NE(store, nullptr) << error.toStdString();
    return store;
}

// The store tests' temporary folder, with a store path in it and what they read of a store.
class StoreTest : public ::testing::Test {
protected:
    QString storePath() const { return m_directory.filePath(QStringLiteral("accounts.store")); }
    QString path(const char *name) const { return m_directory.filePath(QString::fromLatin1(name)); }

    // Saved accounts with these labels, created in that order.
    void seed(std::initializer_list<const char *> labels)
    {
        const auto store = openStore(storePath());
        Instant createdAt = 100.0;
        for (const char *label : labels)
            store->insert(makeAccount(QString::fromUtf8(label), createdAt++));
        ASSERT_TRUE(store->save());
    }

    static std::vector<QString> labels(const AccountStore &store)
    {
        std::vector<QString> result;
        for (const auto &account : store.accounts())
            result.push_back(account->label());
        return result;
    }

    QTemporaryDir m_directory;
};

} // namespace tallyvane::test
