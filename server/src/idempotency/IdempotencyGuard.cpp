#include "idempotency/IdempotencyGuard.h"

#include "app/Random.h"

#include <algorithm>

namespace rondevo::server {

namespace {

bool validKey(std::string_view key) {
    return !key.empty() && key.size() <= IdempotencyGuard::maxKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// What makes two requests the same: method, decoded path and query, and the body bytes.
std::string fingerprintOf(const Request& request) {
    std::string text = request.method;
    text += '\0';
    text += request.path;
    for (const auto& [name, value] : request.query) {
        text += '\0';
        text += name;
        text += '=';
        text += value;
    }
    text += '\0';
    text += sha256Hex(request.body);
    return sha256Hex(text);
}

} // namespace

IdempotencyGuard::IdempotencyGuard(IdempotencyStore& store, SessionOwner sessionOwner, Clock now,
                                   std::chrono::milliseconds waitForFirst)
    : store_(store)
    , sessionOwner_(std::move(sessionOwner))
    , now_(std::move(now))
    , waitForFirst_(waitForFirst) {}

Response IdempotencyGuard::handle(const Request& request, const std::function<Response()>& apply) {
    const auto header = request.header("idempotency-key");
    if (request.method == "GET" || !header)
        return apply();
    const std::string key(*header);
    if (!validKey(key))
        return Response::error(400, "Idempotency-Key must be 1 to 128 visible ASCII characters");

    std::string scope;
    if (request.header("authorization")) {
        const auto owner = sessionOwner_(request);
        if (!owner) // refused as unauthenticated: nothing is applied, nothing to remember
            return apply();
        scope = *owner;
    }
    const std::string fingerprint = fingerprintOf(request);
    const std::string running = scope + '\n' + key;

    {
        std::unique_lock lock(mutex_);
        if (!finished_.wait_for(lock, waitForFirst_, [&] { return !running_.contains(running); }))
            return Response::error(409, "A request with this Idempotency-Key is still in progress");
        running_.insert(running);
    }
    struct Release {
        IdempotencyGuard& guard;
        const std::string& running;
        ~Release() {
            {
                std::lock_guard lock(guard.mutex_);
                guard.running_.erase(running);
            }
            guard.finished_.notify_all();
        }
    } release{*this, running};

    const std::int64_t now = epochSeconds(now_());
    if (auto earlier = store_.find(scope, key, now)) {
        if (earlier->fingerprint != fingerprint)
            return Response::error(
                422, "This Idempotency-Key was already used for a different request");
        return std::move(earlier->reply);
    }
    Response reply = apply();
    // A refusal for too many attempts applied nothing; remembering it would let a flood of
    // refused requests crowd out the replies worth keeping.
    if (reply.status != 429)
        store_.remember(scope, key, {fingerprint, reply}, now);
    return reply;
}

} // namespace rondevo::server
