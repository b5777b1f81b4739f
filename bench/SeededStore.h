/*
 * Builds a benchmark store of many accounts, each holding a full history of snapshots shaped like
 * official OpenAI refreshes. window() fills one usage window, and openAISnapshot() assembles a
 * snapshot for one account at one capture time, scaling its figures by the account number so
 * accounts differ. seedStore() encodes each account's history and newest snapshot as JSON, inserts
 * the accounts and saves the store once at the end. Capture times start at kStart and are spaced
 * three a day, so they end before kSeededNow. The process exits with status 1 if the store cannot
 * be opened or saved.
 */
#pragma once

// A store shaped like a busy workspace: accounts of official OpenAI refreshes, each with a full history. Shared by
// the benchmarks that measure reading and starting up on it.
#include "domain/JsonCodec.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace tallyvane::bench {

// One snapshot per slot of the account's history limit, so every seeded history is as full as it
// can be.
inline constexpr int kSnapshotsPerAccount = ProviderAccount::kHistoryLimit;
inline constexpr int kDaysPerSnapshot = 30;
inline constexpr Instant kStart = 740000000.0;
inline constexpr double kDay = 86400.0;
// Three refreshes a day.
inline constexpr double kRefreshInterval = kDay / 3.0;
// The moment the store's last refresh happened.
inline constexpr Instant kSeededNow = kStart + kSnapshotsPerAccount * kRefreshInterval;

inline const char *const kModels[] = { "gpt-4.1", "gpt-4.1-mini", "gpt-4o", "o3" };

// Fills reportedRemaining only when both used and limit are known. For example, 412 used of 10000
// gives 9588; a historical window with no limit gets none.
inline UsageWindow window(const QString &id, const QString &title, UsageUnit unit, UsageHorizon horizon,
    std::optional<double> used, std::optional<double> limit, std::optional<Instant> resetAt, const QString &note)
{
    UsageWindow result;
    result.id = id;
    result.title = title;
    result.unit = unit;
    result.horizon = horizon;
    result.used = used;
    result.limit = limit;
    if (limit && used)
        result.reportedRemaining = *limit - *used;
    result.resetAt = resetAt;
    result.note = note;
    return result;
}

