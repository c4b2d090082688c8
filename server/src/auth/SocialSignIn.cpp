#include "auth/SocialSignIn.h"

#include "app/Options.h"
#include "app/Random.h"
#include "auth/AuthService.h"
#include "auth/Pkce.h"
#include "auth/SecretCompare.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "json/Codec.h"
#include "storage/AccountStorage.h"

namespace rondevo::server {

namespace {

constexpr std::string_view googleCodeFlow = "google-code";
constexpr std::string_view appleChallengeFlow = "apple-challenge";

struct GoogleCodeFlow {
    std::string appChallenge;
    std::string email;
    std::string name;
};

struct AppleChallengeFlow {
    std::string nonceHash;
};

} // namespace

} // namespace rondevo::server

namespace rondevo::json {

template <>
struct Fields<server::GoogleCodeFlow> {
    using F = server::GoogleCodeFlow;
    static constexpr std::tuple list{field("appChallenge", &F::appChallenge),
                                     field("email", &F::email), field("name", &F::name)};
};

template <>
struct Fields<server::AppleChallengeFlow> {
    static constexpr std::tuple list{field("nonceHash", &server::AppleChallengeFlow::nonceHash)};
};

} // namespace rondevo::json

namespace rondevo::server {

SocialSignIn::SocialSignIn(AccountStorage& accounts, AuthService& auth, const Options& options,
                           Clock now)
    : accounts_(accounts)
    , auth_(auth)
    , options_(options)
    , now_(std::move(now)) {}

void SocialSignIn::requireProvider(const Request& request, std::string_view provider) const {
    if (!options_.developmentIdentityProvider || !request.fromLoopback)
        throw HttpError(503, std::string(provider) + " sign-in is not configured");
}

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

AppleChallenge SocialSignIn::issueAppleChallenge() {
    AppleChallenge issued{randomBase64Url(), randomBase64Url()};
    accounts_.storeAuthFlow(sha256Hex(issued.challenge), appleChallengeFlow,
                            json::encode(AppleChallengeFlow{sha256Hex(issued.nonce)}),
                            expiry(challengeLifetime));
    return issued;
}

AuthSession SocialSignIn::signInWithApple(std::string_view challenge,
                                          std::string_view identityToken, std::string_view name) {
    const auto stored = accounts_.takeAuthFlow(sha256Hex(challenge), appleChallengeFlow);
    if (!stored)
        throw HttpError(400, "The sign-in challenge is not valid or has already been used");
    if (expired(stored->expiresAtEpoch))
        throw HttpError(400, "The sign-in challenge has expired. Sign in again.");
    const auto flow = json::decode<AppleChallengeFlow>(stored->data);

    std::string email;
    std::string nonce;
    try {
        const JsonBody claims(identityToken);
        email = claims.text("email");
        nonce = claims.text("nonce");
    } catch (const HttpError&) {
        throw HttpError(401, "The identity token is not valid");
    }
    // The nonce binds the token to this challenge: a token captured from another sign-in
    // carries another nonce.
    if (!secretsEqual(nonce, flow.nonceHash))
        throw HttpError(401, "The identity token does not belong to this sign-in");
    return auth_.signInVerifiedIdentity(email, name, "apple");
}

std::int64_t SocialSignIn::expiry(std::chrono::seconds lifetime) const {
    return epochSeconds(now_()) + lifetime.count();
}

bool SocialSignIn::expired(std::int64_t expiresAtEpoch) const {
    return epochSeconds(now_()) >= expiresAtEpoch;
}

} // namespace rondevo::server
