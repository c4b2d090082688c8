/*
 * Limits attempts by counting rows in a database table over a sliding window. Each row holds the
 * limiter's name, a hash of the key and a time, so limiters share the table without mixing counts.
 * A caller can check and count in one step with allow, or check with permits and count later with
 * record; wait instead turns the count into a growing delay.
 */
#include "auth/RateLimiter.h"

#include "base/Random.h"
#include "storage/Database.h"

#include <algorithm>
#include <vector>

namespace rondevo::server {

namespace {

// True when every rule still has room. With a limit of 5, four hits in the window pass and five do
// not; a hit exactly at sinceMs has already left the window.
bool below(Database::Lock& held, const std::string& name,
           std::initializer_list<RateLimiter::Rule> rules, std::int64_t sinceMs) {
    for (const RateLimiter::Rule& rule : rules) {
        auto count = held.prepare("SELECT COUNT(*) FROM rate_limit_hits"
                                  " WHERE limiter = ?1 AND key_hash = ?2 AND at_ms > ?3");
        count.bindAll(name, sha256Hex(rule.key), sinceMs).step();
        if (static_cast<std::size_t>(count.integer(0)) >= rule.limit)
            return false;
    }
    return true;
}

// Counts the attempts, and lets go of this limiter's attempts that left the window.
void count(Database::Lock& held, const std::string& name, const std::vector<std::string_view>& keys,
           std::int64_t nowMs, std::int64_t sinceMs) {
    for (const std::string_view key : keys)
        held.prepare("INSERT INTO rate_limit_hits (limiter, key_hash, at_ms) VALUES (?1, ?2, ?3)")
            .bindAll(name, sha256Hex(key), nowMs)
            .run();
    // The complement of the "at_ms > ?3" used in counting, so no row that still counts is deleted.
    // It clears all keys of this limiter, not just those being recorded.
    held.prepare("DELETE FROM rate_limit_hits WHERE limiter = ?1 AND at_ms <= ?2")
        .bindAll(name, sinceMs)
        .run();
}

} // namespace

RateLimiter::RateLimiter(Database& database, std::string name, Clock now,
                         std::chrono::seconds window)
    : database_(database)
    , name_(std::move(name))
    , now_(std::move(now))
    , window_(window) {}

std::int64_t RateLimiter::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
}

bool RateLimiter::allow(std::initializer_list<Rule> rules) {
    const std::int64_t now = nowMs();
    const std::int64_t since = now - std::chrono::milliseconds(window_).count();
    // Check and insert share one transaction, so no other attempt slips in between and exceeds the
    // limit.
    return database_.transaction([&](Database::Lock& held) {
        // A refused attempt is not recorded under any key, so repeated refusals do not prolong the
        // block.
        if (!below(held, name_, rules, since))
            return false;
        std::vector<std::string_view> keys;
        for (const Rule& rule : rules)
            keys.push_back(rule.key);
        count(held, name_, keys, now, since);
        return true;
    });
}

// Reserves nothing: the answer may be outdated by the time record is called.
bool RateLimiter::permits(std::initializer_list<Rule> rules) {
    const std::int64_t now = nowMs();
    auto held = database_.lock();
    return below(held, name_, rules, now - std::chrono::milliseconds(window_).count());
}

// Counts one attempt for each key without checking a limit.
void RateLimiter::record(std::initializer_list<std::string_view> keys) {
    const std::int64_t now = nowMs();
    database_.transaction([&](Database::Lock& held) {
        count(held, name_, std::vector(keys), now,
              now - std::chrono::milliseconds(window_).count());
    });
}

std::size_t RateLimiter::counted(std::string_view key) {
    const std::int64_t since = nowMs() - std::chrono::milliseconds(window_).count();
    auto held = database_.lock();
    auto count = held.prepare("SELECT COUNT(*) FROM rate_limit_hits"
                              " WHERE limiter = ?1 AND key_hash = ?2 AND at_ms > ?3");
    count.bindAll(name_, sha256Hex(key), since).step();
    return static_cast<std::size_t>(count.integer(0));
}

// How long until the next attempt is due, the strictest rule deciding; zero when none holds it
// back. The delay runs from the key's latest hit, so time already passed is subtracted.
std::chrono::milliseconds RateLimiter::wait(std::initializer_list<Backoff> rules) {
    const std::int64_t now = nowMs();
    const std::int64_t since = now - std::chrono::milliseconds(window_).count();
    std::int64_t longestWait = 0;
    auto held = database_.lock();
    for (const Backoff& rule : rules) {
        auto hits = held.prepare("SELECT COUNT(*), MAX(at_ms) FROM rate_limit_hits"
                                 " WHERE limiter = ?1 AND key_hash = ?2 AND at_ms > ?3");
        hits.bindAll(name_, sha256Hex(rule.key), since).step();
        const auto count = static_cast<std::size_t>(hits.integer(0));
        // Too few hits for a delay yet; the hit that brings the count to rule.free is the first to
        // cause one.
        if (count < rule.free)
            continue;
        std::int64_t delay = rule.first.count();
        // With free 3, first 1 s and longest 8 s, three hits give 1 s, five give 4 s and six or
        // more 8 s. Stopping at the longest delay also keeps a high count from overflowing the
        // doubling.
        for (std::size_t extra = count - rule.free; extra > 0 && delay < rule.longest.count();
             --extra)
            delay *= 2;
        delay = std::min<std::int64_t>(delay, rule.longest.count());
        longestWait = std::max(longestWait, hits.integer(1) + delay - now);
    }
    // A delay that has already run out makes the sum negative, which is reported as zero.
    return std::chrono::milliseconds(std::max<std::int64_t>(longestWait, 0));
}

} // namespace rondevo::server
