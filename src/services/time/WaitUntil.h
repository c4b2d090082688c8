#pragma once

#include "time/Instant.h"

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
    // Compared in the instants' own unit: converting the remainder to nanoseconds first is
    // the very overflow this avoids.
    const Instant::duration remaining = due - now;
    if (remaining >= std::chrono::duration_cast<Instant::duration>(longestWait))
        return longestWait;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(remaining);
}

} // namespace rondevo
