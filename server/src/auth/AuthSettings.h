#pragma once

#include "auth/SmtpTransport.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace rondevo::server {

// What accounts and sessions are told.
struct AuthSettings {
    // The key of the hashes that stand for e-mail codes (see serverSecret).
    std::string serverSecret;
    // Where the development outbox keeps mail; only used while mail is accepted.
    std::filesystem::path outboxFile;
    // Every send fails: there is no mail transport, or a test asks for failed sends.
    bool refuseMail = true;
    std::chrono::seconds sessionLifetime = std::chrono::hours(24 * 30);
    // Mail goes through this relay, on a thread of its own, instead of the outbox file.
    std::optional<SmtpSettings> smtp;
};

// What social sign-in is told: the identity providers, each on when its client id is set, and
// the address their redirects come back to.
struct SocialSignInSettings {
    std::string baseUrl; // where clients reach this server; Google's callback is under it
    std::string googleClientId;
    std::string googleClientSecret;
    std::string googleAuthUrl;
    std::string googleTokenUrl;
    std::string googleJwksUrl;
    std::string appleClientId; // the app's bundle id, the audience of Apple's tokens
    std::string appleJwksUrl;
    // Trusted for provider connections besides the system store.
    std::optional<std::filesystem::path> providerCaFile;
    std::chrono::milliseconds providerTimeout = std::chrono::seconds(10);
    bool developmentIdentityProvider = false; // completes flows for clients on loopback
};

} // namespace rondevo::server
