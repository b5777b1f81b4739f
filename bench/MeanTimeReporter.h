#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tallyvane::bench {

// Prints the usual table and keeps the mean real and CPU time of each benchmark that ran without error, so a run can
// end by comparing them.
class MeanTimeReporter : public benchmark::ConsoleReporter {
public:
    MeanTimeReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                failed = true;
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
                cpuSeconds[run.run_name.function_name] = run.cpu_accumulated_time / double(run.iterations);
            }
        }
    }

    // Keyed by the name the benchmark was registered under.
    std::map<std::string, double> seconds;
    // The same for the main thread's CPU time: for work that never waits, it is what a busy machine does not blur.
    std::map<std::string, double> cpuSeconds;
    bool failed = false;
};

} // namespace tallyvane::bench
