/*
 * Verifies a signed ID token and extracts the claims the server uses. verify splits and decodes
 * the three parts, picks the key named in the header, checks the signature, and only then parses
 * the payload and tests issuer, audience and times. A failed check throws IdTokenRejected, so
 * claims are returned only after all of them passed. The helpers above it report a missing or
 * mistyped field as an empty optional or false, which verify turns into a rejection or a default.
 */
#include "auth/IdTokenVerifier.h"

#include "auth/Base64Url.h"
#include "auth/Jwks.h"

#include <simdjson.h>

#include <memory>
#include <openssl/evp.h>

namespace rondevo::server {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The signature covers the encoded text, not the decoded bytes. Results are compared with 1
// because OpenSSL can report errors as negative values, which would count as true.
bool signatureMatches(EVP_PKEY* key, std::string_view signedPart, std::string_view signature) {
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    return context &&
           EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(signedPart.data()),
                            signedPart.size()) == 1;
}

std::string decodedPart(std::string_view part, const char* what) {
    auto bytes = decodeBase64Url(part);
    if (!bytes)
        throw IdTokenRejected(std::string("the token's ") + what + " is not base64url");
    return std::move(*bytes);
}

// The returned object points into the parser's memory: the parser must outlive it and must not
// parse again meanwhile, which is why header and payload each get their own.
simdjson::dom::object jsonObject(simdjson::dom::parser& parser, const std::string& text,
                                 const char* what) {
    simdjson::dom::object object;
    if (parser.parse(text).get(object))
        throw IdTokenRejected(std::string("the token's ") + what + " is not a JSON object");
    return object;
}

// None when the field is missing or not a string. The value is copied, so it survives the parser.
std::optional<std::string> text(simdjson::dom::object object, std::string_view field) {
    std::string_view value;
    if (object.at_key(field).get(value))
        return std::nullopt;
    return std::string(value);
}

// NumericDate: seconds since the epoch, an integer or (rarely) a fraction.
std::optional<double> seconds(simdjson::dom::object object, std::string_view field) {
    double value = 0;
    if (object.at_key(field).get(value))
        return std::nullopt;
    return value;
}

// "aud" may be one string or a list: both "a" and ["a","b"] include "a". List items that are not
// strings are skipped.
bool audienceIncludes(simdjson::dom::object payload, const std::string& audience) {
    simdjson::dom::element aud;
    if (payload.at_key("aud").get(aud))
        return false;
    std::string_view single;
    // simdjson's get returns an error code, so a negated call means success.
    if (!aud.get(single))
        return single == audience;
    simdjson::dom::array list;
    if (aud.get(list))
        return false;
    for (simdjson::dom::element item : list)
        if (!item.get(single) && single == audience)
            return true;
    return false;
}

// Google sends a boolean; Apple has sent the text "true".
bool verifiedFlag(simdjson::dom::object payload) {
    // A missing flag, or one of another type or text, counts as unverified.
    simdjson::dom::element flag;
    if (payload.at_key("email_verified").get(flag))
        return false;
    bool value = false;
    std::string_view textual;
    if (!flag.get(value))
        return value;
    return !flag.get(textual) && textual == "true";
}

} // namespace

IdTokenVerifier::IdTokenVerifier(std::string issuer, std::string audience, JwksCache& keys,
                                 Clock now)
    : issuer_(std::move(issuer))
    , audience_(std::move(audience))
    , keys_(keys)
    , now_(std::move(now)) {}

// The token is taken by value so that its text stays alive while the key lookup suspends the
// coroutine.
boost::asio::awaitable<IdTokenClaims> IdTokenVerifier::verify(std::string token) const {
    const std::size_t first = token.find('.');
    // A missing first dot carries npos over to second, so one test covers both. "a.b.c" gives 1
    // and 3; "a.b" and "a.b.c.d" are refused.
    const std::size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos)
        throw IdTokenRejected("the token is not a compact JWS of three parts");
    const std::string headerText = decodedPart(token.substr(0, first), "header");
    const std::string payloadText =
        decodedPart(token.substr(first + 1, second - first - 1), "payload");
    const std::string signature = decodedPart(token.substr(second + 1), "signature");

    simdjson::dom::parser headerParser;
    const simdjson::dom::object header = jsonObject(headerParser, headerText, "header");
    // The algorithm is fixed here, never taken from the token.
    if (text(header, "alg") != "RS256")
        throw IdTokenRejected("the token is not signed with RS256");
    const auto keyId = text(header, "kid");
    if (!keyId)
        throw IdTokenRejected("the token names no key");
    // The key id is still unverified input here and serves only to select a key from the
    // provider's set.
    const PublicKey key = co_await keys_.key(*keyId);
    if (!key)
        throw IdTokenRejected("the token's key is not in the provider's key set");
    // Up to the second dot is the signed text: "a.b" for "a.b.c".
    if (!signatureMatches(key.get(), token.substr(0, second), signature))
        throw IdTokenRejected("the token's signature does not verify");

    simdjson::dom::parser payloadParser;
    const simdjson::dom::object payload = jsonObject(payloadParser, payloadText, "payload");
    // An absent issuer is an empty optional, which never equals issuer_, so it is refused too.
    if (text(payload, "iss") != issuer_)
        throw IdTokenRejected("the token comes from another issuer");
    if (!audienceIncludes(payload, audience_))
        throw IdTokenRejected("the token is meant for another client");
    const double now = static_cast<double>(epochSeconds(now_()));
    const double skew = static_cast<double>(std::chrono::seconds(clockSkew).count());
    const auto expires = seconds(payload, "exp");
    // Expiry gets no skew allowance: at now = 1000 an "exp" of 1000 is refused and 1001 passes.
    if (!expires || *expires <= now)
        throw IdTokenRejected("the token has expired");
    const auto issued = seconds(payload, "iat");
    // Unlike "nbf", "iat" is required; both may lie ahead of the clock by up to clockSkew.
    if (!issued || *issued > now + skew)
        throw IdTokenRejected("the token is issued in the future");
    if (const auto notBefore = seconds(payload, "nbf"); notBefore && *notBefore > now + skew)
        throw IdTokenRejected("the token is not valid yet");

    IdTokenClaims claims;
    claims.subject = text(payload, "sub").value_or("");
    if (claims.subject.empty())
        throw IdTokenRejected("the token names no subject");
    claims.email = text(payload, "email").value_or("");
    claims.emailVerified = verifiedFlag(payload);
    claims.name = text(payload, "name").value_or("");
    // Stays optional so the caller can tell an absent nonce from an empty one; it is passed on
    // without being compared here.
    claims.nonce = text(payload, "nonce");
    co_return claims;
}

} // namespace rondevo::server
