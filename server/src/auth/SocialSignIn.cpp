/*
 * Runs Google and Apple sign-in as short chains of one-time steps that share nothing in memory:
 * each step stores a small JSON record under the hash of a random value, and the next step takes
 * it out by presenting that value. For Google, a state leads to a token exchange and then to a
 * code the app redeems with its PKCE verifier; for Apple, a challenge leads straight to the token
 * check. Both end in AuthService, which opens the session. Calls to the providers run on the
 * outbound executor while the coroutine is suspended, and a shared counter caps how many sign-ins
 * wait there.
 */
#include "auth/SocialSignIn.h"

#include "api/Endpoints.h"
#include "auth/AuthService.h"
#include "auth/EmailAddress.h"
#include "auth/IdTokenVerifier.h"
#include "auth/Jwks.h"
#include "auth/Pkce.h"
#include "auth/SecretCompare.h"
#include "base/Random.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "json/Codec.h"
#include "storage/AccountStorage.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace rondevo::server {

namespace {

// The kind stored with each record and asked for again when it is taken, so the storing and the
// taking step must name the same one.
constexpr std::string_view googleCodeFlow = "google-code";
constexpr std::string_view appleChallengeFlow = "apple-challenge";
constexpr std::string_view googleStateFlow = "google-state";

// What a one-time code stands for until the app redeems it: the confirmed identity and the
// challenge its verifier has to match.
struct GoogleCodeFlow {
    std::string appChallenge;
    std::string email;
    std::string name;
};

// Holds the hash and not the nonce, because the hash is what the identity token carries.
struct AppleChallengeFlow {
    std::string nonceHash;
};

// Carries the app's challenge across the browser's trip to Google, so that the final code is bound
// to the app that began.
struct GoogleStateFlow {
    std::string appChallenge;
};

// Takes its arguments by value because a coroutine may be suspended long after the caller's own
// strings are gone. Any status but 200 becomes a FetchError, so an error page is never handed on
// as a key set.
boost::asio::awaitable<std::string> fetchKeySet(std::string url, FetchSettings settings) {
    FetchedResponse response = co_await fetchHttps(std::move(url), std::nullopt, settings);
    if (response.status != 200)
        throw FetchError("the key set answered HTTP " + std::to_string(response.status));
    co_return std::move(response.body);
}

// The lambda owns a copy of the settings, so the returned function does not depend on the
// reference passed in.
JwksCache::Fetch keySetFetch(const FetchSettings& settings) {
    return [settings](std::string url) { return fetchKeySet(std::move(url), settings); };
}

// Keeps the cause apart from the message meant for the user.
HttpError unreachable(std::string_view provider, std::string cause) {
    return HttpError(502, std::string(provider) + " could not be reached. Try again later.",
                     std::move(cause));
}

} // namespace

} // namespace rondevo::server

namespace rondevo::json {

// These descriptions have to come before the first encode or decode of their types below. The
// quoted names are the keys in the stored JSON, written by one request and read by a later one.
template <>
struct Fields<server::GoogleCodeFlow> {
    using F = server::GoogleCodeFlow;
    static constexpr std::tuple list{field("appChallenge", &F::appChallenge),
                                     field("email", &F::email), field("name", &F::name)};
};

template <>
struct Fields<server::GoogleStateFlow> {
    static constexpr std::tuple list{field("appChallenge", &server::GoogleStateFlow::appChallenge)};
};

template <>
struct Fields<server::AppleChallengeFlow> {
    static constexpr std::tuple list{field("nonceHash", &server::AppleChallengeFlow::nonceHash)};
};

} // namespace rondevo::json

