// Resident memory after a 50 MB snapshot followed by a normal one, divided by resident memory
// before the big one. Nothing of a reply should stay behind once it has been replaced: not the
// bytes, not the parser's buffers, not the allocator's free lists. Target: at most 1.3.

#include "memory/FreedMemory.h"
#include "store/BenchStore.h"
#include "store/SnapshotServer.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace rondevo;
using namespace rondevo::bench;

namespace {

// Lets late events and worker threads finish, then reads the figure.
long settledResidentKiB() {
    QTest::qWait(300);
    return residentKiB();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0)
        return SnapshotServer::serve(argc, argv);
    QCoreApplication app(argc, argv);
    SnapshotServer server(QCoreApplication::applicationFilePath());

    // Both snapshots are made before the first figure, and what making them cost is given
    // back, so that the figures are the store's alone. The big one waits in a file.
    const QByteArray normal = SnapshotServer::snapshotWith(1'000);
    QTemporaryFile big;
    if (!big.open() || big.write(SnapshotServer::snapshotWith(100'000)) <= 0 || !big.flush())
        return 1;
    returnFreedMemory();

    BenchStore store(server.baseUrl());
    server.setAppData(normal);
    store.signIn();
    store.refresh();
    const long before = settledResidentKiB();

    big.seek(0);
    server.setAppData(big.readAll());
    returnFreedMemory();
    store.refresh();
    const std::size_t bigPlaces = store.store().data().locations.size();
    const long during = settledResidentKiB();
    server.setAppData(normal);
    store.refresh();
    const long after = settledResidentKiB();

    std::printf("resident memory: %ld KiB before, %ld KiB holding %zu places (%lld bytes of "
                "JSON), %ld KiB after returning to %zu places\n",
                before, during, bigPlaces, static_cast<long long>(big.size()), after,
                store.store().data().locations.size());
    std::printf("RATIO rss_after_big_reply %.2f\n",
                static_cast<double>(after) / static_cast<double>(before));
    return 0;
}
