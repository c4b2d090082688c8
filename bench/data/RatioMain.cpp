/*
 * Runs the registered benchmarks through a console reporter that also keeps their times, then
 * divides one time by another. The reporter fills its two maps while the benchmarks run, so they
 * can be read only once RunSpecifiedBenchmarks has returned. A benchmark that left no time makes
 * the run fail with exit code 1 instead of printing a ratio.
 */
#include "data/RatioMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>

namespace rondevo::bench {

namespace {

// Passes everything to the console and remembers the real time of each benchmark: the mean
// over repetitions when --benchmark_repetitions asks for them, else the single run's time.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // The function name leaves out suffixes such as "/min_time:1.000", so callers can look
            // up the plain name. Variants of one function with different arguments share an entry,
            // and the last one reported wins.
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                meanTime[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                lastTime[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> realTime(const std::string& name) const {
        if (const auto mean = meanTime.find(name); mean != meanTime.end())
            return mean->second;
        if (const auto last = lastTime.find(name); last != lastTime.end())
            return last->second;
        return std::nullopt;
    }

private:
    std::map<std::string, double> meanTime;
    std::map<std::string, double> lastTime;
};

} // namespace

int runWithRatio(int argc, char** argv, const std::string& name, const std::string& ours,
                 const std::string& baseline) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto oursTime = reporter.realTime(ours);
    const auto baselineTime = reporter.realTime(baseline);
    if (!oursTime || !baselineTime) {
        std::fprintf(stderr, "both %s and %s must run to compute the ratio\n", ours.c_str(),
                     baseline.c_str());
        return 1;
    }
    std::fflush(stdout);
    // Times are in each benchmark's own unit, so both must be registered with the same one: 300 us
    // over 200 us prints 1.500.
    std::printf("RATIO %s %.3f\n", name.c_str(), *oursTime / *baselineTime);
    return 0;
}

} // namespace rondevo::bench
