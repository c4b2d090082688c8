#pragma once

#include "base/Clock.h"
#include "http/Request.h"
#include "http/Response.h"
#include "idempotency/IdempotencyStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rondevo::server {

// Applies every write at most once. A request other than GET may carry an `Idempotency-Key`
// header; the first completed reply to a key is remembered per user (per key alone without a
// session) and a repeat of the same request is answered with it, without running the route
// again. The same key with another method, target or body answers 422. While the first
// request with a key is still running, on this server or another one sharing the database, a
// repeat waits for its reply.
class IdempotencyGuard {
public:
    static constexpr std::size_t maxKeyLength = 128;

    // `sessionOwner`: the user a bearer token belongs to, whether or not the session is still
    // valid; none for a token the server never issued.
    using SessionOwner = std::function<std::optional<std::string>(const Request&)>;

    IdempotencyGuard(IdempotencyStore& store, SessionOwner sessionOwner, Clock now,
                     std::chrono::milliseconds waitForFirst = std::chrono::seconds(30));

    // Runs `apply` (the route) unless the request repeats one already answered.
    Response handle(const Request& request, const std::function<Response()>& apply);

    // Repeats answered with the reply kept from their first try, so far.
    std::uint64_t replays() const { return replays_.load(std::memory_order_relaxed); }

private:
    IdempotencyStore& store_;
    SessionOwner sessionOwner_;
    Clock now_;
    std::chrono::milliseconds waitForFirst_;
    std::atomic<std::uint64_t> replays_ = 0;
};

} // namespace rondevo::server
