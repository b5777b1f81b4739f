// Start-up with a busy store: the time until the main window's first frame is on screen, and the peak resident
// memory by then (the same program, a fresh process each time), for the app with 200 accounts of full histories
// against two windows started the same way: an empty Qt window, and the fair floor, a window that shows the same
// texts as the app's first screen, in the same fonts and places, as plain labels. The texts are those the app's first
// frame draws, counted by painting its window once onto a device that only records text.
//
// Bounds: at 200 accounts the first frame within kAllowedFloorRatio of the floor's and the peak memory within
// kAllowedMemoryRatio of the empty window's; at 1,000 accounts the first frame within kAllowedGrowthRatio of the one
// at 200; with the 200 accounts' store left with a pending write-ahead log (as any kill leaves it), the first frame
// within kAllowedLogRatio of the one without, as the look before opening reads the log, not the whole store. The app
// with one account is measured too, for reference.
#include "BenchStatistics.h"
#include "MeanTimeReporter.h"
#include "SeededStore.h"
#include "app/Application.h"

#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEngine>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tallyvane;

namespace {

constexpr int kAccountCount = 200;
constexpr int kMostAccountCount = 1000;
constexpr int kRuns = 9;
constexpr double kAllowedFloorRatio = 1.5;
constexpr double kAllowedMemoryRatio = 2.0;
constexpr double kAllowedGrowthRatio = 1.5;
constexpr double kAllowedLogRatio = 1.2;
constexpr int kChildTimeoutMs = 60000;
const char *const kChildVariable = "TALLYVANE_STARTUP_BENCH_CHILD";
const char *const kSpawnVariable = "TALLYVANE_STARTUP_BENCH_SPAWN_NS";
const char *const kCensusVariable = "TALLYVANE_STARTUP_BENCH_CENSUS";
const char *const kEmptyWindow = "emptyWindow";
const char *const kFloorWindow = "floorWindow";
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

// One text the first frame draws: where, in which font, and what.
struct TextItem {
    QPointF position;
    QFont font;
    QString text;
};

// Records every text item painted through it and nothing else.
class TextCensusEngine : public QPaintEngine {
public:
    TextCensusEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawRects(const QRectF *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawTextItem(const QPointF &point, const QTextItem &item) override
    {
        // A glyph run (a symbol) carries no characters: it counts as one.
        const QString text = item.text().isEmpty() ? QStringLiteral("x") : item.text();
        items.push_back({ m_transform.map(point), item.font(), text });
    }

    std::vector<TextItem> items;

private:
    QTransform m_transform;
};

class TextCensusDevice : public QPaintDevice {
public:
    explicit TextCensusDevice(const QWidget &window)
        : m_window(window)
    {
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<TextItem> &items() const { return m_engine.items; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmWidth:
            return m_window.width();
        case PdmHeight:
            return m_window.height();
        case PdmWidthMM:
            return m_window.widthMM();
        case PdmHeightMM:
            return m_window.heightMM();
        case PdmDpiX:
            return m_window.logicalDpiX();
        case PdmDpiY:
            return m_window.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_window.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_window.physicalDpiY();
        }
        return 0;
    }

private:
    const QWidget &m_window;
    mutable TextCensusEngine m_engine;
};

// Paints the window once onto the census device and writes what it drew to the census file.
void writeCensus(QWidget &window)
{
    TextCensusDevice device(window);
    window.render(&device);
    QFile file(QString::fromLocal8Bit(qgetenv(kCensusVariable)));
    if (!file.open(QIODevice::WriteOnly))
        _exit(1);
    QDataStream stream(&file);
    stream << quint32(device.items().size());
    for (const TextItem &item : device.items())
        stream << item.position << item.font << item.text;
    file.close();
    std::printf("census_items=%zu\n", device.items().size());
    std::fflush(stdout);
    _exit(0);
}

std::vector<TextItem> readCensus(const QString &path)
{
    std::vector<TextItem> items;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return items;
    QDataStream stream(&file);
    quint32 count = 0;
    stream >> count;
    for (quint32 index = 0; index < count && stream.status() == QDataStream::Ok; ++index) {
        TextItem item;
        stream >> item.position >> item.font >> item.text;
        items.push_back(std::move(item));
    }
    return items;
}

// In a child: waits for the first paint of the measured window, then reports once the frame is out and ends the
// process at once, so nothing after the first frame counts.
class FrameProbe : public QObject {
public:
    static constexpr QEvent::Type kFrameOutEvent = QEvent::Type(QEvent::User + 1);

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
        if (!qgetenv(kCensusVariable).isEmpty() && m_windowName == kMainWindow) {
            QWidget *measured = static_cast<QWidget *>(watched)->window();
            QTimer::singleShot(0, [measured] { writeCensus(*measured); });
            return false;
        }
        // Posted behind the paint, so it is delivered once the whole frame has been drawn and flushed; ahead of what
        // the app itself queued in that turn, which comes after the first frame and is not part of it.
        QCoreApplication::postEvent(this, new QEvent(kFrameOutEvent), Qt::HighEventPriority);
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() != kFrameOutEvent)
            return QObject::event(event);
        const qint64 spawned = qgetenv(kSpawnVariable).toLongLong();
        std::printf("frame_ns=%lld peak_kb=%ld\n", static_cast<long long>(monotonicNanoseconds() - spawned),
            peakResidentKilobytes());
        std::fflush(stdout);
        _exit(0);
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
    auto *probe = new FrameProbe(child == "empty" ? kEmptyWindow : child == "floor" ? kFloorWindow : kMainWindow);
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

// The fair floor: the app's first-frame texts as plain labels in the app's fonts and theme, where the app drew them.
int runFloorWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::install();
    QWidget window;
    window.setObjectName(QString::fromLatin1(kFloorWindow));
    window.setWindowTitle(QStringLiteral("Tallyvane"));
    window.resize(1180, 760);
    for (const TextItem &item : readCensus(QString::fromLocal8Bit(qgetenv(kCensusVariable)))) {
        auto *label = new QLabel(item.text, &window);
        label->setFont(item.font);
        label->move(item.position.toPoint() - QPoint(0, QFontMetrics(item.font).ascent()));
    }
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
    QString mostAccountsStorePath;
    // The 200 accounts' store with a pending log, copied back into place before each start (which check-points it).
    QString loggedStorePath;
    QString loggedOriginalPath;
    QString censusPath;
    std::map<std::string, std::vector<Measurement>> measured;
};

Run &run()
{
    static Run instance;
    return instance;
}

// Puts the store with a pending log back as it was before a start check-pointed it.
bool restoreLoggedStore()
{
    for (const char *suffix : { "", "-wal", "-shm" }) {
        const QString target = run().loggedStorePath + QLatin1String(suffix);
        const QString source = run().loggedOriginalPath + QLatin1String(suffix);
        QFile::remove(target);
        if (QFile::exists(source) && !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A copy of the store at `path` whose last save, of every account's row, stopped before its check-point: the save
// runs in a child process that ends without closing the store.
bool makeLoggedStore(const QString &path, const QString &logged)
{
    if (!QFile::copy(path, logged))
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logged"));
        db.setDatabaseName(logged);
        const bool saved = db.open()
            && QSqlQuery(db).exec(QStringLiteral("UPDATE ProviderAccount SET syncMessage = 'Refreshed again'"));
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && QFileInfo(logged + QStringLiteral("-wal")).size() > 0;
}

// Starts this program as a child of the given kind and reads what it reports at its first frame.
std::optional<Measurement> startChild(const char *kind)
{
    const QString home = run().home.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(kind));
    const std::string name(kind);
    if (name == "appLog" && !restoreLoggedStore())
        return std::nullopt;
    environment.insert(QStringLiteral("TALLYVANE_STORE_PATH"),
        name == "app1"          ? run().oneAccountStorePath
            : name == "appMost" ? run().mostAccountsStorePath
            : name == "appLog"  ? run().loggedStorePath
                                : run().storePath);
    environment.remove(QString::fromLatin1(kCensusVariable));
    if (name == "census" || name == "floor")
        environment.insert(QString::fromLatin1(kCensusVariable), run().censusPath);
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
        if (line.startsWith("census_items="))
            return Measurement { 0, line.mid(13).toLong() };
        if (!line.startsWith("frame_ns="))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2)
            break;
        return Measurement { fields[0].mid(9).toDouble() / 1e9, fields[1].mid(8).toLong() };
    }
    return std::nullopt;
}

// Starts every kind in turn, round after round, so a machine that slows down or speeds up while the bench runs
// weighs on all of them alike rather than on whichever ran last. One start of each first, not counted: it warms the
// file cache and lets a first start finish its own set-up.
bool measureInRounds(const std::vector<std::pair<const char *, std::string>> &kinds)
{
    for (int round = -1; round < kRuns; ++round) {
        for (const auto &[kind, title] : kinds) {
            const std::optional<Measurement> measured = startChild(kind);
            if (!measured) {
                std::fprintf(stderr, "The %s child process did not report its first frame.\n", kind);
                return false;
            }
            if (round >= 0)
                run().measured[kind].push_back(*measured);
        }
    }
    return true;
}

// Reports the starts measured for this kind, one per iteration.
void startUp(benchmark::State &state, const char *kind)
{
    const std::vector<Measurement> &measured = run().measured[kind];
    size_t next = 0;
    for (auto _ : state) {
        if (next >= measured.size()) {
            state.SkipWithError("no start was measured for this kind");
            return;
        }
        state.SetIterationTime(measured[next++].seconds);
    }
}

using bench::median;

} // namespace

