// Start-up with a busy store: the time until the main window's first frame is on screen, and the peak resident
// memory by then, for the app with 200 accounts of full histories against an empty Qt window started the same way
// (the same program, a fresh process each time). The app must stay within kAllowedTimeRatio of the empty window's
// time and kAllowedMemoryRatio of its memory. The app with one account is measured too, for reference: what the
// first screen costs whatever the number of accounts (fonts, styles, the store), apart from what 200 accounts add.
#include "MeanTimeReporter.h"
#include "SeededStore.h"
#include "app/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tallyvane;

namespace {

constexpr int kAccountCount = 200;
constexpr int kRuns = 7;
constexpr double kAllowedTimeRatio = 1.5;
constexpr double kAllowedMemoryRatio = 2.5;
constexpr int kChildTimeoutMs = 60000;
const char *const kChildVariable = "TALLYVANE_STARTUP_BENCH_CHILD";
const char *const kSpawnVariable = "TALLYVANE_STARTUP_BENCH_SPAWN_NS";
const char *const kEmptyWindow = "emptyWindow";
const char *const kMainWindow = "mainWindow";

qint64 monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The process's peak resident set so far, in kB.
long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// In a child: waits for the first paint of the measured window, then reports once the frame is out and ends the
// process at once, so nothing after the first frame counts.
class FrameProbe : public QObject {
public:
    explicit FrameProbe(QByteArray windowName)
        : m_windowName(std::move(windowName))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->objectName().toLatin1() != m_windowName)
            return false;
        m_seen = true;
        // Queued behind the paint, so it runs once the whole frame has been drawn and flushed.
        QTimer::singleShot(0, [] {
            const qint64 spawned = qgetenv(kSpawnVariable).toLongLong();
            std::printf("frame_ns=%lld peak_kb=%ld\n", static_cast<long long>(monotonicNanoseconds() - spawned),
                peakResidentKilobytes());
            std::fflush(stdout);
            _exit(0);
        });
        return false;
    }

private:
    QByteArray m_windowName;
    bool m_seen = false;
};

void installFrameProbe()
{
    const QByteArray child = qgetenv(kChildVariable);
    if (child.isEmpty())
        return;
    auto *probe = new FrameProbe(child == "empty" ? kEmptyWindow : kMainWindow);
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}
Q_COREAPP_STARTUP_FUNCTION(installFrameProbe)

int runEmptyWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QString::fromLatin1(kEmptyWindow));
    window.setWindowTitle(QStringLiteral("Tallyvane"));
    window.resize(1180, 760);
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}

struct Measurement {
    double seconds = 0;
    long peakKilobytes = 0;
};

struct Run {
    QTemporaryDir home;
    QString storePath;
    QString oneAccountStorePath;
    std::map<std::string, std::vector<Measurement>> measured;
};

Run &run()
{
    static Run instance;
    return instance;
}

// Starts this program as a child of the given kind and reads what it reports at its first frame.
std::optional<Measurement> startChild(const char *kind)
{
    const QString home = run().home.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(kind));
    environment.insert(QStringLiteral("TALLYVANE_STORE_PATH"),
        std::string(kind) == "app1" ? run().oneAccountStorePath : run().storePath);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    // No desktop services: a missing bus is a silent no-op for the app.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    environment.insert(QString::fromLatin1(kSpawnVariable), QString::number(monotonicNanoseconds()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(kChildTimeoutMs) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("frame_ns="))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2)
            break;
        return Measurement { fields[0].mid(9).toDouble() / 1e9, fields[1].mid(8).toLong() };
    }
    return std::nullopt;
}

void startUp(benchmark::State &state, const char *kind)
{
    // One start first, not counted: it warms the file cache and lets a first start finish its own set-up.
    if (!startChild(kind)) {
        state.SkipWithError("the child process did not report its first frame");
        return;
    }
    for (auto _ : state) {
        const std::optional<Measurement> measured = startChild(kind);
        if (!measured) {
            state.SkipWithError("the child process did not report its first frame");
            return;
        }
        state.SetIterationTime(measured->seconds);
        run().measured[kind].push_back(*measured);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray child = qgetenv(kChildVariable);
    if (child == "empty")
        return runEmptyWindow(argc, argv);
    if (child == "app" || child == "app1")
        return Application::run(argc, argv);

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    run().storePath = QDir(run().home.path()).filePath(QStringLiteral("startup.store"));
    const qint64 bytes = bench::seedStore(run().storePath, kAccountCount);
    std::printf("Store of %d accounts with %d snapshots each, %.1f MB of JSON written\n", kAccountCount,
        bench::kSnapshotsPerAccount, double(bytes) / 1e6);
    run().oneAccountStorePath = QDir(run().home.path()).filePath(QStringLiteral("one.store"));
    bench::seedStore(run().oneAccountStorePath, 1);

    const char *empty = "empty Qt window, first frame";
    const char *one = "main window with 1 account, first frame";
    const char *full = "main window with 200 accounts, first frame";
    benchmark::RegisterBenchmark(empty, [](benchmark::State &state) { startUp(state, "empty"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRuns);
    benchmark::RegisterBenchmark(one, [](benchmark::State &state) { startUp(state, "app1"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRuns);
    benchmark::RegisterBenchmark(full, [](benchmark::State &state) { startUp(state, "app"); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRuns);

    bench::MeanTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed)
        return 1;

    // Medians, so one start delayed by the machine does not decide.
    std::map<std::string, double> seconds;
    std::map<std::string, double> megabytes;
    for (const auto &[kind, runs] : run().measured) {
        std::vector<double> times;
        std::vector<double> memory;
        for (const Measurement &measurement : runs) {
            times.push_back(measurement.seconds);
            memory.push_back(double(measurement.peakKilobytes) / 1024.0);
        }
        seconds[kind] = median(times);
        megabytes[kind] = median(memory);
    }
    if (!seconds.contains("empty") || !seconds.contains("app"))
        return 0;
    const double timeRatio = seconds["app"] / seconds["empty"];
    const double memoryRatio = megabytes["app"] / megabytes["empty"];
    std::printf("\n%-44s %12s %16s\n", "median of each start", "first frame", "peak resident");
    std::printf("%-44s %9.1f ms %13.1f MB\n", empty, seconds["empty"] * 1e3, megabytes["empty"]);
    if (seconds.contains("app1")) {
        std::printf("%-44s %9.1f ms %13.1f MB   (%.2f x, %.2f x)\n", one, seconds["app1"] * 1e3, megabytes["app1"],
            seconds["app1"] / seconds["empty"], megabytes["app1"] / megabytes["empty"]);
    }
    std::printf("%-44s %9.1f ms %13.1f MB\n", full, seconds["app"] * 1e3, megabytes["app"]);
    std::printf("%-44s %9.2f x  %13.2f x\n", "ratio", timeRatio, memoryRatio);
    std::printf("%-44s %9.2f x  %13.2f x\n", "allowed", kAllowedTimeRatio, kAllowedMemoryRatio);
    const bool withinTime = timeRatio <= kAllowedTimeRatio;
    const bool withinMemory = memoryRatio <= kAllowedMemoryRatio;
    if (!withinTime)
        std::printf(
            "FAIL: the first frame takes %.2fx the empty window's (allowed %.2fx)\n", timeRatio, kAllowedTimeRatio);
    if (!withinMemory)
        std::printf(
            "FAIL: peak memory is %.2fx the empty window's (allowed %.2fx)\n", memoryRatio, kAllowedMemoryRatio);
    return withinTime && withinMemory ? 0 : 1;
}
