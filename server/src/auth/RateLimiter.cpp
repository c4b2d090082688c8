#include "auth/RateLimiter.h"

#include "app/Random.h"

namespace rondevo::server {

RateLimiter::Times& RateLimiter::timesOf(std::string_view key, Instant now) {
    if (attempts_.size() >= sweepAt_)
        sweep(now);
    auto& times = attempts_[sha256Hex(key)];
    while (!times.empty() && times.front() <= now - window_)
        times.pop_front();
    return times;
}

bool RateLimiter::below(std::initializer_list<Rule> rules, Instant now) {
    for (const Rule& rule : rules)
        if (timesOf(rule.key, now).size() >= rule.limit)
            return false;
    return true;
}

bool RateLimiter::allow(std::initializer_list<Rule> rules) {
    const Instant now = now_();
    std::lock_guard lock(mutex_);
    if (!below(rules, now))
        return false;
    for (const Rule& rule : rules)
        timesOf(rule.key, now).push_back(now);
    return true;
}

bool RateLimiter::permits(std::initializer_list<Rule> rules) {
    const Instant now = now_();
    std::lock_guard lock(mutex_);
    return below(rules, now);
}

void RateLimiter::record(std::initializer_list<std::string_view> keys) {
    const Instant now = now_();
    std::lock_guard lock(mutex_);
    for (const std::string_view key : keys)
        timesOf(key, now).push_back(now);
}

// Forgets keys with no attempt inside the window, so that a stream of distinct e-mail
// addresses cannot grow the table without bound.
void RateLimiter::sweep(Instant now) {
    std::erase_if(attempts_, [&](const auto& entry) {
        return entry.second.empty() || entry.second.back() <= now - window_;
    });
    sweepAt_ = std::max<std::size_t>(1024, attempts_.size() * 2);
}

} // namespace rondevo::server
