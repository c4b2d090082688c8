#pragma once

#include "base/Clock.h"

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rondevo::server {

class JwksCache;

// A token that must not be trusted; what() says which check failed, for the log.
class IdTokenRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IdTokenClaims {
    std::string subject;
    std::string email; // empty when the token carries none
    bool emailVerified = false;
    std::string name;
    std::optional<std::string> nonce;
};

// Checks OpenID Connect ID tokens of one provider for one client: a compact JWS signed with
// RS256 by a key of the provider's key set (no other algorithm, so neither "none" nor an HMAC
// keyed with the public key can pass), issued by exactly `issuer` for `audience`, not expired
// and not issued in the future.
class IdTokenVerifier {
public:
    // Tolerated difference between the provider's clock and ours for "iat" and "nbf".
    static constexpr std::chrono::minutes clockSkew{5};

    IdTokenVerifier(std::string issuer, std::string audience, JwksCache& keys, Clock now);

    // Throws IdTokenRejected; lets the key set's fetch errors through, as they say nothing
    // about the token. Waits only when the key set must be fetched.
    boost::asio::awaitable<IdTokenClaims> verify(std::string token) const;

private:
    std::string issuer_;
    std::string audience_;
    JwksCache& keys_;
    Clock now_;
};

} // namespace rondevo::server
