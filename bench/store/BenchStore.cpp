/*
 * Drives the app's store against a server and measures what that costs the process. Sign-in and
 * refresh wait until the store is done and turn its error into an exception, so a failed load
 * cannot pass for a fast one. StallMeter relies on the event loop that runs during such a wait:
 * its timer ticks there, and each gap between ticks is compared with the longest so far.
 */
#include "store/BenchStore.h"

#include "config/ApiConfiguration.h"
#include "support/Await.h"

#include <QFile>

#include <stdexcept>
#include <time.h>
#include <unistd.h>

namespace rondevo::bench {

BenchStore::BenchStore(const QUrl& server)
    : store_(std::make_unique<AppState>(ApiConfiguration::fromText(server.toString()),
                                        platform_.platform())) {}

BenchStore::~BenchStore() = default;

void BenchStore::signIn() {
    const AuthSession session{{"u1", "u1@example.com", {}},
                              "token",
                              test::PlatformDoubles::startSeconds + 86400,
                              "bearer"};
    test::await(store_->establish(session));
    if (store_->hasError())
        throw std::runtime_error(store_->error().toStdString());
}

void BenchStore::refresh() {
    test::await(store_->refresh(true));
    if (store_->hasError())
        throw std::runtime_error(store_->error().toStdString());
}

namespace {

// This clock advances only while the calling thread runs, so time spent waiting does not count.
qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

StallMeter::StallMeter() {
    clock_.start();
    lastBusy_ = threadCpuNanoseconds();
    timer_.setTimerType(Qt::PreciseTimer);
    // With interval 0 the timer fires whenever the event loop has worked through its events, so a
    // long handler shows up as a long gap.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, std::chrono::microseconds((now - last_) / 1000));
        last_ = now;
        const qint64 busy = threadCpuNanoseconds();
        longestBusy_ = std::max(longestBusy_, std::chrono::microseconds((busy - lastBusy_) / 1000));
        lastBusy_ = busy;
    });
    timer_.start();
}

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 25,000 pages of 4 KiB give 100,000. A missing field
    // gives 0.
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace rondevo::bench
