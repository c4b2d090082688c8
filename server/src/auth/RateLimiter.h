#pragma once

#include "app/Clock.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rondevo::server {

// Counts attempts per key in a sliding window, in memory. A refused attempt is not counted,
// so a caller who waits gets in again as soon as the oldest counted attempt leaves the window.
class RateLimiter {
public:
    explicit RateLimiter(Clock now)
        : now_(std::move(now)) {}

    // Counts an attempt under `key` and answers true, or answers false when `limit` attempts
    // already fell within the last `window`.
    bool allow(std::string_view key, std::size_t limit, std::chrono::seconds window);

private:
    void sweep(Instant now, std::chrono::seconds window);

    Clock now_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Instant>> attempts_;
    std::size_t sweepAt_ = 1024;
};

} // namespace rondevo::server
