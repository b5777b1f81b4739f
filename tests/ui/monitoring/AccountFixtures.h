/*
 * Builds test accounts, snapshots, usage windows and daily history around the fixed kPageNow, so
 * that every relative time the page shows is stable. pageSnapshot and pageAccount both place the
 * capture and the last refresh 600 s before now. pageAccount applies a snapshot, a last-refresh
 * time and the current status only when it is given a snapshot; otherwise the account has just a
 * label, a mode and a sync message.
 */
#pragma once

#include "domain/Instant.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/UsageSnapshot.h"
#include "store/ProviderAccount.h"
#include "support/AccountBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane::test {

// 2025-03-14 13:30:00 UTC.
inline constexpr Instant kPageNow = 763651800.0;
// Seconds in a day, used to step history points and to date the account's creation.
inline constexpr double kDaySeconds = 86400.0;

inline UsageWindow pageWindow(const QString &id, UsageHorizon horizon, std::optional<double> used,
    std::optional<double> limit, UsageUnit unit = UsageUnit::requests)
{
    UsageWindow window;
    window.id = id;
    // The title repeats the id, so a card can be matched by the name the test gave it.
    window.title = id;
    window.unit = unit;
    window.horizon = horizon;
    window.used = used;
    window.limit = limit;
    return window;
}

// Three daily points in the unit, the last one a day before now.
inline std::vector<UsagePoint> dailyPoints(UsageUnit unit, double start = 10)
{
    std::vector<UsagePoint> points;
    // Counts down from day 3 to day 1, so the dates run oldest first. With start 10 the values are
    // 13, 12 and 11, at now-3d, now-2d and now-1d.
    for (int day = 3; day >= 1; --day) {
        UsagePoint point;
        point.date = kPageNow - day * kDaySeconds;
        point.value = start + day;
        point.unit = unit;
        points.push_back(point);
    }
    return points;
}

inline std::shared_ptr<ProviderAccount> pageAccount(
    AIProvider provider, ConnectionMode mode, std::optional<UsageSnapshot> snapshot = std::nullopt)
{
    // The account is created 30 days before now, well before any snapshot or history point.
    auto account = AccountBuilder(provider, kPageNow - 30 * kDaySeconds)
                       .label(QStringLiteral("Team account"))
                       .mode(mode)
                       .build();
    account->setSyncMessage(QStringLiteral("Refreshed from the provider"));
    if (snapshot) {
        // Wrapping setSnapshot in EXPECT_TRUE records a failure in the calling test if the account
        // rejects the snapshot; the build still goes on.
        EXPECT_TRUE(account->setSnapshot(*snapshot));
        // Matches pageSnapshot's capturedAt, so the last refresh and the capture describe the same
        // moment.
        account->setLastRefreshAt(kPageNow - 600);
        account->setSyncStatus(SyncStatus::current);
    }
    return account;
}

inline UsageSnapshot pageSnapshot(UsageSource source, std::vector<UsageWindow> windows = {},
    std::vector<UsagePoint> history = {}, std::vector<UsagePoint> billing = {}, std::vector<QString> warnings = {})
{
    UsageSnapshot snapshot;
    snapshot.source = source;
    // Ten minutes before now, the same offset pageAccount uses for the last refresh.
    snapshot.capturedAt = kPageNow - 600;
    snapshot.windows = std::move(windows);
    snapshot.history = std::move(history);
    snapshot.billingHistory = std::move(billing);
    snapshot.warnings = std::move(warnings);
    return snapshot;
}

} // namespace tallyvane::test
