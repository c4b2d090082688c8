#pragma once

#include "api/APIError.h"
#include "api/Cancellation.h"
#include "time/Instant.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>

namespace rondevo {

// The longest single wait. Instants reach the year 9999 and beyond, but 64-bit nanoseconds end
// 292 years out: a wait for anything further is cut to a century, longer than any run of the
// app, after which the waiter simply looks again.
inline constexpr std::chrono::nanoseconds longestWait = std::chrono::hours(24 * 365 * 100);

// The wait from `now` until `due`: zero once due has passed, at most longestWait.
inline std::chrono::nanoseconds waitUntil(Instant due, Instant now) {
    if (due <= now)
        return std::chrono::nanoseconds::zero();
    const auto remaining = due - now; // microseconds: no overflow for any pair of dates
    return remaining >= longestWait ? longestWait
                                    : std::chrono::duration_cast<std::chrono::nanoseconds>(remaining);
}

// Where the store and its loops read the time and wait. Tests hand in a ManualClock and move
// time by hand; nothing waits for real for a timer.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Instant now() const = 0;
    // Completes once `delay` has passed; ends with CancelledError when cancelled first.
    virtual QCoro::Task<> sleep(std::chrono::nanoseconds delay,
                                QPointer<Cancellation> cancellation) = 0;
};

} // namespace rondevo
