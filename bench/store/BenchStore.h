#pragma once

// The app's store against a SnapshotServer, with the platform doubles of the tests, and the
// two things the store benchmarks measure: how long the main thread is blocked, and how much
// memory the process holds.

#include "support/PlatformDoubles.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace rondevo::bench {

class BenchStore {
public:
    explicit BenchStore(const QUrl& server);
    ~BenchStore();

    AppState& store() { return *store_; }
    // Signs in, which loads the full snapshot; throws when the snapshot was not applied.
    void signIn();
    // A full refresh, run to its end.
    void refresh();

private:
    test::PlatformDoubles platform_;
    std::unique_ptr<AppState> store_;
};

// Ticks on the main thread as often as it can and remembers the longest gap between two ticks,
// twice: on the wall clock (what a user sees, including time the system gave other threads and
// processes) and on the thread's own CPU clock (the work this thread did in one go).
class StallMeter {
public:
    StallMeter();
    std::chrono::microseconds longest() const { return longest_; }
    std::chrono::microseconds longestBusy() const { return longestBusy_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastBusy_ = 0;
    std::chrono::microseconds longest_{0};
    std::chrono::microseconds longestBusy_{0};
};

// Resident memory of this process, in KiB.
long residentKiB();

} // namespace rondevo::bench
