/*
 * Turns a JSON key set into OpenSSL RSA public keys and caches them by key id. parseJwks filters
 * the entries and passes modulus and exponent to rsaPublicKey, which answers null for values it
 * cannot use, so one bad entry is dropped without losing the rest. JwksCache::key answers from its
 * map and, for an unknown id, fetches a new set unless the last attempt is too recent. One mutex
 * guards both the map and the time of that attempt.
 */
#include "auth/Jwks.h"

#include "auth/Base64Url.h"

#include <simdjson.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace rondevo::server {

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

// Reads the decoded bytes as a big-endian number: "AQAB" decodes to 01 00 01, which is 65537. An
// empty value is refused, as BN_bin2bn would turn it into zero.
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
    // The builder only refers to the pushed numbers until this call copies them, so modulus and
    // exponent must still be alive here.
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        return nullptr;
    // Ownership is taken before the size check so that a key that is too short is freed on the
    // early return.
    PublicKey owned(key, EVP_PKEY_free);
    if (EVP_PKEY_get_bits(key) < 2048)
        return nullptr;
    return owned;
}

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
        const std::string_view kid = textOr(jwk, "kid", "");
        // "use" and "alg" are optional in a JWK, so their absence counts as suitable; a missing
        // "kty" does not.
        if (kid.empty() || textOr(jwk, "kty", "") != "RSA" || textOr(jwk, "use", "sig") != "sig" ||
            textOr(jwk, "alg", "RS256") != "RS256")
            continue;
        // emplace keeps the first entry when two share a key id.
        if (PublicKey key = rsaPublicKey(textOr(jwk, "n", ""), textOr(jwk, "e", "")))
            keys.emplace(std::string(kid), std::move(key));
    }
    return keys;
}

JwksCache::JwksCache(std::string url, Fetch fetch, Clock now)
    : url_(std::move(url))
    , fetch_(std::move(fetch))
    , now_(std::move(now)) {}

PublicKey JwksCache::key(const std::string& keyId) {
    // Held during the fetch as well: other callers wait, then find the new set instead of each
    // fetching it.
    const std::lock_guard lock(mutex_);
    if (const auto known = keys_.find(keyId); known != keys_.end())
        return known->second;
    const Instant now = now_();
    // After an attempt, an unknown id gets null for the next 60 seconds without asking the
    // provider; known ids were already answered above.
    if (lastFetch_ && now - *lastFetch_ < refetchInterval)
        return nullptr;
    // Counted before fetching: a provider that fails is not asked again at once either.
    lastFetch_ = now;
    // The map is replaced only after fetch and parse succeed, so a throw leaves the old keys
    // usable. A success drops keys that are no longer published.
    keys_ = parseJwks(fetch_(url_));
    const auto fetched = keys_.find(keyId);
    return fetched == keys_.end() ? nullptr : fetched->second;
}

} // namespace rondevo::server
