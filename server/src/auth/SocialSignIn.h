#pragma once

#include "auth/AuthSettings.h"
#include "auth/HttpsFetch.h"
#include "base/Clock.h"
#include "records/Account.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rondevo::server {

class AccountStorage;
class AuthService;
class IdTokenVerifier;
class JwksCache;
struct Request;

// Too many sign-ins are waiting on the identity providers already; asked again after
// `retryAfter`, this one has a fair chance.
class ProvidersBusy : public std::runtime_error {
public:
    ProvidersBusy()
        : std::runtime_error("too many sign-ins wait on the identity providers") {}
    static constexpr std::chrono::seconds retryAfter{5};
};

struct AppleChallenge {
    std::string challenge; // echoed back by the app as the Apple request's state
    std::string nonce;     // the app hands SHA-256(nonce) to Apple, which signs it into the token
};

// The server's side of Google and Apple sign-in. Every step is one-time: codes and challenges
// are stored hashed, with a short expiry, and taken out of storage when presented, whether
// the presentation succeeds or not.
//
// Identities come from the real providers when their client ids are set: Google's through
// the authorization-code flow, whose ID token comes straight from Google's token endpoint,
// Apple's as an ID token the app hands in. Both tokens are verified against the provider's
// published keys. Otherwise they come from the development identity provider, which works only
// when enabled in the options and only for clients on loopback; without either these calls
// answer 503.
//
// The calls to the providers (key sets, Google's token endpoint) run on the outbound thread
// and are awaited, never waited for on a request worker; each is bounded by the provider
// time-out, requests that need a key set being fetched share that fetch, and at most
// maxWaitingSignIns sign-ins wait on the providers at once (others get ProvidersBusy).
class SocialSignIn {
public:
    static constexpr std::size_t maxWaitingSignIns = 16;
    static constexpr std::chrono::minutes codeLifetime{5};
    static constexpr std::chrono::minutes challengeLifetime{10};
    static constexpr std::string_view googleIssuer = "https://accounts.google.com";
    static constexpr std::string_view appleIssuer = "https://appleid.apple.com";

    SocialSignIn(AccountStorage& accounts, AuthService& auth, const SocialSignInSettings& settings,
                 Clock now, OutboundCalls& outbound);
    ~SocialSignIn();

    bool googleConfigured() const;
    bool appleConfigured() const;

    // Throws HttpError 503 "<provider> sign-in is not configured" when no identity provider
    // can serve this request.
    void requireProvider(const Request& request, std::string_view provider) const;

    // The start of Google's browser leg: the URL of Google's consent page, with a one-time
    // state bound to the app's S256 challenge.
    std::string googleAuthorizationUrl(std::string_view appChallenge);
    // Google's redirect back: takes the state, trades the code for an ID token at Google's
    // token endpoint, verifies it and answers the one-time code for the app's callback.
    boost::asio::awaitable<std::string> completeGoogleSignIn(std::string state, std::string code);
    // Where Google sends the browser back to.
    std::string googleRedirectUri() const;

    // The end of the browser leg: a one-time code, for the app's callback, bound to the app's
    // S256 challenge and to the identity the provider confirmed.
    std::string issueGoogleCode(std::string_view appChallenge, std::string_view email,
                                std::string_view name);
    // The app's exchange of that code with its PKCE verifier.
    AuthSession exchangeGoogleCode(std::string_view code, std::string_view verifier);

    AppleChallenge issueAppleChallenge();
    // `identityToken` is what the provider signed: Apple's ID token, or, when
    // `developmentTokens` is set, the development provider's token, a JSON object
    // {"email": …, "nonce": SHA-256 hex of the challenge's nonce}.
    boost::asio::awaitable<AuthSession> signInWithApple(std::string challenge,
                                                        std::string identityToken, std::string name,
                                                        bool developmentTokens);
    // Whether this request may present a development token.
    bool developmentProviderServes(const Request& request) const;

private:
    // Held while a sign-in waits on a provider.
    class Waiting {
    public:
        explicit Waiting(std::atomic<std::size_t>& count);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        std::atomic<std::size_t>& count_;
    };

    std::int64_t expiry(std::chrono::seconds lifetime) const;
    bool expired(std::int64_t expiresAtEpoch) const;

    AccountStorage& accounts_;
    AuthService& auth_;
    const SocialSignInSettings& settings_;
    Clock now_;
    OutboundCalls& outbound_;
    FetchSettings fetch_;
    std::atomic<std::size_t> waiting_ = 0;
    std::unique_ptr<JwksCache> googleKeys_;
    std::unique_ptr<JwksCache> appleKeys_;
    std::unique_ptr<IdTokenVerifier> googleTokens_;
    std::unique_ptr<IdTokenVerifier> appleTokens_;
};

} // namespace rondevo::server
