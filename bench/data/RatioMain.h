#pragma once

#include <string>

namespace rondevo::bench {

// Runs the registered benchmarks (honouring the usual --benchmark_* flags), then prints, as
// the last line, "RATIO <name> <value>": the mean real time per iteration of `ours` divided by
// that of `baseline`.
int runWithRatio(int argc, char** argv, const std::string& name, const std::string& ours,
                 const std::string& baseline);

} // namespace rondevo::bench
