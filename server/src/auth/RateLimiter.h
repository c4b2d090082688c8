#pragma once

#include "app/Clock.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rondevo::server {

// Counts attempts per key in a sliding window, in memory. A refused attempt is not counted,
// so a caller who waits gets in again as soon as the oldest counted attempt leaves the window.
// Keys are stored as fixed-size digests: whatever a client sends as an address, an entry
// costs the same few bytes.
class RateLimiter {
public:
    struct Rule {
        std::string_view key;
        std::size_t limit;
    };

    RateLimiter(Clock now, std::chrono::seconds window)
        : now_(std::move(now))
        , window_(window) {}

    // When every key is below its limit, counts one attempt under each and answers true;
    // otherwise counts nothing and answers false.
    bool allow(std::initializer_list<Rule> rules);
    // Answers whether every key is below its limit, counting nothing.
    bool permits(std::initializer_list<Rule> rules);
    // Counts one attempt under each key (for attempts counted only once they failed).
    void record(std::initializer_list<std::string_view> keys);

private:
    using Times = std::deque<Instant>;
    Times& timesOf(std::string_view key, Instant now);
    bool below(std::initializer_list<Rule> rules, Instant now);
    void sweep(Instant now);

    Clock now_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::unordered_map<std::string, Times> attempts_;
    std::size_t sweepAt_ = 1024;
};

} // namespace rondevo::server
