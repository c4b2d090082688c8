#include "data/RatioMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace rondevo::bench {

namespace {

// Passes everything to the console and remembers the real time of each benchmark.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realTime[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> realTime;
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

    const auto oursTime = reporter.realTime.find(ours);
    const auto baselineTime = reporter.realTime.find(baseline);
    if (oursTime == reporter.realTime.end() || baselineTime == reporter.realTime.end()) {
        std::fprintf(stderr, "both %s and %s must run to compute the ratio\n", ours.c_str(),
                     baseline.c_str());
        return 1;
    }
    std::fflush(stdout);
    std::printf("RATIO %s %.3f\n", name.c_str(), oursTime->second / baselineTime->second);
    return 0;
}

} // namespace rondevo::bench
