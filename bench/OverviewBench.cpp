// The overview in cards mode, built, laid out at 1200 × 800 and drawn once, for 20 and for 200 accounts of the
// seeded store the dashboard and startup benches read (90 snapshots each): once as refreshed a minute ago, and once a
// week later, when every account is stale and listed under "Needs attention". Attention rows and cards are made only
// as they come into view, so in each case the larger set may cost at most kAllowedRatio times the smaller one. Also
// prints the process's peak resident memory while the 200-account overview is built.
//
// Then the stale overview is scrolled from the top to the end and back by wheel notches of 120 units, as a mouse
// sends them, each followed by what the app's event loop would deliver (layouts, paints, deletions), in passes whose
// notches each count at their least (see scrollOverview). Scrolling costs what is on screen, so: the whole scroll of
// 200 accounts costs at most kScrollRatio times that of 20 (10 would be linear), and the notches over the last 50
// cards at most kLateNotchRatio times those over the first 50. Switching the fresh overview to the matrix at 200
// accounts costs at most kAllowedRatio times the switch at 20.
//
// The first scroll after the app starts is measured in fresh processes of this program (see scrollInFreshProcess),
// since this one has seeded the stores and read every account long before: in each, the store is opened and its
// overview shown and scrolled to the end and back once. At 200 accounts its slowest notch costs at most
// kFirstPassNotchRatio times its median one (over kFreshProcesses processes, each notch at its least); at 200 and at
// 1,000 accounts resident memory back at the top is at most kMemoryRatio times what it was before the scroll.
#include "BenchStatistics.h"
#include "MeanTimeReporter.h"
#include "SeededStore.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "ui/monitoring/AttentionSection.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/theme/PlainLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace tallyvane;

namespace {

constexpr int kSmallCount = 20;
constexpr int kLargeCount = 200;
constexpr int kHugeCount = 1000;
constexpr double kAllowedRatio = 2.0;
constexpr double kScrollRatio = 12.0;
constexpr double kFirstPassNotchRatio = 10.0;
constexpr double kLateNotchRatio = 1.3;
constexpr double kMemoryRatio = 1.15;
constexpr int kNotch = 120;
constexpr int kMatrixSwitches = 5;
constexpr int kScrollPasses = 3;
constexpr int kFreshProcesses = 3;
// The argument that makes this program the fresh process of one first scroll, followed by the store's path.
constexpr const char *kFreshScrollArgument = "--first-scroll-of";
// A fresh process still scrolling after this long (a 1,000-account scroll takes under a minute) is stuck.
constexpr int kFreshProcessTimeoutMs = 10 * 60 * 1000;
// Cards at either end of the 200 whose notches are compared.
constexpr int kEndCards = 50;
constexpr QSize kWindowSize(1200, 800);
// Long enough after the last refresh for every account to be stale.
constexpr Instant kStaleNow = bench::kSeededNow + 7 * bench::kDay;

struct LoadedAccounts {
    QTemporaryDir directory;
    QString path;
    std::unique_ptr<AccountStore> store;
    AccountList accounts;
};

std::unique_ptr<LoadedAccounts> load(int count)
{
    auto loaded = std::make_unique<LoadedAccounts>();
    loaded->path = loaded->directory.filePath(QStringLiteral("overview.store"));
    bench::seedStore(loaded->path, count);
    loaded->store = AccountStore::open(loaded->path);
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

// What the app's event loop delivers after an input event: layouts, timers, paints and deferred deletions.
void deliverPosted()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using bench::median;

double mean(const std::vector<double> &values)
{
    if (values.empty())
        return 0;
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / double(values.size());
}

struct ScrollRun {
    int notches = 0;
    double seconds = 0;
    double slowest = 0;
    double median = 0;
    // The mean notch while the first and the last kEndCards cards are at the top of the view.
    double firstCards = 0;
    double lastCards = 0;
    bool reachedEnd = false;
    // Whether every pass went through the same notches.
    bool samePasses = false;
};

// The card whose place is at the top of the view, or -1 above the cards.
int cardAtTop(OverviewView &view, const std::vector<MonitorCardSlot *> &places)
{
    const int top = view.scrollArea()->verticalScrollBar()->value();
    QWidget *page = view.scrollArea()->widget();
    const auto below = std::partition_point(places.begin(), places.end(),
        [page, top](MonitorCardSlot *place) { return place->mapTo(page, QPoint(0, place->height())).y() <= top; });
    if (below == places.end())
        return int(places.size()) - 1;
    return below == places.begin() && (*below)->mapTo(page, QPoint(0, 0)).y() > top ? -1 : int(below - places.begin());
}

// One scroll of a freshly shown stale overview from the top to the end and back: each notch's time and the card at
// the top of the view after it.
struct ScrollPass {
    std::vector<double> notches;
    std::vector<int> cards;
    int cardCount = 0;
    long residentBefore = 0;
    long residentAfter = 0;
    bool reachedEnd = false;
};

ScrollPass scrollOnce(const AccountList &accounts)
{
    // Every pass starts as cold as the first: no text measured before.
    PlainLabel::forgetMeasures();
    ScrollPass pass;
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), accounts, kStaleNow });
    view.resize(kWindowSize);
    view.show();
    deliverPosted();
    view.makeVisibleContent();
    deliverPosted();
    QWidget *viewport = view.scrollArea()->viewport();
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    // Every place laid out (as the view does in the turns after its first frame), and the page settled with them.
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    view.makeVisibleContent();
    deliverPosted();
    pass.cardCount = int(places.size());
    const QPointF inside(viewport->width() / 2.0, viewport->height() / 2.0);
    QElapsedTimer timer;
    const auto notch = [&](int delta) {
        QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        timer.start();
        QCoreApplication::sendEvent(viewport, &wheel);
        deliverPosted();
        pass.notches.push_back(double(timer.nsecsElapsed()) / 1e9);
        pass.cards.push_back(cardAtTop(view, places));
    };
    pass.residentBefore = residentKilobytes("VmRSS:");
    // Bounded: a page that kept growing would never let the wheel reach its end.
    const size_t limit = 100000;
    while (bar->value() < bar->maximum() && pass.notches.size() < limit)
        notch(-kNotch);
    pass.reachedEnd = bar->value() == bar->maximum();
    while (bar->value() > 0 && pass.notches.size() < 2 * limit)
        notch(kNotch);
    deliverPosted();
    pass.residentAfter = residentKilobytes("VmRSS:");
    return pass;
}

