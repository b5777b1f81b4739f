// The first-run wizard at rest, shown as the app shows it (760 × 570, on the welcome page, with motion), where the only
// thing that moves is the orbit's ring:
//
// - Left alone for kRestSeconds, the process spends at most kRestShare of one core (CPU time of the whole process,
//   threads included, so other programs on the machine do not count). The same on the connection page while a
//   connection test waits on a server that never answers, with its busy bar running.
// - No frame wakes Qt's thread pool: its threads are switched to fewer than once per kFramesPerPoolWake frames.
// - Reading the whole accessibility tree as a screen reader does, a node per turn of the event loop (name,
//   description, role, state, place and children), takes at most kWalkRatio times the CPU time it takes with motion
//   off (the median walk of each, taken in turns).
#include "BenchStatistics.h"
#include "MeanTimeReporter.h"
#include "domain/SystemClock.h"
#include "platform/UserSettings.h"
#include "ui/components/SecretTextEvents.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "ui/onboarding/OnboardingOrbit.h"
#include "ui/onboarding/WelcomePage.h"
#include "ui/theme/Theme.h"
#include "workspace/ConnectionTest.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <memory>
#include <vector>

using namespace tallyvane;

namespace {

constexpr int kRestSeconds = 10;
constexpr double kRestShare = 0.05;
constexpr double kWalkRatio = 2.0;
constexpr int kFramesPerPoolWake = 10;
constexpr int kWalkRounds = 10;
constexpr int kWalksPerRound = 100;
constexpr int kSettleMilliseconds = 200;

// CPU time so far by the given clock: the whole process's (CLOCK_PROCESS_CPUTIME_ID) or this thread's
// (CLOCK_THREAD_CPUTIME_ID).
double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// How often the threads of Qt's pools have been switched to so far: each switch is a wake-up of a pool thread.
long poolWakes()
{
    long wakes = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("Thread (pooled)"))
            continue;
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                wakes += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return wakes;
}

// Counts the frames of a moving widget: its paints, or the steps of the style's animation of it (a busy bar steps
// whether or not a step changes what it shows).
class FrameCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::StyleAnimationUpdate)
            ++frames;
        return false;
    }
    long frames = 0;
};

