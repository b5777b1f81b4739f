// A large organization's month of usage: one result per user and day, grouped by model and user into summaries. The
// assembly must grow linearly with the number of results, so the cost per result at kLargeUsers stays within
// kAllowedRatio of that at kSmallUsers. Two effects of the machine, not of the assembly, are kept out of the figures:
// each run starts with the caches cleared (a small answer read over and over would sit in the cache while a large
// one comes from memory), and memory a run frees stays with the process for the next (glibc would hand the large
// frees back to the system, and each run of the large case would fault its pages in afresh).
#include "MeanTimeReporter.h"
#include "providers/HeaderValues.h"
#include "providers/OpenAIRecords.h"
#include "providers/OpenAIUsageAssembly.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using namespace tallyvane;

namespace {

constexpr int kSmallUsers = 500;
constexpr int kLargeUsers = 8000;
constexpr int kDays = 31;
constexpr double kAllowedRatio = 1.5;
// 2024-03-10 12:00:00 UTC: any fixed instant serves.
constexpr Instant kNow = 731764800.0;
constexpr qint64 kFirstDayUnix = 1707436800;

const char *const kModels[] = { "gpt-4.1", "gpt-4.1-mini", "gpt-4o", "o3" };

// Every user keeps to one model and one key, as most do, so there is one summary per user.
OpenAIUsageResponse usageOf(int users)
{
    OpenAIUsageResponse response;
    for (int day = 0; day < kDays; ++day) {
        OpenAIBucket bucket;
        bucket.startTime = kFirstDayUnix + qint64(day) * 86400;
        bucket.results.reserve(users);
        for (int user = 0; user < users; ++user) {
            OpenAIUsageResult result;
            result.inputTokens = 1000.0 + user % 97 + day;
            result.outputTokens = 200.0 + user % 31;
            result.modelRequests = 3.0 + user % 5;
            result.model = QString::fromLatin1(kModels[user % 4]);
            result.apiKeyID = QStringLiteral("key_") + QString::number(user % 50);
            result.userID = QStringLiteral("user-") + QString::number(user);
            bucket.results.push_back(result);
        }
        response.data.push_back(std::move(bucket));
    }
    return response;
}

// Writes a buffer larger than any cache, so what was read before is no longer in one.
void clearCaches()
{
    static std::vector<char> buffer(std::size_t(128) << 20);
    static char pass = 0;
    ++pass;
    for (std::size_t index = 0; index < buffer.size(); index += 64)
        buffer[index] = pass;
    benchmark::ClobberMemory();
}

void assemble(benchmark::State &state, int users)
{
    const OpenAIUsageResponse usage = usageOf(users);
    const OpenAICostResponse costs;
    const HeaderValues headers;
    for (auto _ : state) {
        state.PauseTiming();
        clearCaches();
        state.ResumeTiming();
        UsageSnapshot snapshot = OpenAIUsageAssembly::snapshot(usage, headers, kNow, costs);
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["results"] = double(users) * kDays;
}

std::string nameFor(int users)
{
    return "assemble " + std::to_string(users) + " users x " + std::to_string(kDays) + " days";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);

    const std::string small = nameFor(kSmallUsers);
    const std::string large = nameFor(kLargeUsers);
    benchmark::RegisterBenchmark(small.c_str(), [](benchmark::State &state) { assemble(state, kSmallUsers); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);
    benchmark::RegisterBenchmark(large.c_str(), [](benchmark::State &state) { assemble(state, kLargeUsers); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);

    bench::MeanTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (reporter.failed)
        return 1;
    // A filter on the command line left one of them out.
    if (!reporter.seconds.contains(small) || !reporter.seconds.contains(large))
        return 0;
    // CPU time: the assembly never waits, so on a busy machine the wall clock would mostly measure the others.
    const double smallPerThousand = reporter.cpuSeconds[small] / (kSmallUsers * kDays / 1000.0);
    const double largePerThousand = reporter.cpuSeconds[large] / (kLargeUsers * kDays / 1000.0);
    const double ratio = largePerThousand / smallPerThousand;
    std::printf("CPU time per 1,000 results: %.3f ms at %d users, %.3f ms at %d users, ratio %.2f (limit %.1f)\n",
        smallPerThousand * 1e3, kSmallUsers, largePerThousand * 1e3, kLargeUsers, ratio, kAllowedRatio);
    return ratio <= kAllowedRatio ? 0 : 1;
}
