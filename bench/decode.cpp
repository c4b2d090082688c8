// Decoding a full snapshot into records, against simdjson's DOM parse of the same bytes
// without any decoding: the ratio is what our records and their strictness cost on top.

#include "data/RatioMain.h"
#include "data/SnapshotGenerator.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <memory>

namespace {

const std::string& snapshotJson() {
    static const std::string json =
        rondevo::bench::generateSnapshot(rondevo::bench::SnapshotShape{}, 20261213).toJson();
    return json;
}

void simdjsonDomParse(benchmark::State& state) {
    const simdjson::padded_string padded(snapshotJson());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root))
            state.SkipWithError("the snapshot is not JSON");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * padded.size()));
}

void decodeAppData(benchmark::State& state) {
    const std::string& json = snapshotJson();
    for (auto _ : state) {
        auto data = std::make_unique<rondevo::AppData>(rondevo::AppData::fromJson(json));
        benchmark::DoNotOptimize(data.get());
        // Freeing the records is not decoding (the baseline keeps its tape for reuse).
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

} // namespace

BENCHMARK(simdjsonDomParse)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAppData)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::printf("snapshot: %zu bytes\n", snapshotJson().size());
    return rondevo::bench::runWithRatio(argc, argv, "decode", "decodeAppData", "simdjsonDomParse");
}
