#include "time/SystemClock.h"

#include "api/Completion.h"

#include <QTimer>

#include <algorithm>

namespace rondevo {

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

Instant SystemClock::now() const {
    return currentInstant();
}

QCoro::Task<> SystemClock::sleep(std::chrono::nanoseconds delay,
                                 QPointer<Cancellation> cancellation) {
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();
    // QTimer takes an int of milliseconds: longer waits (a month-long session's expiry) go in
    // slices, or the interval would overflow and the timer never fire.
    constexpr std::chrono::nanoseconds longestSlice = std::chrono::hours(24);
    // Saturate rather than overflow for a delay near the end of the nanosecond range.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = delay < std::chrono::steady_clock::time_point::max() - start
                              ? start + delay
                              : std::chrono::steady_clock::time_point::max();
    std::chrono::nanoseconds remaining = delay;
    for (;;) {
        const std::chrono::nanoseconds slice =
            std::clamp(remaining, std::chrono::nanoseconds::zero(), longestSlice);
        const bool cancelled = co_await sleepOnce(slice, cancellation);
        if (cancelled)
            throw CancelledError();
        if (remaining <= longestSlice)
            co_return;
        remaining = deadline - std::chrono::steady_clock::now();
    }
}

QCoro::Task<bool> SystemClock::sleepOnce(std::chrono::nanoseconds delay,
                                         QPointer<Cancellation> cancellation) {
    Completion wakeup;
    // The timer is still emitting when the sleeper it woke finishes.
    const DeletedLater<QTimer> timer(new QTimer);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    wakeup.finishOn(timer.get(), &QTimer::timeout);
    if (cancellation)
        wakeup.cancelOn(cancellation.data(), &Cancellation::cancelled);
    // QTimer counts whole milliseconds; round up so that it never wakes early.
    timer->start(std::chrono::ceil<std::chrono::milliseconds>(delay));
    co_return co_await wakeup.wait();
}

} // namespace rondevo
