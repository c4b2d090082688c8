#pragma once

#include <chrono>

namespace rondevo {

// A point on the UTC timeline. Everything that reads "now" takes one of these,
// so callers (and tests) decide which clock is asked.
using Instant = std::chrono::system_clock::time_point;

inline Instant currentInstant() {
    return std::chrono::system_clock::now();
}

} // namespace rondevo
