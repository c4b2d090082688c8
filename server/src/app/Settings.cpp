/*
 * Copies the parsed command line into the settings struct of each component, so that a component
 * sees its own share and not the whole of Options. Most fields pass through unchanged; the data
 * directory's paths, the refusal of mail and the SMTP password are worked out here. The server
 * secret is no option: the caller passes it to the two functions that need it.
 */
#include "app/Settings.h"

#include <fstream>
#include <stdexcept>

namespace rondevo::server {

// An absent plain HTTP address or socket becomes an empty string. The events write timeout also
// goes to eventLimits, so one option sets both.
HttpSettings httpSettings(const Options& options) {
    return {
        .listenAddress = options.listenAddress,
        .listenPort = options.listenPort,
        .maxHeaderBytes = options.maxHeaderBytes,
        .idleTimeout = options.idleTimeout,
        .requestTimeout = options.requestTimeout,
        .minBodyBytesPerSecond = options.minBodyBytesPerSecond,
        .maxConnections = options.maxConnections,
        .maxConnectionsPerAddress = options.maxConnectionsPerAddress,
        .newConnectionShare = options.newConnectionShare,
        .slowRequestAfter = options.slowRequestAfter,
        .maxLargeBodies = options.maxLargeBodies,
        .handshakeTimeout = options.handshakeTimeout,
        .eventWriteTimeout = options.eventsWriteTimeout,
        .threads = options.threads,
        .trustedProxies = TrustedProxies(options.trustedProxies),
        .plainAddress = options.plainHttpAddress.value_or(""),
        .plainPort = options.plainHttpPort,
        .plainSocket = options.plainHttpSocket.value_or(""),
    };
}

EventLimits eventLimits(const Options& options) {
    EventLimits limits;
    limits.perUser = options.eventsPerUser;
    limits.perAddress = options.eventsPerAddress;
    limits.total = options.maxEventStreams;
    limits.heartbeat = options.eventsHeartbeat;
    limits.writeTimeout = options.eventsWriteTimeout;
    return limits;
}

namespace {

// None without a relay URL, and AuthService then starts no mail sender.
std::optional<SmtpSettings> smtpSettings(const Options& options) {
    if (options.smtpUrl.empty())
        return std::nullopt;
    // A password file wins over the password option. Only its first line counts, without the
    // newline: "abc\nxyz" gives "abc".
    std::string password = options.smtpPassword;
    if (options.smtpPasswordFile) {
        std::ifstream file(*options.smtpPasswordFile);
        // getline also fails on an empty file, so that one throws like a missing file instead of
        // giving an empty password.
        if (!file || !std::getline(file, password))
            throw std::runtime_error("cannot read the SMTP password from " +
                                     options.smtpPasswordFile->string());
    }
    return SmtpSettings{.url = options.smtpUrl,
                        .user = options.smtpUser,
                        .password = password,
                        .from = options.mailFrom,
                        .caFile = options.smtpCaFile};
}

} // namespace

// AuthService keeps a reference to its settings, so the caller must store this result for as long
// as the service lives.
AuthSettings authSettings(const Options& options, const std::string& secret) {
    // Mail needs a way out: with neither development outbox nor relay every send is refused,
    // either one is enough to accept it, and failMail refuses even then.
    const bool relay = !options.smtpUrl.empty();
    return {
        .serverSecret = secret,
        .outboxFile = options.dataDirectory / "outbox.jsonl",
        .refuseMail = options.failMail || (!options.devOutbox && !relay),
        .sessionLifetime = options.sessionLifetime,
        .smtp = smtpSettings(options),
    };
}

// The base URL, provider CA file and provider timeout are set twice, for the routes and for social
// sign-in; a change to one belongs in both.
RouteSettings routeSettings(const Options& options, const std::string& secret) {
    return {
        .baseUrl = options.baseUrl(),
        .serverSecret = secret,
        .avatarFolder = options.dataDirectory / "avatars",
        .maxAvatarBytes = options.maxAvatarBytes,
        .pollDuration = options.pollDuration,
        .devOutbox = options.devOutbox,
        .geocoderUrl = options.geocoderUrl,
        .providerCaFile = options.providerCaFile,
        .providerTimeout = options.providerTimeout,
        .social =
            {
                .baseUrl = options.baseUrl(),
                .googleClientId = options.googleClientId,
                .googleClientSecret = options.googleClientSecret,
                .googleAuthUrl = options.googleAuthUrl,
                .googleTokenUrl = options.googleTokenUrl,
                .googleJwksUrl = options.googleJwksUrl,
                .appleClientId = options.appleClientId,
                .appleJwksUrl = options.appleJwksUrl,
                .providerCaFile = options.providerCaFile,
                .providerTimeout = options.providerTimeout,
                .developmentIdentityProvider = options.developmentIdentityProvider,
            },
    };
}

DemoSettings demoSettings(const Options& options) {
    return {.password = options.demoPassword, .places = options.demoPlaces};
}

} // namespace rondevo::server