// The least of each notch over passes of the same notches. A notch that does more work costs more in every pass,
// while a pause the machine imposed on one (another program running, on a shared machine) does not come back at the
// same notch, so the slowest notch is the dearest work and not the unluckiest moment.
std::vector<double> leastOfEachNotch(const std::vector<ScrollPass> &passes)
{
    size_t notches = passes.front().notches.size();
    for (const ScrollPass &pass : passes)
        notches = std::min(notches, pass.notches.size());
    std::vector<double> least;
    for (size_t index = 0; index < notches; ++index) {
        double seconds = passes.front().notches[index];
        for (const ScrollPass &pass : passes)
            seconds = std::min(seconds, pass.notches[index]);
        least.push_back(seconds);
    }
    return least;
}

// The scroll measured over several passes of the same notches, each notch at its least. A first pass comes before
// them: it leaves the places' first estimates (taken from the card made last) as every later pass finds them.
ScrollRun scrollOverview(const AccountList &accounts)
{
    const ScrollPass firstPass = scrollOnce(accounts);
    std::vector<ScrollPass> passes;
    for (int index = 0; index < kScrollPasses; ++index)
        passes.push_back(scrollOnce(accounts));
    ScrollRun run;
    run.reachedEnd = firstPass.reachedEnd
        && std::all_of(passes.begin(), passes.end(), [](const ScrollPass &pass) { return pass.reachedEnd; });
    run.samePasses = std::all_of(
        passes.begin(), passes.end(), [&passes](const ScrollPass &pass) { return pass.cards == passes.front().cards; });
    const int count = passes.front().cardCount;
    const int ends = std::min(kEndCards, count / 4 + 1);
    const std::vector<double> all = leastOfEachNotch(passes);
    std::vector<double> first;
    std::vector<double> last;
    for (size_t index = 0; index < all.size(); ++index) {
        const double seconds = all[index];
        const int card = passes.front().cards[index];
        if (card >= 0 && card < ends)
            first.push_back(seconds);
        else if (card >= count - ends)
            last.push_back(seconds);
    }
    run.notches = int(all.size());
    for (double seconds : all)
        run.seconds += seconds;
    run.slowest = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    run.median = median(all);
    run.firstCards = mean(first);
    run.lastCards = mean(last);
    return run;
}

