#include "auth/RateLimiter.h"

namespace rondevo::server {

bool RateLimiter::allow(std::string_view key, std::size_t limit, std::chrono::seconds window) {
    const Instant now = now_();
    std::lock_guard lock(mutex_);
    if (attempts_.size() >= sweepAt_)
        sweep(now, window);
    auto& times = attempts_[std::string(key)];
    while (!times.empty() && times.front() <= now - window)
        times.pop_front();
    if (times.size() >= limit)
        return false;
    times.push_back(now);
    return true;
}

// Forgets keys with no attempt inside the window, so that a stream of distinct e-mail
// addresses cannot grow the table without bound.
void RateLimiter::sweep(Instant now, std::chrono::seconds window) {
    std::erase_if(attempts_, [&](const auto& entry) {
        return entry.second.empty() || entry.second.back() <= now - window;
    });
    sweepAt_ = std::max<std::size_t>(1024, attempts_.size() * 2);
}

} // namespace rondevo::server
