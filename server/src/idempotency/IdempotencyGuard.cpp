#include "idempotency/IdempotencyGuard.h"

#include "base/Random.h"
#include "http/Deferred.h"
#include "storage/Database.h"

#include <algorithm>
#include <thread>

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

// How often a repeat looks whether the first request with its key has finished.
constexpr std::chrono::milliseconds claimPollInterval{20};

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
    // The claim is in the database, so a repeat waits for the first whichever server of the
    // deployment each of them reached.
    const auto deadline = std::chrono::steady_clock::now() + waitForFirst_;
    while (!store_.claim(scope, key, epochSeconds(now_()))) {
        if (std::chrono::steady_clock::now() >= deadline)
            return Response::error(409, "A request with this Idempotency-Key is still in progress");
        std::this_thread::sleep_for(claimPollInterval);
    }
    struct Release {
        IdempotencyStore& store;
        const std::function<void(std::string_view)>& failureLog; // the request's
        const std::string& scope;
        const std::string& key;
        bool armed = true;
        ~Release() {
            if (!armed)
                return;
            try {
                store.release(scope, key);
            } catch (const DatabaseError& error) {
                // Left behind, the claim lapses after a while (IdempotencyStore::Limits).
                if (failureLog)
                    failureLog(std::string("releasing an idempotency claim: ") + error.what());
            }
        }
    } release{store_, request.failureLog, scope, key};
    const std::int64_t now = epochSeconds(now_());
    if (auto earlier = store_.find(scope, key, now)) {
        if (earlier->fingerprint != fingerprint)
            return Response::error(422,
                                   "This Idempotency-Key was already used for a different request");
        replays_.fetch_add(1, std::memory_order_relaxed);
        return std::move(earlier->reply);
    }
    Response reply = apply();
    if (reply.deferred) {
        // The answer comes later: remembered, and the key released, once it is there.
        release.armed = false;
        return thenDeferred(std::move(reply), [this, scope, key, fingerprint, now,
                                               failureLog = request.failureLog](Response answer) {
            const Release released{store_, failureLog, scope, key};
            if (answer.status != 429)
                store_.remember(scope, key, {fingerprint, answer}, now);
            return answer;
        });
    }
    // A refusal for too many attempts applied nothing; remembering it would let a flood of
    // refused requests crowd out the replies worth keeping.
    if (reply.status != 429)
        store_.remember(scope, key, {fingerprint, reply}, now);
    return reply;
}

} // namespace rondevo::server