// The fresh process's part: opens the store at `path`, scrolls its overview once and prints what it measured, a line
// for the memory and one per notch.
int firstScrollOf(const QString &path)
{
    const std::unique_ptr<AccountStore> store = AccountStore::open(path);
    if (!store)
        return 1;
    const ScrollPass pass = scrollOnce(store->accounts());
    std::printf(
        "memory %ld %ld %d %d\n", pass.residentBefore, pass.residentAfter, pass.reachedEnd ? 1 : 0, pass.cardCount);
    for (size_t index = 0; index < pass.notches.size(); ++index)
        std::printf("notch %.9f %d\n", pass.notches[index], pass.cards[index]);
    return 0;
}

// The first scroll of the store at `path`, in a fresh process of this program; nothing when the process failed.
std::optional<ScrollPass> scrollInFreshProcess(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kFreshScrollArgument), path });
    if (!child.waitForFinished(kFreshProcessTimeoutMs) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    ScrollPass pass;
    bool measured = false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == "memory" && fields.size() == 5) {
            pass.residentBefore = fields[1].toLong();
            pass.residentAfter = fields[2].toLong();
            pass.reachedEnd = fields[3] == "1";
            pass.cardCount = fields[4].toInt();
            measured = true;
        } else if (fields.value(0) == "notch" && fields.size() == 3) {
            pass.notches.push_back(fields[1].toDouble());
            pass.cards.push_back(fields[2].toInt());
        }
    }
    if (!measured || pass.notches.empty())
        return std::nullopt;
    return pass;
}

struct FirstScrollRun {
    int processes = 0;
    int notches = 0;
    double median = 0;
    double slowest = 0;
    int overAFrame = 0;
    // The largest growth of resident memory over the scroll in any process, and that process's figures.
    double memoryRatio = 0;
    long residentBefore = 0;
    long residentAfter = 0;
    bool reachedEnd = false;
    bool samePasses = false;
};

// The first scroll of the store at `path` in `processes` fresh processes, each notch at its least over them.
std::optional<FirstScrollRun> firstScrolls(const QString &path, int processes)
{
    std::vector<ScrollPass> passes;
    for (int index = 0; index < processes; ++index) {
        std::optional<ScrollPass> pass = scrollInFreshProcess(path);
        if (!pass)
            return std::nullopt;
        passes.push_back(std::move(*pass));
    }
    FirstScrollRun run;
    run.processes = processes;
    run.reachedEnd = std::all_of(passes.begin(), passes.end(), [](const ScrollPass &pass) { return pass.reachedEnd; });
    run.samePasses = std::all_of(
        passes.begin(), passes.end(), [&passes](const ScrollPass &pass) { return pass.cards == passes.front().cards; });
    for (const ScrollPass &pass : passes) {
        const double ratio = double(pass.residentAfter) / double(std::max(pass.residentBefore, 1L));
        if (ratio >= run.memoryRatio) {
            run.memoryRatio = ratio;
            run.residentBefore = pass.residentBefore;
            run.residentAfter = pass.residentAfter;
        }
    }
    const std::vector<double> notches = leastOfEachNotch(passes);
    run.notches = int(notches.size());
    run.median = median(notches);
    run.slowest = *std::max_element(notches.begin(), notches.end());
    run.overAFrame = int(std::count_if(notches.begin(), notches.end(), [](double seconds) { return seconds > 0.016; }));
    return run;
}

// Prints the first scrolls' measures and answers whether they hold their bounds: at every count the memory, and at
// the counts `notchesBound` holds, the slowest notch.
bool reportFirstScroll(const char *name, const QString &path, int processes, bool notchesBound)
{
    const std::optional<FirstScrollRun> run = firstScrolls(path, processes);
    if (!run) {
        std::printf("first scroll of %s: the fresh process failed\n", name);
        return false;
    }
    const double notchRatio = run->slowest / std::max(run->median, 1e-9);
    std::printf("first scroll of %s in %d fresh process(es): %d notches; median %.2f ms, slowest %.2f ms, %d over 16 "
                "ms; slowest against the median: ratio %.2f (allowed %.1f%s)%s%s\n",
        name, run->processes, run->notches, run->median * 1e3, run->slowest * 1e3, run->overAFrame, notchRatio,
        kFirstPassNotchRatio, notchesBound ? "" : ", not held here",
        run->reachedEnd ? "" : " (the end was never reached)",
        run->samePasses ? "" : " (the processes went different ways)");
    std::printf("first scroll of %s: resident memory %.1f MB before, %.1f MB back at the top: ratio %.2f (allowed "
                "%.2f)\n",
        name, run->residentBefore / 1024.0, run->residentAfter / 1024.0, run->memoryRatio, kMemoryRatio);
    return run->reachedEnd && run->samePasses && run->memoryRatio <= kMemoryRatio
        && (!notchesBound || notchRatio <= kFirstPassNotchRatio);
}

