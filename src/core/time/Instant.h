#pragma once

#include <chrono>

namespace rondevo {

// A point on the UTC timeline. Everything that reads "now" takes one of these,
// so callers (and tests) decide which clock is asked.
//
// Microseconds in 64 bits reach about 292,000 years either side of 1970, so every date a
// record can name (years 1 to 9999) has an instant; the system clock's own nanoseconds end
// in 2262, and a poll ending in 9999 would have none.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

inline Instant currentInstant() {
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace rondevo
