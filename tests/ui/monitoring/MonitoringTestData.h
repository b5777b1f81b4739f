/*
 * Shared test data for the monitoring tests: a fixed instant, builders for usage windows and
 * snapshots, and MonitoredAccount, which collects ProviderAccount parameters plus an optional
 * snapshot and budgets and turns them into an account only in build(). Setters return *this so
 * calls chain, and a later call overwrites what an earlier one set. Because usage() goes through
 * snapshot(), it replaces any snapshot given before. build() can run any number of times and gives
 * a new account each time. Times are offsets in seconds from monitoringNow, as kHour and kDay
 * show.
 */
#pragma once

#include <gtest/gtest.h>

#include "domain/AgentBudget.h"
#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"
#include "store/ProviderAccount.h"
#include "support/AccountBuilder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane::test {

// Seconds per hour and per day, added to or subtracted from an Instant.
inline constexpr double kHour = 3600;
inline constexpr double kDay = 86400;

// The fixed "now" of the monitoring tests: a Friday morning. Fixed in UTC, so a value taken before the test main
// pins the time zone is the same instant.
inline Instant monitoringNow()
{
    return instantFromDateTime(QDateTime(QDate(2025, 3, 14), QTime(13, 30), Qt::UTC));
}

// The id doubles as the title. used and limit are optional, so callers can leave either one empty;
// unit defaults to messages and there is no reset unless one is passed.
inline UsageWindow usageWindow(const QString &id, UsageHorizon horizon, std::optional<double> used,
    std::optional<double> limit, UsageUnit unit = UsageUnit::messages, std::optional<Instant> resetAt = std::nullopt)
{
    UsageWindow window;
    window.id = id;
    window.title = id;
    window.unit = unit;
    window.horizon = horizon;
    window.used = used;
    window.limit = limit;
    window.resetAt = resetAt;
    return window;
}

inline UsageSnapshot usageSnapshot(std::vector<UsageWindow> windows, UsageSource source = UsageSource::officialAPI)
{
    UsageSnapshot snapshot;
    snapshot.source = source;
    // Captured one minute before now, matching the default last refresh set by MonitoredAccount.
    snapshot.capturedAt = monitoringNow() - 60;
    snapshot.windows = std::move(windows);
    return snapshot;
}

// An account outside any store, as the overview sees it: an API account, current and refreshed a minute ago unless
// told otherwise, with the snapshot, budgets and sync state the shared builder leaves alone.
class MonitoredAccount {
public:
    // Starts from the shared AccountBuilder as an API-key, API-kind account with sample data off.
    // It then overrides the refresh time and sync state, so a fresh builder yields a current
    // account refreshed a minute ago.
    explicit MonitoredAccount(const QString &label, AIProvider provider = AIProvider::openAI)
        : m_parameters(AccountBuilder(provider, 1000.0)
                           .label(label)
                           .mode(ConnectionMode::apiKey)
                           .kind(AccountKind::api)
                           .sample(false)
                           .parameters())
    {
        m_parameters.lastRefreshAt = monitoringNow() - 60;
        m_parameters.syncStatus = SyncStatus::current;
        m_parameters.syncMessage = QStringLiteral("Refresh completed");
    }

    MonitoredAccount &status(SyncStatus status, const QString &message)
    {
        m_parameters.syncStatus = status;
        m_parameters.syncMessage = message;
        return *this;
    }
    MonitoredAccount &lastRefresh(std::optional<Instant> at)
    {
        m_parameters.lastRefreshAt = at;
        return *this;
    }
    MonitoredAccount &snapshot(const UsageSnapshot &snapshot)
    {
        m_snapshot = snapshot;
        return *this;
    }
    // One short-term window of `used` out of 100 messages.
    MonitoredAccount &usage(double used, std::optional<Instant> resetAt = std::nullopt)
    {
        return snapshot(usageSnapshot({ usageWindow(
            QStringLiteral("Messages"), UsageHorizon::shortTerm, used, 100, UsageUnit::messages, resetAt) }));
    }
    // Called without an argument, it turns sample data on; the overview's sample notice depends on
    // this flag.
    MonitoredAccount &sample(bool on = true)
    {
        m_parameters.sampleDataEnabled = on;
        return *this;
    }
    MonitoredAccount &kind(AccountKind kind)
    {
        m_parameters.accountKind = kind;
        return *this;
    }
    MonitoredAccount &scopes(const QString &model, const QString &agent)
    {
        m_parameters.modelScope = model;
        m_parameters.agentScope = agent;
        return *this;
    }
    MonitoredAccount &agents(qint64 count)
    {
        m_parameters.agentCount = count;
        return *this;
    }
    MonitoredAccount &renewal(Instant at)
    {
        m_parameters.renewalDate = at;
        return *this;
    }
    MonitoredAccount &budgets(std::vector<AgentBudget> budgets)
    {
        m_budgets = std::move(budgets);
        return *this;
    }

    // Creates the account from the collected parameters, then applies the snapshot and budgets
    // through the account's own setters. If the account rejects either, EXPECT_TRUE records a
    // failure in the running test, but the account is still returned. Empty budgets skip
    // setAgentBudgets entirely.
    std::shared_ptr<ProviderAccount> build() const
    {
        auto account = ProviderAccount::create(m_parameters);
        if (m_snapshot) {
            EXPECT_TRUE(account->setSnapshot(m_snapshot));
        }
        if (!m_budgets.empty()) {
            EXPECT_TRUE(account->setAgentBudgets(m_budgets));
        }
        return account;
    }

private:
    // Passed to ProviderAccount::create unchanged.
    ProviderAccount::Parameters m_parameters;
    // Left empty unless snapshot() or usage() was called, in which case build() does not set a
    // snapshot.
    std::optional<UsageSnapshot> m_snapshot;
    // Applied only when not empty.
    std::vector<AgentBudget> m_budgets;
};

} // namespace tallyvane::test