namespace rondevo::server {

// Claims a slot by adding first and looking at the value before the addition. With 15 waiting,
// fetch_add returns 15 and the sign-in goes on; with 16 it returns 16 and is refused. A separate
// check and addition could let two callers take the last slot.
SocialSignIn::Waiting::Waiting(std::atomic<std::size_t>& count)
    : count_(count) {
    if (count_.fetch_add(1) >= maxWaitingSignIns) {
        // Given back by hand, since the destructor does not run for an object whose constructor
        // throws.
        --count_;
        throw ProvidersBusy();
    }
}

SocialSignIn::Waiting::~Waiting() {
    --count_;
}

// Keeps a reference to the settings, which must therefore outlive this object. fetch_ is built
// from settings_, so settings_ has to stay declared before it.
SocialSignIn::SocialSignIn(AccountStorage& accounts, AuthService& auth,
                           const SocialSignInSettings& settings, Clock now, OutboundCalls& outbound)
    : accounts_(accounts)
    , auth_(auth)
    , settings_(settings)
    , now_(std::move(now))
    , outbound_(outbound)
    , fetch_{settings_.providerCaFile, settings_.providerTimeout} {
    // Each verifier works on its key cache, so the cache is made first, and its earlier
    // declaration in the class makes it the last to be destroyed. Both pointers stay null for a
    // provider that is not configured.
    if (googleConfigured()) {
        googleKeys_ = std::make_unique<JwksCache>(settings_.googleJwksUrl, keySetFetch(fetch_),
                                                  now_, outbound_.executor());
        googleTokens_ = std::make_unique<IdTokenVerifier>(
            std::string(googleIssuer), settings_.googleClientId, *googleKeys_, now_);
    }
    if (appleConfigured()) {
        appleKeys_ = std::make_unique<JwksCache>(settings_.appleJwksUrl, keySetFetch(fetch_), now_,
                                                 outbound_.executor());
        appleTokens_ = std::make_unique<IdTokenVerifier>(
            std::string(appleIssuer), settings_.appleClientId, *appleKeys_, now_);
    }
}

// Defined here because the header only forward-declares the key cache and the verifier, and
// unique_ptr needs the complete types to delete them.
SocialSignIn::~SocialSignIn() = default;

// Google needs the secret as well, because the server itself trades the code for a token; Apple's
// token comes from the app, so a client id is enough.
bool SocialSignIn::googleConfigured() const {
    return !settings_.googleClientId.empty() && !settings_.googleClientSecret.empty();
}

bool SocialSignIn::appleConfigured() const {
    return !settings_.appleClientId.empty();
}

bool SocialSignIn::developmentProviderServes(const Request& request) const {
    return settings_.developmentIdentityProvider && request.fromLoopback;
}

// Any provider name other than exactly "Google" is checked as Apple, and the name also appears in
// the error text.
void SocialSignIn::requireProvider(const Request& request, std::string_view provider) const {
    const bool real = provider == "Google" ? googleConfigured() : appleConfigured();
    if (!real && !developmentProviderServes(request))
        throw HttpError(503, std::string(provider) + " sign-in is not configured");
}

// Used for both the consent page and the token request, since OAuth requires the two values to be
// identical.
std::string SocialSignIn::googleRedirectUri() const {
    return settings_.baseUrl + api::path(api::Route::googleCallback);
}

std::string SocialSignIn::googleAuthorizationUrl(std::string_view appChallenge) {
    if (!isValidS256Challenge(appChallenge))
        throw HttpError(400, "app_challenge must be an S256 challenge: 43 base64url characters");
    // The browser carries the state itself while storage gets only its hash, so a stored row does
    // not reveal a usable state.
    const std::string state = randomBase64Url();
    accounts_.storeAuthFlow(sha256Hex(state), googleStateFlow,
                            json::encode(GoogleStateFlow{std::string(appChallenge)}),
                            expiry(challengeLifetime));
    // A configured URL that already has a query, such as one ending in "?hl=en", is continued with
    // '&'.
    const char separator = settings_.googleAuthUrl.find('?') == std::string::npos ? '?' : '&';
    return settings_.googleAuthUrl + separator +
           "response_type=code&client_id=" + formEncode(settings_.googleClientId) +
           "&redirect_uri=" + formEncode(googleRedirectUri()) +
           "&scope=" + formEncode("openid email profile") + "&state=" + state;
}

boost::asio::awaitable<std::string> SocialSignIn::completeGoogleSignIn(std::string state,
                                                                       std::string code) {
    // Before the state is taken: a sign-in turned away as busy can be tried again.
    const Waiting waiting(waiting_);
    // Taken before anything else is checked, so an expired or cancelled attempt uses up its state
    // too.
    const auto stored = accounts_.takeAuthFlow(sha256Hex(state), googleStateFlow);
    if (!stored)
        throw HttpError(400, "The sign-in request is not valid or has already been used");
    if (expired(stored->expiresAtEpoch))
        throw HttpError(400, "The sign-in request has expired. Sign in again.");
    const auto flow = json::decode<GoogleStateFlow>(stored->data);
    if (code.empty())
        throw HttpError(400, "Google did not complete the sign-in");

    const std::string form = "grant_type=authorization_code&code=" + formEncode(code) +
                             "&client_id=" + formEncode(settings_.googleClientId) +
                             "&client_secret=" + formEncode(settings_.googleClientSecret) +
                             "&redirect_uri=" + formEncode(googleRedirectUri());
    std::string idToken;
    try {
        // The fetch runs on the outbound executor, and this coroutine is suspended until the
        // answer or the exception comes back.
        const FetchedResponse answer = co_await boost::asio::co_spawn(
            outbound_.executor(), fetchHttps(settings_.googleTokenUrl, form, fetch_),
            boost::asio::use_awaitable);
        if (answer.status != 200)
            throw HttpError(401, "Google did not accept the sign-in");
        idToken = JsonBody(answer.body).text("id_token");
    } catch (const FetchError& error) {
        throw unreachable("Google", error.what());
    } catch (const HttpError& error) {
        // The 401 thrown above for a refused code lands in this handler as well and passes
        // unchanged. An HttpError with another status, such as one from reading id_token, concerns
        // Google's answer and not the client's request, so it becomes a 502.
        if (error.status() == 401)
            throw;
        throw HttpError(502, "Google answered with no identity",
                        std::string("Google's token answer: ") + error.what());
    }

    IdTokenClaims claims;
    // Separates a token that was judged and refused (401) from a check that could not be carried
    // out (502), where trying again may help.
    try {
        claims = co_await googleTokens_->verify(idToken);
    } catch (const IdTokenRejected&) {
        throw HttpError(401, "The identity token is not valid");
    } catch (const std::exception& error) {
        throw unreachable("Google", error.what());
    }
    // The address is what identifies the person to AuthService later on, so one that Google has
    // not confirmed must not get any further.
    if (claims.email.empty() || !claims.emailVerified)
        throw HttpError(403, "Google has not verified this account's e-mail address");
    // Normalized first, so that the form being checked is the form that is stored with the code.
    const std::string address = normalizeEmail(claims.email);
    if (!isPlausibleEmail(address))
        throw HttpError(403, "Google gave no usable e-mail address");
    co_return issueGoogleCode(flow.appChallenge, address, claims.name);
}

// Stores the identity under the hash of a new code and returns the code itself, which is not kept.
// The challenge is checked here too because callers can reach this method without going through
// googleAuthorizationUrl.
std::string SocialSignIn::issueGoogleCode(std::string_view appChallenge, std::string_view email,
                                          std::string_view name) {
    if (!isValidS256Challenge(appChallenge))
        throw HttpError(400, "app_challenge must be an S256 challenge: 43 base64url characters");
    std::string code = randomBase64Url();
    const GoogleCodeFlow flow{std::string(appChallenge), std::string(email), std::string(name)};
    accounts_.storeAuthFlow(sha256Hex(code), googleCodeFlow, json::encode(flow),
                            expiry(codeLifetime));
    return code;
}

AuthSession SocialSignIn::exchangeGoogleCode(std::string_view code, std::string_view verifier) {
    // Taken before the verifier is compared, so a wrong verifier uses up the code and leaves no
    // second guess.
    const auto stored = accounts_.takeAuthFlow(sha256Hex(code), googleCodeFlow);
    if (!stored)
        throw HttpError(400, "The sign-in code is not valid or has already been used");
    if (expired(stored->expiresAtEpoch))
        throw HttpError(400, "The sign-in code has expired. Sign in again.");
    const auto flow = json::decode<GoogleCodeFlow>(stored->data);
    if (!verifierMatches(verifier, flow.appChallenge))
        throw HttpError(400, "The code verifier does not match this sign-in");
    return auth_.signInVerifiedIdentity(flow.email, flow.name, "google");
}

// The challenge finds the record again and the nonce ties the token to it. Both go to the app in
// clear, while storage sees only their hashes.
AppleChallenge SocialSignIn::issueAppleChallenge() {
    AppleChallenge issued{randomBase64Url(), randomBase64Url()};
    accounts_.storeAuthFlow(sha256Hex(issued.challenge), appleChallengeFlow,
                            json::encode(AppleChallengeFlow{sha256Hex(issued.nonce)}),
                            expiry(challengeLifetime));
    return issued;
}

boost::asio::awaitable<AuthSession> SocialSignIn::signInWithApple(std::string challenge,
                                                                  std::string identityToken,
                                                                  std::string name,
                                                                  bool developmentTokens) {
    // A development token is a JSON object; anything else is taken for one of Apple's.
    const bool development = developmentTokens && identityToken.starts_with('{');
    // Optional because a development token is read locally and needs no slot. Claimed before the
    // challenge is taken, so a sign-in refused as busy can present the same challenge again.
    std::optional<Waiting> waiting;
    if (!development)
        waiting.emplace(waiting_);
    const auto stored = accounts_.takeAuthFlow(sha256Hex(challenge), appleChallengeFlow);
    if (!stored)
        throw HttpError(400, "The sign-in challenge is not valid or has already been used");
    if (expired(stored->expiresAtEpoch))
        throw HttpError(400, "The sign-in challenge has expired. Sign in again.");
    const auto flow = json::decode<AppleChallengeFlow>(stored->data);

    std::string email;
    std::string nonce;
    if (development) {
        // A malformed development token gets the same 401 as a rejected one from Apple.
        try {
            const JsonBody claims(identityToken);
            email = claims.text("email");
            nonce = claims.text("nonce");
        } catch (const HttpError&) {
            throw HttpError(401, "The identity token is not valid");
        }
    } else {
        // Without a client id there is no verifier, so a token that is not a development token
        // cannot be accepted.
        if (!appleTokens_)
            throw HttpError(401, "The identity token is not valid");
        IdTokenClaims claims;
        try {
            claims = co_await appleTokens_->verify(identityToken);
        } catch (const IdTokenRejected&) {
            throw HttpError(401, "The identity token is not valid");
        } catch (const std::exception& error) {
            throw unreachable("Apple", error.what());
        }
        if (claims.email.empty() || !claims.emailVerified)
            throw HttpError(403, "Apple has not verified this account's e-mail address");
        email = normalizeEmail(claims.email);
        nonce = claims.nonce.value_or("");
    }
    // The nonce binds the token to this challenge: a token captured from another sign-in
    // carries another nonce.
    if (!secretsEqual(nonce, flow.nonceHash))
        throw HttpError(401, "The identity token does not belong to this sign-in");
    // The name is the one passed in by the caller, not a claim from the token.
    co_return auth_.signInVerifiedIdentity(email, name, "apple");
}

// Whole seconds since the epoch: a challenge issued at 1000 gets 1600.
std::int64_t SocialSignIn::expiry(std::chrono::seconds lifetime) const {
    return epochSeconds(now_()) + lifetime.count();
}

// The expiry second itself is already too late: with 1600 stored, 1599 still passes and 1600 does
// not.
bool SocialSignIn::expired(std::int64_t expiresAtEpoch) const {
    return epochSeconds(now_()) >= expiresAtEpoch;
}

} // namespace rondevo::server
