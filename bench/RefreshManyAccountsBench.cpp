// Every account refreshes in its own coroutine, so refreshing fifty OpenAI accounts against a server that takes 200 ms
// per answer must cost little more than refreshing one: at most kAllowedManyRatio times as long. One network manager
// opens at most six HTTP/1.1 connections to a host, so fifty accounts through one would need about nine rounds of
// requests; the pool of managers gives each its own connection, and the accounts that refresh together are saved
// once rather than once each. At kMostAccounts the pool's cap on connections binds, so the bound is looser there.
//
// Every account comes with a full history, as after months of use: recording a refresh must not cost the UI thread
// more per account when many refresh at once (kAllowedCpuRatio), whatever the history's length.
#include "MeanTimeReporter.h"
#include "SeededStore.h"
#include "domain/SyncStatus.h"
#include "platform/InMemorySecretBackend.h"
#include "platform/KeychainStore.h"
#include "platform/UserSettings.h"
#include "providers/NetworkPool.h"
#include "providers/OpenAIRequests.h"
#include "providers/ProviderContext.h"
#include "providers/ProviderFactory.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "support/FixedClock.h"
#include "support/HttpTestServer.h"
#include "workspace/RefreshCoordinator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tallyvane;
using namespace std::chrono_literals;

namespace {

constexpr int kManyAccounts = 50;
constexpr int kMostAccounts = 200;
constexpr double kAllowedManyRatio = 1.5;
constexpr double kAllowedMostRatio = 5.0;
constexpr double kAllowedCpuRatio = 3.0;
constexpr std::chrono::milliseconds kAnswerDelay = 200ms;
// Far beyond what even refreshes run one by one would need; only a refresh that never ends reaches it.
constexpr std::chrono::milliseconds kWaitLimit = 30s;
constexpr int kIterations = 5;
// 2024-03-10 12:00:00 UTC: any fixed instant serves.
constexpr Instant kNow = 731764800.0;

// A day of an organization's usage and spend, with the rate-limit headers: a complete answer, so a refresh that got
// both ends as current rather than partial.
const QByteArray kUsageBody = R"({"object":"page","has_more":false,"data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"input_tokens":5200,"output_tokens":800,"num_model_requests":42,"model":"o3"}]}]})";
const QByteArray kCostsBody = R"({"object":"page","has_more":false,"data":[{"object":"bucket","start_time":1710028800,
 "end_time":1710115200,"results":[{"amount":{"value":0.84,"currency":"usd"}}]}]})";
const QList<QPair<QByteArray, QByteArray>> kRateLimitHeaders
    = { { "x-ratelimit-limit-requests", "5000" }, { "x-ratelimit-remaining-requests", "4958" },
          { "x-ratelimit-reset-requests", "12ms" }, { "x-ratelimit-limit-tokens", "800000" },
          { "x-ratelimit-remaining-tokens", "794000" }, { "x-ratelimit-reset-tokens", "450ms" } };

// OpenAI key accounts refreshed over a temporary store and settings file, each with its key in the in-memory
// secret store, their provider pointed at a loopback server that answers after kAnswerDelay.
class RefreshBench {
public:
    explicit RefreshBench(int accountCount)
        : m_clock(std::make_shared<FixedClock>(kNow))
        , m_settings(m_directory.filePath(QStringLiteral("settings.ini")))
    {
        using Reply = test::HttpTestServer::Reply;
        m_server.on(OpenAIRequests::kUsagePath, Reply::json(200, kUsageBody, kRateLimitHeaders).after(kAnswerDelay));
        m_server.on(OpenAIRequests::kCostsPath, Reply::json(200, kCostsBody).after(kAnswerDelay));
        QString error;
        m_store = AccountStore::open(m_directory.filePath(QStringLiteral("bench.store")), &error);
        if (!m_store || !m_server.isListening()) {
            m_failure = "The store or the loopback server could not be set up: " + error.toStdString();
            return;
        }
        for (int index = 0; index < accountCount; ++index) {
            ProviderAccount::Parameters parameters;
            parameters.provider = AIProvider::openAI;
            parameters.label = QStringLiteral("OpenAI \u00B7 Team ") + QString::number(index);
            parameters.accountKind = AccountKind::api;
            parameters.connectionMode = ConnectionMode::apiKey;
            parameters.createdAt = kNow - 86400.0;
            parameters.sampleDataEnabled = false;
            std::vector<UsageSnapshot> history;
            for (int entry = 0; entry < bench::kSnapshotsPerAccount; ++entry) {
                history.push_back(bench::openAISnapshot(
                    index, kNow - (bench::kSnapshotsPerAccount - entry) * bench::kRefreshInterval));
            }
            parameters.snapshotHistoryData = JsonCodec::encode(history);
            parameters.snapshotData = JsonCodec::encode(history.back());
            const auto account = ProviderAccount::create(parameters);
            KeychainStore::save(QStringLiteral("sk-admin-bench-") + QString::number(index), account->secretReference());
            m_store->insert(account);
        }
        if (!m_store->save()) {
            m_failure = "The benchmark store could not be saved.";
            return;
        }
        m_refresh = std::make_unique<RefreshCoordinator>(*m_store, m_settings, m_clock, nullptr);
        m_refresh->setProviderMaker([this](const std::shared_ptr<ProviderAccount> &account) {
            ProviderContext context;
            context.clock = m_clock;
            context.openAIBaseUrl = m_server.baseUrl();
            return ProviderFactory::make(*account, context);
        });
    }