// A server that takes connections and never answers, so a connection test waits to its time limit.
class SilentServer : public QTcpServer {
public:
    SilentServer() { listen(QHostAddress::LocalHost); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
};

struct Wizard {
    QTemporaryDir directory;
    std::unique_ptr<UserSettings> settings;
    std::unique_ptr<OnboardingDialog> dialog;
};

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<Wizard> openWizard(bool reduceMotion, const QUrl &server = {})
{
    auto wizard = std::make_unique<Wizard>();
    wizard->settings = std::make_unique<UserSettings>(wizard->directory.filePath(QStringLiteral("settings.ini")));
    ProviderContext provider;
    if (server.isValid())
        provider.openAIBaseUrl = server;
    OnboardingSession::Context context { .existingLabels = {},
        .labelExists = {},
        .clock = std::make_shared<SystemClock>(),
        .connector = ConnectionTest::openAIConnector(provider) };
    OnboardingDialog::Options options { .reduceMotion = reduceMotion, .clipboard = {}, .mayDismiss = {} };
    wizard->dialog = std::make_unique<OnboardingDialog>(*wizard->settings,
        OnboardingSession::Callbacks { .onCreateAccount = [](const OnboardingDraft &, QString &) { return true; },
            .onExploreSample = {},
            .onFinish = {},
            .dismiss = {} },
        context, options);
    wizard->dialog->show();
    // The first frames and the first layouts, as they are when the user first looks at the page.
    runFor(500);
    return wizard;
}

// Leaves the wizard alone and reports the share of a core it took, and the frames and pool wake-ups.
void rest(benchmark::State &state, OnboardingDialog &dialog, QWidget *moving)
{
    FrameCounter counter;
    moving->installEventFilter(&counter);
    for (auto _ : state) {
        const long wakesBefore = poolWakes();
        const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        runFor(kRestSeconds * 1000);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double share = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / seconds;
        const long wakes = poolWakes() - wakesBefore;
        state.SetIterationTime(seconds);
        state.counters["core %"] = share * 100;
        state.counters["frames"] = double(counter.frames);
        state.counters["pool wakes"] = double(wakes);
        if (!dialog.isVisible())
            state.SkipWithError("the wizard closed");
        else if (counter.frames == 0)
            state.SkipWithError("nothing moved");
        else if (share > kRestShare)
            state.SkipWithError("more than its share of a core at rest");
        else if (wakes * kFramesPerPoolWake > counter.frames)
            state.SkipWithError("frames wake the thread pool");
    }
    moving->removeEventFilter(&counter);
}

// One read of the whole tree, a node per turn of the event loop, as requests from a screen reader arrive.
int walk(QWidget *window)
{
    std::deque<QAccessibleInterface *> nodes { QAccessible::queryAccessibleInterface(window) };
    int read = 0;
    while (!nodes.empty()) {
        QCoreApplication::processEvents();
        QAccessibleInterface *node = nodes.front();
        nodes.pop_front();
        if (!node || !node->isValid())
            continue;
        benchmark::DoNotOptimize(node->text(QAccessible::Name));
        benchmark::DoNotOptimize(node->text(QAccessible::Description));
        benchmark::DoNotOptimize(node->role());
        benchmark::DoNotOptimize(node->state());
        benchmark::DoNotOptimize(node->rect());
        ++read;
        for (int index = 0; index < node->childCount(); ++index)
            nodes.push_back(node->child(index));
    }
    return read;
}

using bench::median;

// Walks of a wizard with motion off and of one with the orbit turning, in turns, each alone on screen (so the other
// one's orbit stands still): both see the same phases of a busy machine. Each walk counts by the CPU time of the
// thread that reads the tree and paints the frames in between.
void compareWalks(benchmark::State &state)
{
    const auto still = openWizard(true);
    const auto moving = openWizard(false);
    std::vector<double> stillWalks;
    std::vector<double> movingWalks;
    int read = 0;
    bool turning = true;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        for (int round = 0; round < kWalkRounds; ++round) {
            for (Wizard *wizard : { still.get(), moving.get() }) {
                (wizard == still.get() ? moving : still)->dialog->hide();
                wizard->dialog->show();
                runFor(kSettleMilliseconds);
                turning = turning && (wizard == still.get() || wizard->dialog->welcomePage()->orbit()->isTurning());
                std::vector<double> &walks = wizard == still.get() ? stillWalks : movingWalks;
                for (int index = 0; index < kWalksPerRound; ++index) {
                    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                    read = walk(wizard->dialog.get());
                    walks.push_back(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start);
                }
            }
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    const double ratio = median(movingWalks) / std::max(median(stillWalks), 1e-9);
    state.counters["nodes"] = read;
    state.counters["still ms"] = median(stillWalks) * 1e3;
    state.counters["turning ms"] = median(movingWalks) * 1e3;
    state.counters["ratio"] = ratio;
    std::printf("accessibility walk with the orbit turning against motion off: %.3f ms against %.3f ms, ratio %.2f "
                "(allowed %.1f)\n",
        median(movingWalks) * 1e3, median(stillWalks) * 1e3, ratio, kWalkRatio);
    if (read < 10)
        state.SkipWithError("the tree is nearly empty");
    else if (!turning)
        state.SkipWithError("the orbit does not turn");
    else if (ratio > kWalkRatio)
        state.SkipWithError("the turning orbit slows the walk");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::install();
    // As the app runs: every accessibility event passes the guard of masked fields.
    SecretTextEvents::install();
    benchmark::Initialize(&argc, argv);

    benchmark::RegisterBenchmark("welcome page at rest",
        [](benchmark::State &state) {
            const auto wizard = openWizard(false);
            rest(state, *wizard->dialog, wizard->dialog->welcomePage()->orbit());
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("connection page testing, at rest",
        [](benchmark::State &state) {
            SilentServer server;
            const auto wizard = openWizard(false, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())));
            OnboardingSession &session = wizard->dialog->session();
            session.startSetup();
            session.selectProvider(AIProvider::openAI);
            session.next();
            session.setLabel(QStringLiteral("Team"));
            session.next();
            session.selectConnectionMode(ConnectionMode::apiKey);
            session.setApiKey(QStringLiteral("sk-bench"));
            // The page settles (it gives the focus to its choice), then the user tabs to "Test connection", which
            // scrolls that button, and the test's progress beside it, into view.
            runFor(500);
            if (QWidget *test = wizard->dialog->findChild<QWidget *>(QStringLiteral("testButton")))
                test->setFocus(Qt::TabFocusReason);
            session.testConnection();
            runFor(500);
            QWidget *busy = wizard->dialog->findChild<QWidget *>(QStringLiteral("testProgress"));
            if (!session.isTestingConnection() || !busy || !busy->isVisible()) {
                state.SkipWithError("no connection test is running");
                for (auto _ : state) { }
                return;
            }
            rest(state, *wizard->dialog, busy);
            if (!session.isTestingConnection())
                state.SkipWithError("the test ended before the rest did");
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("accessibility walk, turning against motion off", compareWalks)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);

    bench::MeanTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    return reporter.failed ? 1 : 0;
}
