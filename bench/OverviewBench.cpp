// The overview in cards mode, built, laid out at 1200 × 800 and drawn once, for 20 and for 200 accounts of the
// seeded store the dashboard and startup benches read (90 snapshots each): once as refreshed a minute ago, and once a
// week later, when every account is stale and listed under "Needs attention". Attention rows and cards are made only
// as they come into view, so in each case the larger set may cost at most kAllowedRatio times the smaller one. Also
// prints the process's peak resident memory while the 200-account overview is built.
#include "MeanTimeReporter.h"
#include "SeededStore.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "ui/monitoring/AttentionSection.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace tallyvane;

namespace {

constexpr int kSmallCount = 20;
constexpr int kLargeCount = 200;
constexpr double kAllowedRatio = 2.0;
constexpr QSize kWindowSize(1200, 800);
// Long enough after the last refresh for every account to be stale.
constexpr Instant kStaleNow = bench::kSeededNow + 7 * bench::kDay;

struct LoadedAccounts {
    QTemporaryDir directory;
    std::unique_ptr<AccountStore> store;
    AccountList accounts;
};

std::unique_ptr<LoadedAccounts> load(int count)
{
    auto loaded = std::make_unique<LoadedAccounts>();
    const QString path = loaded->directory.filePath(QStringLiteral("overview.store"));
    bench::seedStore(path, count);
    loaded->store = AccountStore::open(path);
    if (!loaded->store) {
        std::fprintf(stderr, "The benchmark store could not be opened.\n");
        std::exit(1);
    }
    loaded->accounts = loaded->store->accounts();
    return loaded;
}

void buildOverview(benchmark::State &state, const AccountList &accounts, Instant now = bench::kSeededNow)
{
    for (auto _ : state) {
        OverviewView view({});
        view.setInput({ QStringLiteral("Overview"), accounts, now });
        view.resize(kWindowSize);
        view.show();
        view.makeVisibleContent();
        const QPixmap picture = view.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        if (view.madeCardCount() == 0 && view.attentionSection()->madeRowCount() == 0)
            state.SkipWithError("nothing was made");
        if (now == kStaleNow && view.attentionSection()->rowCount() != int(accounts.size()))
            state.SkipWithError("not every stale account is listed");
        // What the event loop would have delivered by now, as it does in the app: otherwise every widget deleted
        // with the view searches a queue that only grows.
        QCoreApplication::sendPostedEvents();
    }
}

// A resident memory figure of the process ("VmRSS:" now, "VmHWM:" its high-water mark), in kilobytes, from the
// kernel's own count.
long residentKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts the high-water mark afresh, so making the stores does not count; false where the kernel does not allow it.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The offscreen platform says once per shown window that it cannot pass size hints on; the bench shows hundreds.
QtMessageHandler previousHandler = nullptr;

void quietSizeHintNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QStringLiteral("propagateSizeHints")) && previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(quietSizeHintNotes);
    Theme::install();
    benchmark::Initialize(&argc, argv);

    const auto small = load(kSmallCount);
    const auto large = load(kLargeCount);
    const long loaded = residentKilobytes("VmRSS:");
    const bool peakReset = resetPeakResident();

    const auto timed = [](const char *name, auto run) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    };
    const char *smallName = "overview of 20 accounts";
    const char *largeName = "overview of 200 accounts";
    long largePeak = -1;
    timed(largeName, [&large, &largePeak](benchmark::State &state) {
        buildOverview(state, large->accounts);
        largePeak = residentKilobytes("VmHWM:");
    });
    timed(smallName, [&small](benchmark::State &state) { buildOverview(state, small->accounts); });

    const char *staleSmallName = "stale overview of 20 accounts";
    const char *staleLargeName = "stale overview of 200 accounts";
    timed(staleLargeName, [&large](benchmark::State &state) { buildOverview(state, large->accounts, kStaleNow); });
    timed(staleSmallName, [&small](benchmark::State &state) { buildOverview(state, small->accounts, kStaleNow); });

    bench::MeanTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ratioOf = [&reporter](const char *smallBench, const char *largeBench) -> std::optional<double> {
        if (!reporter.seconds.contains(smallBench) || !reporter.seconds.contains(largeBench))
            return std::nullopt;
        const double ratio = reporter.seconds[largeBench] / reporter.seconds[smallBench];
        std::printf("%s: %.1f ms\n%s: %.1f ms\nratio %.2f (allowed %.1f)\n", smallBench,
            reporter.seconds[smallBench] * 1e3, largeBench, reporter.seconds[largeBench] * 1e3, ratio, kAllowedRatio);
        return ratio;
    };
    const std::optional<double> ratio = ratioOf(smallName, largeName);
    const std::optional<double> staleRatio = ratioOf(staleSmallName, staleLargeName);
    if (!ratio && !staleRatio)
        return reporter.failed ? 1 : 0;
    std::printf("peak resident memory with the 200-account overview: %.1f MB%s\n", largePeak / 1024.0,
        peakReset ? "" : " (stores included: the peak could not be reset)");
    std::printf("resident memory with both account lists loaded, before any overview: %.1f MB\n", loaded / 1024.0);
    const bool within = ratio.value_or(0) <= kAllowedRatio && staleRatio.value_or(0) <= kAllowedRatio;
    return within && !reporter.failed ? 0 : 1;
}
