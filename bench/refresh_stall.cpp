// The longest time the main thread is blocked during a full refresh with 100,000 places,
// divided by the same with 1,000 places. The interface stays responsive only if the main
// thread's share of a refresh does not grow with the catalogue: decoding and freeing a
// catalogue belong on a worker thread. Target: at most 2.
//
// Measured twice: served as it is, and gzip-compressed the way the real server sends every
// larger reply, so that inflating is counted where the app does it.
//
// Two figures: the longest stretch of the main thread's own work (its CPU clock between two
// ticks), which is what the app controls, and the longest gap on the wall clock, which also
// counts the time the system ran other threads instead. On a machine with few cores the wall
// figure grows with the catalogue even when the main thread is idle, because the snapshot
// server, the network thread and the decoding worker then compete with it for the cores.

#include "store/BenchStore.h"
#include "store/SnapshotServer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace rondevo;
using namespace rondevo::bench;

namespace {

struct Stalls {
    std::chrono::microseconds busy;
    std::chrono::microseconds wall;
};

std::chrono::microseconds median(std::vector<std::chrono::microseconds> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians over a few runs of the longest stalls of one refresh (the first run warms up).
Stalls longestStalls(SnapshotServer& server, std::size_t places) {
    server.setAppData(SnapshotServer::snapshotWith(places));
    std::vector<std::chrono::microseconds> busy;
    std::vector<std::chrono::microseconds> wall;
    for (int run = 0; run < 6; ++run) {
        BenchStore store(server.baseUrl());
        store.signIn();
        StallMeter meter;
        store.refresh();
        if (run > 0) {
            busy.push_back(meter.longestBusy());
            wall.push_back(meter.longest());
        }
    }
    return {median(std::move(busy)), median(std::move(wall))};
}

double ratio(std::chrono::microseconds large, std::chrono::microseconds small) {
    return static_cast<double>(large.count()) /
           static_cast<double>(std::max<long long>(1, small.count()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0)
        return SnapshotServer::serve(argc, argv);
    QCoreApplication app(argc, argv);
    SnapshotServer server(QCoreApplication::applicationFilePath());

    for (const bool compressed : {false, true}) {
        server.setCompressed(compressed);
        const char* const how = compressed ? " (gzip)" : "";
        const Stalls small = longestStalls(server, 1'000);
        const Stalls large = longestStalls(server, 100'000);
        std::printf("longest main-thread work in one go during a full refresh%s: %lld us with "
                    "1,000 places, %lld us with 100,000 places\n",
                    how, static_cast<long long>(small.busy.count()),
                    static_cast<long long>(large.busy.count()));
        std::printf("longest wall-clock gap between main-thread ticks%s: %lld us with 1,000 "
                    "places, %lld us with 100,000 places\n",
                    how, static_cast<long long>(small.wall.count()),
                    static_cast<long long>(large.wall.count()));
        const char* const suffix = compressed ? "_gzip" : "";
        std::printf("RATIO refresh_stall_growth%s %.2f\n", suffix, ratio(large.busy, small.busy));
        std::printf("RATIO refresh_wall_gap_growth%s %.2f\n", suffix,
                    ratio(large.wall, small.wall));
    }
    return 0;
}
