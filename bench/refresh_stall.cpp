// The longest time the main thread is blocked during a full refresh with 100,000 places,
// divided by the same with 1,000 places. The interface stays responsive only if the main
// thread's share of a refresh does not grow with the catalogue: decoding and freeing a
// catalogue belong on a worker thread. Target: at most 2.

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

// The median over a few runs of the longest stall of one refresh (the first run warms up).
std::chrono::microseconds longestStall(SnapshotServer& server, std::size_t places) {
    server.setAppData(SnapshotServer::snapshotWith(places));
    std::vector<std::chrono::microseconds> stalls;
    for (int run = 0; run < 6; ++run) {
        BenchStore store(server.baseUrl());
        store.signIn();
        StallMeter meter;
        store.refresh();
        if (run > 0)
            stalls.push_back(meter.longest());
    }
    std::sort(stalls.begin(), stalls.end());
    return stalls[stalls.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0)
        return SnapshotServer::serve(argc, argv);
    QCoreApplication app(argc, argv);
    SnapshotServer server(QCoreApplication::applicationFilePath());

    const auto small = longestStall(server, 1'000);
    const auto large = longestStall(server, 100'000);
    std::printf("longest main-thread stall during a full refresh: %lld us with 1,000 places, "
                "%lld us with 100,000 places\n",
                static_cast<long long>(small.count()), static_cast<long long>(large.count()));
    std::printf("RATIO refresh_stall_growth %.2f\n",
                static_cast<double>(large.count()) / static_cast<double>(std::max<long long>(1, small.count())));
    return 0;
}
