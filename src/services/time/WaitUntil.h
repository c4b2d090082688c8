#pragma once

#include "time/Instant.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace rondevo {

// The longest single wait. Instants reach the year 9999 and beyond, but 64-bit nanoseconds end
// 292 years out: a wait for anything further is cut to a century, longer than any run of the
// app, after which the waiter simply looks again.
inline constexpr std::chrono::nanoseconds longestWait = std::chrono::hours(24 * 365 * 100);

// The wait from `now` until `due`: zero once due has passed, at most longestWait.
inline std::chrono::nanoseconds waitUntil(Instant due, Instant now) {
    if (due <= now)
        return std::chrono::nanoseconds::zero();
    // Compared in the instants' own unit: converting the remainder to nanoseconds first is
    // the very overflow this avoids.
    const Instant::duration remaining = due - now;
    if (remaining >= std::chrono::duration_cast<Instant::duration>(longestWait))
        return longestWait;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(remaining);
}

// The same wait for a due time in seconds since the epoch as a server sends it: any double,
// however far beyond the instants' range, and never an overflow into "due now".
inline std::chrono::nanoseconds waitUntil(double dueSeconds, Instant now) {
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    const double seconds = std::max(0.0, dueSeconds - nowSeconds);
    if (seconds >= std::chrono::duration<double>(longestWait).count())
        return longestWait;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::floor(seconds * 1e9)));
}

} // namespace rondevo