// Shaped like an official OpenAI refresh: two rate windows, two range windows, spend, daily usage and cost points
// over 30 days, and one summary per model.
inline UsageSnapshot openAISnapshot(int account, Instant capturedAt)
{
    // Scale runs from 1 to 7 and repeats every seven accounts. Account 9 gives 1 + 2 = 3, so its
    // request window reports 1236 used.
    const double scale = 1.0 + account % 7;
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = capturedAt;
    snapshot.windows = {
        window(QStringLiteral("requests-rate-window"), QStringLiteral("Requests / current rate window"),
            UsageUnit::requests, UsageHorizon::shortTerm, 412 * scale, 10000, capturedAt + 6.5,
            QStringLiteral("From the official OpenAI usage response and rate-limit headers")),
        window(QStringLiteral("tokens-rate-window"), QStringLiteral("Tokens / current rate window"), UsageUnit::tokens,
            UsageHorizon::shortTerm, 183211 * scale, 2000000, capturedAt + 0.75,
            QStringLiteral("Input + output token rate limit; unavailable when headers are absent")),
        window(QStringLiteral("requests-selected-range"), QStringLiteral("Requests / selected range"),
            UsageUnit::requests, UsageHorizon::historical, 48211 * scale, std::nullopt, std::nullopt,
            QStringLiteral("Historical usage from the official organization endpoint; not a rate-limit ceiling")),
        window(QStringLiteral("tokens-selected-range"), QStringLiteral("Tokens / selected range"), UsageUnit::tokens,
            UsageHorizon::historical, 91833120 * scale, std::nullopt, std::nullopt,
            QStringLiteral("Historical input + output tokens; not a rate-limit ceiling")),
        window(QStringLiteral("spend-selected-range"), QStringLiteral("API spend / selected range"), UsageUnit::dollars,
            UsageHorizon::billing, 312.4871 * scale, std::nullopt, std::nullopt,
            QStringLiteral("Cost from the official organization costs endpoint; no budget ceiling reported")),
    };
    // Indexes 2 and 3 are the two selected-range windows, requests and tokens. This depends on the
    // order of the list above.
    snapshot.windows[2].modelName = QStringLiteral("gpt-4.1, gpt-4.1-mini, gpt-4o, o3");
    snapshot.windows[3].modelName = snapshot.windows[2].modelName;

    // Counts down from 30 to 1, so both histories run oldest first. Each date is floored to a
    // multiple of kDay. On day 30 the request point is 1200 × scale + 510.
    for (int day = kDaysPerSnapshot; day > 0; --day) {
        const Instant date = std::floor((capturedAt - day * kDay) / kDay) * kDay;
        snapshot.history.push_back({ date, 1200.0 * scale + day * 17, UsageUnit::requests, {}, {} });
        snapshot.billingHistory.push_back({ date, 9.731 * scale + day * 0.113, UsageUnit::dollars, {}, {} });
    }
    for (const char *model : kModels) {
        // The 0x1F character separates the model from the user. This keeps each per-model window
        // id distinct across models and accounts.
        const QString key = QString::fromUtf8(model) + QChar(0x1F) + QStringLiteral("user-") + QString::number(account);
        const QString note = QStringLiteral("Historical model usage; not a rate-limit ceiling");
        UsageModelSummary summary;
        summary.modelName = QString::fromUtf8(model) + QStringLiteral(" · user-") + QString::number(account);
        // Each model gets two windows, requests and then tokens. The id suffix tells them apart.
        for (const auto &[suffix, unit, used] : { std::tuple { "-requests", UsageUnit::requests, 9120.0 * scale },
                 std::tuple { "-tokens", UsageUnit::tokens, 21833120.0 * scale } }) {
            UsageWindow modelWindow = window(QStringLiteral("model-") + key + QString::fromUtf8(suffix),
                QStringLiteral("Requests / selected range"), unit, UsageHorizon::historical, used, std::nullopt,
                std::nullopt, note);
            modelWindow.modelName = QString::fromUtf8(model);
            modelWindow.agentLabel = QStringLiteral("user-") + QString::number(account);
            summary.windows.push_back(modelWindow);
        }
        snapshot.modelSummaries.push_back(summary);
    }
    return snapshot;
}

// Writes `accountCount` accounts with full histories into a new store at `path`; answers the bytes of JSON written.
inline qint64 seedStore(const QString &path, int accountCount)
{
    QString error;
    // A benchmark cannot run without its store, so failing to open it ends the process with the
    // error text.
    auto store = AccountStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "The benchmark store could not be created: %s\n", qPrintable(error));
        std::exit(1);
    }
    qint64 bytes = 0;
    for (int account = 0; account < accountCount; ++account) {
        ProviderAccount::Parameters parameters;
        parameters.label = QStringLiteral("OpenAI · Team ") + QString::number(account);
        parameters.accountKind = AccountKind::api;
        parameters.connectionMode = ConnectionMode::apiKey;
        // Adding the account index to the start time gives each account a different creation time.
        parameters.createdAt = kStart + account;
        // Sets the last refresh to one minute before kSeededNow.
        parameters.lastRefreshAt = kSeededNow - 60;
        parameters.syncStatus = SyncStatus::current;
        parameters.sampleDataEnabled = false;
        std::vector<UsageSnapshot> history;
        for (int index = 0; index < kSnapshotsPerAccount; ++index)
            history.push_back(openAISnapshot(account, kStart + index * kRefreshInterval));
        parameters.snapshotHistoryData = JsonCodec::encode(history);
        parameters.snapshotData = JsonCodec::encode(history.back());
        parameters.agentBudgetsData = QByteArray("[]");
        // Only the history and snapshot JSON are counted; the "[]" budgets are not part of the
        // reported size.
        bytes += parameters.snapshotHistoryData->size() + parameters.snapshotData->size();
        store->insert(ProviderAccount::create(parameters));
    }
    // A single save after all the inserts writes every account. If it fails, the process ends.
    if (!store->save()) {
        std::fprintf(stderr, "The benchmark store could not be saved.\n");
        std::exit(1);
    }
    return bytes;
}

} // namespace tallyvane::bench
