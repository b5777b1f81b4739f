// The overview dashboard reads every account's snapshot, pulse, effective status, plan and trends, twice per redraw,
// right after the store is opened. Two bounds hold it:
// - linear: the dashboard of 200 accounts costs at most kAllowedGrowth times ten dashboards of 20;
// - no history on the way: it costs at most kAllowedShareOfHistory of parsing every stored history entry once.
#include "MeanTimeReporter.h"
#include "SeededStore.h"
#include "domain/JsonCodec.h"
#include "store/AccountStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tallyvane;

namespace {

constexpr int kAccountCount = 200;
constexpr int kSmallAccountCount = 20;
// With 200 accounts against 20, linear cost is ten times the small run; growth at 145 divides by
// that, so 5 ms for 20 and 60 ms for 200 gives 60 / 50 = 1.2, just within.
constexpr double kAllowedGrowth = 1.2;
// If parsing every history entry takes 500 ms, the 200-account dashboard may take at most 100 ms.
constexpr double kAllowedShareOfHistory = 0.2;

// One store file per size for the whole run, written once.
struct Fixture {
    // Declared before path, since path is built from the directory in the initializer and members
    // initialize in declaration order.
    QTemporaryDir directory;
    QString path;
    // What seedStore returns, printed at startup as megabytes of history JSON.
    qint64 blobBytes = 0;

    explicit Fixture(int accountCount)
        : path(directory.filePath(QStringLiteral("dashboard.store")))
        , blobBytes(bench::seedStore(path, accountCount))
    {
    }
};

// Both statics are built, large first, on the first call of either size; any count other than
// kAccountCount gets the small store.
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
            // The connection lives in this inner block so that db and query are gone before
            // removeDatabase runs, which Qt requires to drop the named connection cleanly.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            // Forward-only lets Qt skip buffering rows already read.
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT data FROM SnapshotHistory"));
            int decoded = 0;
            while (query.next())
                decoded += JsonCodec::decode<UsageSnapshot>(query.value(0).toByteArray()).has_value();
            // The count of decoded entries keeps the decode work from being optimized away.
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
    const Instant now = bench::kSeededNow;
    for (auto _ : state) {
        // Opening is inside the timed loop, so each iteration pays for it, as the dashboard does
        // right after opening.
        const auto store = AccountStore::open(path);
        size_t points = 0;
        // Two passes, one for each of the dashboard's reads per redraw.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto &account : store->accounts()) {
                benchmark::DoNotOptimize(account->snapshot());
                benchmark::DoNotOptimize(account->pulse(now));
                benchmark::DoNotOptimize(account->effectiveSyncStatus(now));
                benchmark::DoNotOptimize(account->displayName());
                benchmark::DoNotOptimize(account->effectivePlanName());
                // Only the sizes are summed, so the trend lists are still built.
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

    // Calling fixture here seeds both stores before any benchmark runs, so seeding is never timed.
    std::printf("Stores of %d and %d accounts with %d snapshots each; %.1f MB of history JSON in the larger\n",
        kAccountCount, kSmallAccountCount, bench::kSnapshotsPerAccount, double(fixture(kAccountCount).blobBytes) / 1e6);
    fixture(kSmallAccountCount);
    const char *history = "plain SQLite, every history entry parsed once (200)";
    const char *large = "store open + dashboard reads x2 (200)";
    const char *small = "store open + dashboard reads x2 (20)";
    // Real time is measured, so SQLite file reads count too.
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

    // A command-line filter can leave a benchmark out; that exits 0 unless one failed.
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
    // Exits 1 if either bound is exceeded.
    return growth <= kAllowedGrowth && share <= kAllowedShareOfHistory ? 0 : 1;
}
