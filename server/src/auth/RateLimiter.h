#pragma once

#include "base/Clock.h"

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rondevo::server {

class Database;

// Counts attempts per key in a sliding window, in the database, so that every server sharing
// it counts against the same limit. A refused attempt is not counted, so a caller who waits
// gets in again as soon as the oldest counted attempt leaves the window. Keys are stored as
// fixed-size digests: whatever a client sends as an address, a row costs the same few bytes,
// and rows leave once their window has passed.
class RateLimiter {
public:
    struct Rule {
        std::string_view key;
        std::size_t limit;
    };

    // `name` tells this limiter's rows from those of the server's other limits.
    RateLimiter(Database& database, std::string name, Clock now, std::chrono::seconds window);

    // When every key is below its limit, counts one attempt under each and answers true;
    // otherwise counts nothing and answers false.
    bool allow(std::initializer_list<Rule> rules);
    // Answers whether every key is below its limit, counting nothing.
    bool permits(std::initializer_list<Rule> rules);
    // Counts one attempt under each key (for attempts counted only once they failed).
    void record(std::initializer_list<std::string_view> keys);
    // How many attempts `key` has counted in the window.
    std::size_t counted(std::string_view key);

    // A delay that doubles: no wait while `key` has counted fewer than `free` attempts in the
    // window, then `first`, twice that after one more, and so on up to `longest`, counted from
    // its latest attempt. A refused attempt is not counted, so a caller who waits out the
    // delay gets one try, and only a counted one makes the next delay longer.
    struct Backoff {
        std::string_view key;
        std::size_t free;
        std::chrono::milliseconds first;
        std::chrono::milliseconds longest;
    };
    // The longest wait the rules ask for before another attempt; zero when one may go ahead.
    std::chrono::milliseconds wait(std::initializer_list<Backoff> rules);

private:
    std::int64_t nowMs() const;

    Database& database_;
    std::string name_;
    Clock now_;
    std::chrono::seconds window_;
};

} // namespace rondevo::server