    // Empty unless setting up or the last refresh went wrong.
    const std::string &failure() const { return m_failure; }

    void refreshFirst() { m_refresh->refresh(m_store->accounts().front()); }
    void refreshAll() { m_refresh->refreshAllAccounts(); }

    // Turns the event loop until no refresh is in flight, then checks that every account got its usage.
    bool finish()
    {
        if (!m_refresh->refreshingIDs().isEmpty()) {
            QEventLoop loop;
            QObject::connect(m_refresh.get(), &RefreshCoordinator::refreshFinished, &loop, [this, &loop] {
                if (m_refresh->refreshingIDs().isEmpty())
                    loop.quit();
            });
            QTimer::singleShot(kWaitLimit, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!m_refresh->refreshingIDs().isEmpty()) {
            m_failure = "A refresh was still in flight after " + std::to_string(kWaitLimit.count()) + " s.";
            return false;
        }
        for (const auto &account : m_store->accounts()) {
            if (account->syncStatus() != SyncStatus::current) {
                m_failure = "A refresh failed: " + account->syncMessage().toStdString();
                return false;
            }
        }
        return true;
    }

private:
    QTemporaryDir m_directory;
    std::shared_ptr<FixedClock> m_clock;
    UserSettings m_settings;
    test::HttpTestServer m_server;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<RefreshCoordinator> m_refresh;
    std::string m_failure;
};

// Times `start` plus the wait for its refreshes to end, over a workspace of `accountCount` accounts.
void timeRefreshes(benchmark::State &state, int accountCount, void (RefreshBench::*start)())
{
    RefreshBench bench(accountCount);
    if (!bench.failure().empty()) {
        state.SkipWithError(bench.failure().c_str());
        return;
    }
    for (auto _ : state) {
        (bench.*start)();
        if (!bench.finish()) {
            state.SkipWithError(bench.failure().c_str());
            break;
        }
    }
}

void refreshOneAccount(benchmark::State &state)
{
    timeRefreshes(state, 1, &RefreshBench::refreshFirst);
}

void refreshManyAccounts(benchmark::State &state)
{
    timeRefreshes(state, kManyAccounts, &RefreshBench::refreshAll);
}

void refreshMostAccounts(benchmark::State &state)
{
    timeRefreshes(state, kMostAccounts, &RefreshBench::refreshAll);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KeychainStore::installBackend(std::make_shared<InMemorySecretBackend>());

    const std::string one = "refresh one account";
    const std::string many = "refresh " + std::to_string(kManyAccounts) + " accounts";
    const std::string most = "refresh " + std::to_string(kMostAccounts) + " accounts";
    using Function = void (*)(benchmark::State &);
    for (const auto &[name, function] : { std::pair<const std::string *, Function> { &one, refreshOneAccount },
             std::pair<const std::string *, Function> { &many, refreshManyAccounts },
             std::pair<const std::string *, Function> { &most, refreshMostAccounts } }) {
        benchmark::RegisterBenchmark(name->c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kIterations);
    }

    bench::MeanTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The network managers go while the application object still exists, so none of their worker threads outlives
    // it.
    NetworkPool::shutDown();

    if (reporter.failed)
        return 1;
    // A filter on the command line left some of them out.
    if (!reporter.seconds.contains(one) || !reporter.seconds.contains(many) || !reporter.seconds.contains(most))
        return 0;
    const double manyRatio = reporter.seconds[many] / reporter.seconds[one];
    const double mostRatio = reporter.seconds[most] / reporter.seconds[one];
    // The benchmark's CPU time is its own thread's: the UI thread, where every refresh is recorded.
    const double oneCpu = reporter.cpuSeconds[one];
    const double mostCpu = reporter.cpuSeconds[most] / kMostAccounts;
    const double cpuRatio = mostCpu / oneCpu;
    std::printf("%d accounts took %.0f ms, one took %.0f ms, ratio %.2f (limit %.1f)\n", kManyAccounts,
        reporter.seconds[many] * 1e3, reporter.seconds[one] * 1e3, manyRatio, kAllowedManyRatio);
    std::printf("%d accounts took %.0f ms, ratio %.2f (limit %.1f)\n", kMostAccounts, reporter.seconds[most] * 1e3,
        mostRatio, kAllowedMostRatio);
    std::printf("UI-thread CPU per account: %.2f ms of %d, %.2f ms of one, ratio %.2f (limit %.1f)\n", mostCpu * 1e3,
        kMostAccounts, oneCpu * 1e3, cpuRatio, kAllowedCpuRatio);
    return manyRatio <= kAllowedManyRatio && mostRatio <= kAllowedMostRatio && cpuRatio <= kAllowedCpuRatio ? 0 : 1;
}
