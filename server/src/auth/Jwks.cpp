/*
 * Turns a provider's JSON key set into RSA public keys and keeps them in memory by key id. A
 * lookup hops to the cache's executor and answers from the stored map; on a miss it joins a fetch
 * in progress or, if the last one is old enough, starts one. The fetching coroutine publishes its
 * outcome through a shared Fetching record, which waiting lookups read after their timers are
 * cancelled. No locks guard this state, so it must be touched on that executor alone.
 */
#include "auth/Jwks.h"

#include "auth/Base64Url.h"

#include <simdjson.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace rondevo::server {

namespace asio = boost::asio;

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

// Null for text that does not decode or decodes to nothing. The bytes are read as a big-endian
// unsigned number: "AQAB" gives 01 00 01, which is 65537.
Bignum bignum(std::string_view base64url) {
    const auto bytes = decodeBase64Url(base64url);
    if (!bytes || bytes->empty())
        return nullptr;
    return Bignum(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                            static_cast<int>(bytes->size()), nullptr));
}

// The public key from the modulus and exponent, through OpenSSL 3's provider interface.
PublicKey rsaPublicKey(std::string_view n, std::string_view e) {
    const Bignum modulus = bignum(n);
    const Bignum exponent = bignum(e);
    if (!modulus || !exponent)
        return nullptr;
    const ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!builder || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()))
        return nullptr;
    // The builder refers to the two numbers until this call copies them, so modulus and exponent
    // must outlive it.
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        return nullptr;
    // Owned before the size check, so that a key refused as too short is freed on return.
    PublicKey owned(key, EVP_PKEY_free);
    if (EVP_PKEY_get_bits(key) < 2048)
        return nullptr;
    return owned;
}

// The fallback also stands in for a field that is not a string. The view points into the parser's
// memory and must not outlive the parser.
std::string_view textOr(simdjson::dom::object object, std::string_view field,
                        std::string_view fallback) {
    std::string_view value;
    return object.at_key(field).get(value) ? fallback : value;
}

} // namespace

std::map<std::string, PublicKey> parseJwks(std::string_view document) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::array list;
    if (parser.parse(document.data(), document.size()).get(root) || root["keys"].get(list))
        throw std::invalid_argument("the key set is not a JSON object with \"keys\"");
    std::map<std::string, PublicKey> keys;
    for (simdjson::dom::element item : list) {
        simdjson::dom::object jwk;
        if (item.get(jwk))
            continue;
        // A key without "use" or "alg" passes through the fallbacks, while one without "kid" could
        // not be looked up and is skipped.
        const std::string_view kid = textOr(jwk, "kid", "");
        if (kid.empty() || textOr(jwk, "kty", "") != "RSA" || textOr(jwk, "use", "sig") != "sig" ||
            textOr(jwk, "alg", "RS256") != "RS256")
            continue;
        // An unusable key is left out without failing the set; of two keys with the same id,
        // emplace keeps the first.
        if (PublicKey key = rsaPublicKey(textOr(jwk, "n", ""), textOr(jwk, "e", "")))
            keys.emplace(std::string(kid), std::move(key));
    }
    return keys;
}

struct JwksCache::Fetching {
    bool done = false;
    std::exception_ptr failure;
    std::set<asio::steady_timer*> waiters; // cancelled when the fetch ends
};

JwksCache::JwksCache(std::string url, Fetch fetch, Clock now, asio::any_io_executor executor)
    : url_(std::move(url))
    , fetch_(std::move(fetch))
    , now_(std::move(now))
    , executor_(std::move(executor)) {}

// Runs the lookup on the cache's executor, whichever one the caller is on.
asio::awaitable<PublicKey> JwksCache::key(std::string keyId) {
    co_return co_await asio::co_spawn(executor_, keyHere(std::move(keyId)), asio::use_awaitable);
}

PublicKey JwksCache::known(const std::string& keyId) const {
    const auto found = keys_.find(keyId);
    return found == keys_.end() ? nullptr : found->second;
}

asio::awaitable<PublicKey> JwksCache::keyHere(std::string keyId) {
    if (PublicKey key = known(keyId))
        co_return key;
    if (fetching_) {
        // A copy of its own, because the fetching coroutine resets fetching_ before the waiters
        // resume.
        const std::shared_ptr<Fetching> fetching = fetching_;
        asio::steady_timer timer(executor_);
        fetching->waiters.insert(&timer);
        // Takes the timer off the list however the coroutine ends; declared after the timer, so it
        // is destroyed while the timer still exists.
        struct Leave {
            Fetching& fetching;
            asio::steady_timer* timer;
            ~Leave() { fetching.waiters.erase(timer); }
        } leave{*fetching, &timer};
        while (!fetching->done) {
            // This expiry is never reached, so cancellation is what ends the wait; redirect_error
            // keeps that from being thrown.
            timer.expires_at(std::chrono::steady_clock::time_point::max());
            boost::system::error_code woken;
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, woken));
        }
        if (fetching->failure)
            std::rethrow_exception(fetching->failure);
        co_return known(keyId);
    }
    const Instant now = now_();
    // With a fetch at 12:00:00, an unknown id at 12:00:40 gets null, and one at 12:01:00 starts a
    // new fetch.
    if (lastFetch_ && now - *lastFetch_ < refetchInterval)
        co_return nullptr;
    // Counted before fetching: a provider that fails is not asked again at once either.
    lastFetch_ = now;
    const auto fetching = std::make_shared<Fetching>();
    fetching_ = fetching;
    try {
        std::string document = co_await fetch_(url_);
        // Assigned after parsing succeeds, so a failed fetch or malformed document leaves the
        // earlier keys in use.
        keys_ = parseJwks(document);
    } catch (...) {
        fetching->failure = std::current_exception();
    }
    // Set before the timers are cancelled, since the waiters' loop tests it on waking.
    fetching->done = true;
    fetching_.reset();
    // Cancelling merely queues the waiters' resumption, so none erases itself from the set during
    // this loop.
    for (asio::steady_timer* waiter : fetching->waiters)
        waiter->cancel();
    if (fetching->failure)
        std::rethrow_exception(fetching->failure);
    co_return known(keyId);
}

} // namespace rondevo::server
