// What one write with an Idempotency-Key costs the store when it already holds 20,000 anonymous
// replies against an empty store. A third case holds 20,000 at a share of 20,000, where every
// write also evicts a row (in batches): what that adds is one row's deletion, whatever the size.
#include "data/RatioMain.h"
#include "idempotency/IdempotencyStore.h"
#include "storage/Database.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace rondevo::server;

namespace {

constexpr std::size_t fullRows = 20'000;
constexpr std::int64_t start = 1'772'416'800;

struct Store {
    std::filesystem::path file;
    std::unique_ptr<Database> database;
    std::unique_ptr<IdempotencyStore> store;
    std::int64_t written = 0;

    Store(const std::string& name, std::size_t rows, std::size_t share) {
        file = std::filesystem::temp_directory_path() /
               ("bench-idempotency-" + name + "-" + std::to_string(getpid()) + ".db");
        std::filesystem::remove(file);
        database = openDatabase({}, file);
        IdempotencyStore::Limits limits;
        limits.anonymous = share;
        store = std::make_unique<IdempotencyStore>(*database, limits);
        // Filled through the store itself, one transaction for all, as many writes would leave it.
        database->transaction([&](Database::Lock&) {
            for (std::size_t i = 0; i < rows; ++i)
                remember();
        });
    }
    ~Store() {
        store.reset();
        database.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file.string() + suffix);
    }

    void remember() {
        const std::string key = "key-" + std::to_string(written);
        store->remember("", key, {std::string(64, 'f'), Response::json(200, R"({"ok":true})")},
                        start + written / 1000);
        ++written;
    }
};

void rememberIntoEmptyStore(benchmark::State& state) {
    Store store("empty", 0, IdempotencyStore::Limits{}.anonymous);
    for (auto _ : state)
        store.remember();
}

void rememberIntoFullStore(benchmark::State& state) {
    Store store("full", fullRows, IdempotencyStore::Limits{}.anonymous);
    for (auto _ : state)
        store.remember();
}

void rememberIntoStoreAtItsShare(benchmark::State& state) {
    Store store("share", fullRows, fullRows);
    for (auto _ : state)
        store.remember();
}

} // namespace

BENCHMARK(rememberIntoEmptyStore)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(rememberIntoFullStore)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(rememberIntoStoreAtItsShare)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv) {
    std::printf("%zu anonymous rows stored before the full cases\n", fullRows);
    return rondevo::bench::runWithRatio(argc, argv, "idempotency_full_vs_empty",
                                        "rememberIntoFullStore", "rememberIntoEmptyStore");
}
