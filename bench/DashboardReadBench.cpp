// The overview dashboard reads every account's snapshot, pulse, effective status, plan and trends, twice per redraw,
// right after the store is opened. Two bounds hold it:
// - linear: the dashboard of 200 accounts costs at most kAllowedGrowth times ten dashboards of 20;
// - no history on the way: it costs at most kAllowedShareOfHistory of parsing every stored history entry once.
#include "MeanTimeReporter.h"
#include "domain/JsonCodec.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

using namespace tallyvane;

namespace {

constexpr int kAccountCount = 200;
constexpr int kSmallAccountCount = 20;
constexpr int kSnapshotsPerAccount = ProviderAccount::kHistoryLimit;
constexpr int kDaysPerSnapshot = 30;
constexpr double kAllowedGrowth = 1.2;
constexpr double kAllowedShareOfHistory = 0.2;
constexpr Instant kStart = 740000000.0;
constexpr double kDay = 86400.0;
// Three refreshes a day.
constexpr double kRefreshInterval = kDay / 3.0;

const char *const kModels[] = { "gpt-4.1", "gpt-4.1-mini", "gpt-4o", "o3" };

UsageWindow window(const QString &id, const QString &title, UsageUnit unit, UsageHorizon horizon,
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
UsageSnapshot openAISnapshot(int account, Instant capturedAt)
{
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
    snapshot.windows[2].modelName = QStringLiteral("gpt-4.1, gpt-4.1-mini, gpt-4o, o3");
    snapshot.windows[3].modelName = snapshot.windows[2].modelName;

    for (int day = kDaysPerSnapshot; day > 0; --day) {
        const Instant date = std::floor((capturedAt - day * kDay) / kDay) * kDay;
        snapshot.history.push_back({ date, 1200.0 * scale + day * 17, UsageUnit::requests, {}, {} });
        snapshot.billingHistory.push_back({ date, 9.731 * scale + day * 0.113, UsageUnit::dollars, {}, {} });
    }
    for (const char *model : kModels) {
        const QString key = QString::fromUtf8(model) + QChar(0x1F) + QStringLiteral("user-") + QString::number(account);
        const QString note = QStringLiteral("Historical model usage; not a rate-limit ceiling");
        UsageModelSummary summary;
        summary.modelName = QString::fromUtf8(model) + QStringLiteral(" · user-") + QString::number(account);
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

// One store file per size for the whole run, written once.
struct Fixture {
    QTemporaryDir directory;
    QString path;
    qint64 blobBytes = 0;

    explicit Fixture(int accountCount)
        : path(directory.filePath(QStringLiteral("dashboard.store")))
    {
        QString error;
        auto store = AccountStore::open(path, &error);
        if (!store) {
            std::fprintf(stderr, "The benchmark store could not be created: %s\n", qPrintable(error));
            std::exit(1);
        }
        const Instant now = kStart + kSnapshotsPerAccount * kRefreshInterval;
        for (int account = 0; account < accountCount; ++account) {
            ProviderAccount::Parameters parameters;
            parameters.label = QStringLiteral("OpenAI · Team ") + QString::number(account);
            parameters.accountKind = AccountKind::api;
            parameters.connectionMode = ConnectionMode::apiKey;
            parameters.createdAt = kStart + account;
            parameters.lastRefreshAt = now - 60;
            parameters.syncStatus = SyncStatus::current;
            parameters.sampleDataEnabled = false;
            std::vector<UsageSnapshot> history;
            for (int index = 0; index < kSnapshotsPerAccount; ++index)
                history.push_back(openAISnapshot(account, kStart + index * kRefreshInterval));
            parameters.snapshotHistoryData = JsonCodec::encode(history);
            parameters.snapshotData = JsonCodec::encode(history.back());
            parameters.agentBudgetsData = QByteArray("[]");
            blobBytes += parameters.snapshotHistoryData->size() + parameters.snapshotData->size();
            store->insert(ProviderAccount::create(parameters));
        }
        if (!store->save())
            std::fprintf(stderr, "The benchmark store could not be saved.\n");
    }
};

Fixture &fixture(int accountCount)
{
    static Fixture large(kAccountCount);
    static Fixture small(kSmallAccountCount);
    return accountCount == kAccountCount ? large : small;
}

// Every stored history entry of the large store fetched with plain SQLite and parsed once.
void parseEveryHistoryOnce(benchmark::State &state)
{
    const QString path = fixture(kAccountCount).path;
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT data FROM SnapshotHistory"));
            int decoded = 0;
            while (query.next())
                decoded += JsonCodec::decode<UsageSnapshot>(query.value(0).toByteArray()).has_value();
            benchmark::DoNotOptimize(decoded);
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
    }
}

void storeDashboardReads(benchmark::State &state, int accountCount)
{
    const QString path = fixture(accountCount).path;
    const Instant now = kStart + kSnapshotsPerAccount * kRefreshInterval;
    for (auto _ : state) {
        const auto store = AccountStore::open(path);
        size_t points = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto &account : store->accounts()) {
                benchmark::DoNotOptimize(account->snapshot());
                benchmark::DoNotOptimize(account->pulse(now));
                benchmark::DoNotOptimize(account->effectiveSyncStatus(now));
                benchmark::DoNotOptimize(account->displayName());
                benchmark::DoNotOptimize(account->effectivePlanName());
                points += account->trendHistory().size();
                points += account->billingTrendHistory().size();
            }
        }
        benchmark::DoNotOptimize(points);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::printf("Stores of %d and %d accounts with %d snapshots each; %.1f MB of history JSON in the larger\n",
        kAccountCount, kSmallAccountCount, kSnapshotsPerAccount, double(fixture(kAccountCount).blobBytes) / 1e6);
    fixture(kSmallAccountCount);
    const char *history = "plain SQLite, every history entry parsed once (200)";
    const char *large = "store open + dashboard reads x2 (200)";
    const char *small = "store open + dashboard reads x2 (20)";
    benchmark::RegisterBenchmark(history, parseEveryHistoryOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(large, storeDashboardReads, kAccountCount)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(small, storeDashboardReads, kSmallAccountCount)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);

    bench::MeanTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (reporter.failed || !reporter.seconds.contains(history) || !reporter.seconds.contains(large)
        || !reporter.seconds.contains(small)) {
        std::printf("Not every benchmark ran; no ratio to check.\n");
        return reporter.failed ? 1 : 0;
    }
    const double growth = reporter.seconds[large] / (reporter.seconds[small] * kAccountCount / kSmallAccountCount);
    const double share = reporter.seconds[large] / reporter.seconds[history];
    std::printf("%s: %.2f ms\n%s: %.2f ms\n%s: %.2f ms\n", history, reporter.seconds[history] * 1e3, large,
        reporter.seconds[large] * 1e3, small, reporter.seconds[small] * 1e3);
    std::printf("200 accounts against ten times 20: ratio %.3f (allowed %.1f)\n", growth, kAllowedGrowth);
    std::printf(
        "200 accounts against parsing every history once: ratio %.3f (allowed %.1f)\n", share, kAllowedShareOfHistory);
    return growth <= kAllowedGrowth && share <= kAllowedShareOfHistory ? 0 : 1;
}
