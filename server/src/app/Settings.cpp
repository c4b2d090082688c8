#include "app/Settings.h"

namespace rondevo::server {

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
        .threads = options.threads,
    };
}

AuthSettings authSettings(const Options& options, const std::string& secret) {
    return {
        .serverSecret = secret,
        .outboxFile = options.dataDirectory / "outbox.jsonl",
        .refuseMail = options.failMail || !options.devOutbox,
        .sessionLifetime = options.sessionLifetime,
    };
}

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
