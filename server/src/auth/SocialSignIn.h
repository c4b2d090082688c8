#pragma once

#include "app/Clock.h"
#include "records/Account.h"

#include <string>
#include <string_view>

namespace rondevo::server {

class AccountStorage;
class AuthService;
struct Options;
struct Request;

struct AppleChallenge {
    std::string challenge; // echoed back by the app as the Apple request's state
    std::string nonce;     // the app hands SHA-256(nonce) to Apple, which signs it into the token
};

// The server's side of Google and Apple sign-in. Every step is one-time: codes and challenges
// are stored hashed, with a short expiry, and taken out of storage when presented, whether
// the presentation succeeds or not.
//
// Identities come from the development identity provider, which works only when enabled in
// the options and only for clients on loopback; without it these calls answer 503.
class SocialSignIn {
public:
    static constexpr std::chrono::minutes codeLifetime{5};
    static constexpr std::chrono::minutes challengeLifetime{10};

    SocialSignIn(AccountStorage& accounts, AuthService& auth, const Options& options, Clock now);

    // Throws HttpError 503 "<provider> sign-in is not configured" when no identity provider
    // can serve this request.
    void requireProvider(const Request& request, std::string_view provider) const;

    // The end of the browser leg: a one-time code, for the app's callback, bound to the app's
    // S256 challenge and to the identity the provider confirmed.
    std::string issueGoogleCode(std::string_view appChallenge, std::string_view email,
                                std::string_view name);
    // The app's exchange of that code with its PKCE verifier.
    AuthSession exchangeGoogleCode(std::string_view code, std::string_view verifier);

    AppleChallenge issueAppleChallenge();
    // `identityToken` is what the provider signed: here, the development provider's token, a
    // JSON object {"email": …, "nonce": SHA-256 hex of the challenge's nonce}.
    AuthSession signInWithApple(std::string_view challenge, std::string_view identityToken,
                                std::string_view name);

private:
    std::int64_t expiry(std::chrono::seconds lifetime) const;
    bool expired(std::int64_t expiresAtEpoch) const;

    AccountStorage& accounts_;
    AuthService& auth_;
    const Options& options_;
    Clock now_;
};

} // namespace rondevo::server