// The median time from choosing the matrix on a freshly shown overview to the matrix drawn.
double switchToMatrix(const AccountList &accounts)
{
    std::vector<double> switches;
    for (int index = 0; index < kMatrixSwitches; ++index) {
        OverviewView view({});
        view.setInput({ QStringLiteral("Overview"), accounts, bench::kSeededNow });
        view.resize(kWindowSize);
        view.show();
        deliverPosted();
        view.makeVisibleContent();
        deliverPosted();
        QElapsedTimer timer;
        timer.start();
        view.setViewMode(MonitoringViewMode::matrix);
        deliverPosted();
        switches.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(switches);
}

// Prints the scrolling measures and answers whether they hold their bounds.
bool reportScrolling(const AccountList &small, const AccountList &large)
{
    const ScrollRun smallRun = scrollOverview(small);
    const ScrollRun largeRun = scrollOverview(large);
    const auto print = [](const char *name, const ScrollRun &run) {
        std::printf("scroll of %s, top to end and back: %d notches, %.0f ms; median notch %.2f ms, slowest %.2f ms; "
                    "first cards %.2f ms, last cards %.2f ms%s%s\n",
            name, run.notches, run.seconds * 1e3, run.median * 1e3, run.slowest * 1e3, run.firstCards * 1e3,
            run.lastCards * 1e3, run.reachedEnd ? "" : " (the end was never reached)",
            run.samePasses ? "" : " (the passes went different ways)");
    };
    print("20 accounts", smallRun);
    print("200 accounts", largeRun);
    const double scrollRatio = largeRun.seconds / std::max(smallRun.seconds, 1e-9);
    const double lateRatio = largeRun.lastCards / std::max(largeRun.firstCards, 1e-9);
    const double smallSwitch = switchToMatrix(small);
    const double largeSwitch = switchToMatrix(large);
    const double switchRatio = largeSwitch / std::max(smallSwitch, 1e-9);
    std::printf("whole scroll, 200 against 20: ratio %.2f (allowed %.1f)\n", scrollRatio, kScrollRatio);
    std::printf("notches of the last %d cards against the first %d at 200: ratio %.2f (allowed %.1f)\n", kEndCards,
        kEndCards, lateRatio, kLateNotchRatio);
    std::printf("switch to the matrix: 20 accounts %.1f ms, 200 accounts %.1f ms, ratio %.2f (allowed %.1f)\n",
        smallSwitch * 1e3, largeSwitch * 1e3, switchRatio, kAllowedRatio);
    return smallRun.reachedEnd && largeRun.reachedEnd && smallRun.samePasses && largeRun.samePasses
        && scrollRatio <= kScrollRatio && lateRatio <= kLateNotchRatio && switchRatio <= kAllowedRatio;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(quietSizeHintNotes);
    Theme::install();
    if (argc == 3 && std::strcmp(argv[1], kFreshScrollArgument) == 0)
        return firstScrollOf(QString::fromLocal8Bit(argv[2]));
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
    // A run filtered to some of the builds leaves the scrolling out.
    if (!ratio && !staleRatio)
        return reporter.failed ? 1 : 0;
    std::printf("peak resident memory with the 200-account overview: %.1f MB%s\n", largePeak / 1024.0,
        peakReset ? "" : " (stores included: the peak could not be reset)");
    std::printf("resident memory with both account lists loaded, before any overview: %.1f MB\n", loaded / 1024.0);
    const bool within = ratio.value_or(0) <= kAllowedRatio && staleRatio.value_or(0) <= kAllowedRatio;
    const bool scrolling = reportScrolling(small->accounts, large->accounts);
    QTemporaryDir hugeDirectory;
    const QString hugePath = hugeDirectory.filePath(QStringLiteral("overview.store"));
    bench::seedStore(hugePath, kHugeCount);
    const bool firstLarge = reportFirstScroll("200 accounts", large->path, kFreshProcesses, true);
    const bool firstHuge = reportFirstScroll("1000 accounts", hugePath, 1, false);
    return within && scrolling && firstLarge && firstHuge && !reporter.failed ? 0 : 1;
}