int main(int argc, char **argv)
{
    const QByteArray child = qgetenv(kChildVariable);
    if (child == "empty")
        return runEmptyWindow(argc, argv);
    if (child == "floor")
        return runFloorWindow(argc, argv);
    if (child == "app" || child == "app1" || child == "appMost" || child == "appLog" || child == "census")
        return Application::run(argc, argv);

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QDir home(run().home.path());
    run().storePath = home.filePath(QStringLiteral("startup.store"));
    const qint64 bytes = bench::seedStore(run().storePath, kAccountCount);
    std::printf("Store of %d accounts with %d snapshots each, %.1f MB of JSON written\n", kAccountCount,
        bench::kSnapshotsPerAccount, double(bytes) / 1e6);
    run().loggedOriginalPath = home.filePath(QStringLiteral("logged-original.store"));
    run().loggedStorePath = home.filePath(QStringLiteral("logged.store"));
    if (!makeLoggedStore(run().storePath, run().loggedOriginalPath)) {
        std::fprintf(stderr, "The store with a pending log could not be made.\n");
        return 1;
    }
    std::printf("Store file %.1f MB; the same store with a pending log of %.1f MB\n",
        double(QFileInfo(run().storePath).size()) / 1e6,
        double(QFileInfo(run().loggedOriginalPath + QStringLiteral("-wal")).size()) / 1e6);
    run().oneAccountStorePath = home.filePath(QStringLiteral("one.store"));
    bench::seedStore(run().oneAccountStorePath, 1);
    run().mostAccountsStorePath = home.filePath(QStringLiteral("most.store"));
    bench::seedStore(run().mostAccountsStorePath, kMostAccountCount);
    // What the app's first frame over 200 accounts draws, for the floor window to show.
    run().censusPath = home.filePath(QStringLiteral("census"));
    const std::optional<Measurement> census = startChild("census");
    const std::vector<TextItem> texts = readCensus(run().censusPath);
    if (!census || texts.empty()) {
        std::fprintf(stderr, "The app's first frame could not be counted.\n");
        return 1;
    }
    qsizetype characters = 0;
    for (const TextItem &item : texts)
        characters += item.text.size();
    std::printf("The first frame draws %zu text items of %lld characters in all\n", texts.size(),
        static_cast<long long>(characters));

    const std::vector<std::pair<const char *, std::string>> kinds = {
        { "empty", "empty Qt window" },
        { "floor", "floor: the first frame's texts as labels" },
        { "app1", "main window with 1 account" },
        { "app", "main window with " + std::to_string(kAccountCount) + " accounts" },
        { "appLog", "the same with a pending log" },
        { "appMost", "main window with " + std::to_string(kMostAccountCount) + " accounts" },
    };
    if (!measureInRounds(kinds))
        return 1;
    for (const auto &[kind, title] : kinds) {
        benchmark::RegisterBenchmark(
            (title + ", first frame").c_str(), [kind = kind](benchmark::State &state) { startUp(state, kind); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRuns);
    }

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
    std::printf("\n%-48s %12s %15s %9s %9s %13s\n", "median of each start", "first frame", "peak resident", "/ empty",
        "/ floor", "memory/empty");
    for (const auto &[kind, title] : kinds) {
        if (!seconds.contains(kind))
            continue;
        std::printf("%-48s %9.1f ms %12.1f MB %8.2fx %8.2fx %12.2fx\n", title.c_str(), seconds[kind] * 1e3,
            megabytes[kind], seconds[kind] / seconds["empty"], seconds[kind] / seconds["floor"],
            megabytes[kind] / megabytes["empty"]);
    }
    const double floorRatio = seconds["app"] / seconds["floor"];
    const double memoryRatio = megabytes["app"] / megabytes["empty"];
    const double growthRatio = seconds["appMost"] / seconds["app"];
    const double logRatio = seconds["appLog"] / seconds["app"];
    std::printf("%d accounts: first frame %.2fx the floor's (allowed %.2fx), peak memory %.2fx the empty window's "
                "(allowed %.2fx)\n",
        kAccountCount, floorRatio, kAllowedFloorRatio, memoryRatio, kAllowedMemoryRatio);
    std::printf("%d accounts: first frame %.2fx the one at %d (allowed %.2fx)\n", kMostAccountCount, growthRatio,
        kAccountCount, kAllowedGrowthRatio);
    std::printf("%d accounts with a pending log: first frame %.2fx the one without (allowed %.2fx)\n", kAccountCount,
        logRatio, kAllowedLogRatio);
    bool within = true;
    for (const auto &[ratio, allowed, what] : { std::tuple { floorRatio, kAllowedFloorRatio, "first frame / floor" },
             std::tuple { memoryRatio, kAllowedMemoryRatio, "peak memory / empty window" },
             std::tuple { growthRatio, kAllowedGrowthRatio, "first frame at 1,000 / at 200" },
             std::tuple { logRatio, kAllowedLogRatio, "first frame with a pending log / without" } }) {
        if (ratio > allowed) {
            std::printf("FAIL: %s is %.2fx (allowed %.2fx)\n", what, ratio, allowed);
            within = false;
        }
    }
    return within ? 0 : 1;
}
