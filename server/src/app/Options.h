#pragma once

#include "api/Endpoints.h"
#include "app/Configuration.h"
#include "auth/AuthSettings.h"
#include "http/HttpSettings.h"
#include "http/RequestLog.h"
#include "live/EventHub.h"
#include "routes/RouteSettings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rondevo::server {

// A command line the server cannot run with; what() says why, for a person.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything the server can be told on its command line; see `rondevo-server --help`.
struct Options {
    std::filesystem::path dataDirectory = "rondevo-data";
    // Where the data is kept: empty for the SQLite file rondevo.db in the data directory, or a
    // PostgreSQL URL ("postgresql://…") that any number of servers may share.
    std::string database;
    // The PostgreSQL password, from --database-password-file or RONDEVO_DATABASE_PASSWORD
    // (set by main()); empty: libpq's own PGPASSWORD or password file.
    std::string databasePassword;
    std::optional<std::filesystem::path> databasePasswordFile;
    std::string listenAddress = HttpSettings{}.listenAddress;
    std::uint16_t listenPort = HttpSettings{}.listenPort;
    std::string
        publicBaseUrl; // e.g. "https://127.0.0.1:8443"; empty: derived from the listen address
    std::chrono::seconds sessionLifetime = AuthSettings{}.sessionLifetime;
    // How long a new place poll stays open (unless its meeting starts sooner).
    std::chrono::seconds pollDuration = RouteSettings{}.pollDuration;

    // Demo city: seeded into an empty database when set. The demo account's password comes
    // from here only: the server has none built in.
    bool seedDemo = false;
    // Demo members sharing a position walk toward their confirmed meeting every few seconds.
    bool demoWalkers = false;
    std::optional<std::string> demoPassword;
    std::size_t demoPlaces = 2000; // --demo-places 100000 for benchmarks

    // Map tiles served at /tiles/{z}/{x}/{y}.png from this MBTiles file, when given.
    std::optional<std::filesystem::path> tilesFile;

    // Development conveniences, off unless asked for.
    bool developmentIdentityProvider = false; // completes social sign-in flows on loopback
    bool failMail = false; // the mail sink refuses every message (tests failed sends)
    // Mail goes to a file in the data directory, readable through /api/dev/outbox on loopback.
    // Without it there is no mail transport: every send fails.
    bool devOutbox = false;

    // Reverse proxies (addresses or ranges) whose Forwarded / X-Forwarded-For headers are
    // believed; none by default.
    std::vector<std::string> trustedProxies;

    // The operator's certificate and key outside tls/ (both or neither); SIGHUP reads them
    // again, from paths the configuration file may have changed.
    std::optional<std::filesystem::path> tlsCertificate;
    std::optional<std::filesystem::path> tlsKey;

    // The configuration file the options were read from as well (--config), read again on
    // SIGHUP.
    std::optional<std::filesystem::path> configFile;

    // Who may read /metrics: addresses and ranges, matched against the client address (the
    // one a trusted proxy names). Loopback only unless the operator says otherwise.
    std::vector<std::string> metricsAllow{"127.0.0.0/8", "::1"};

    // A plain-HTTP listener for a TLS-terminating proxy on the same host: a loopback
    // address and port, or a Unix socket. Neither unless asked for.
    std::optional<std::string> plainHttpAddress;
    std::uint16_t plainHttpPort = 0;
    std::optional<std::filesystem::path> plainHttpSocket;

    LogLevel logLevel = LogLevel::info;
    LogFormat logFormat = LogFormat::text;

    // Mail through an SMTP relay (smtp:// with STARTTLS, or smtps://), on when the URL is set.
    // The password comes from the environment (RONDEVO_SMTP_PASSWORD) or a file, never from
    // the command line.
    std::string smtpUrl;
    std::string smtpUser;
    std::optional<std::filesystem::path> smtpPasswordFile;
    std::string smtpPassword; // from the environment, set by main()
    std::string mailFrom;
    std::optional<std::filesystem::path> smtpCaFile;

    // Real identity providers, each on when its client id is set. The Google client secret
    // comes from the environment only (RONDEVO_GOOGLE_CLIENT_SECRET). The endpoints are the
    // providers' own; they are settings so that a test can stand in for a provider.
    std::string googleClientId;
    std::string googleClientSecret;
    std::optional<std::filesystem::path> googleClientSecretFile;
    std::string googleAuthUrl = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string googleTokenUrl = "https://oauth2.googleapis.com/token";
    std::string googleJwksUrl = "https://www.googleapis.com/oauth2/v3/certs";
    std::string appleClientId; // the app's bundle id, the audience of Apple's tokens
    std::string appleJwksUrl = "https://appleid.apple.com/auth/keys";
    // Trusted for provider connections besides the system store.
    std::optional<std::filesystem::path> providerCaFile;
    std::chrono::milliseconds providerTimeout = RouteSettings{}.providerTimeout;
    // Address search and reverse geocoding are passed on to this Nominatim when set (its
    // connections trust providerCaFile too); otherwise the server answers them itself.
    std::string geocoderUrl;

    // Limits.
    std::size_t maxHeaderBytes = HttpSettings{}.maxHeaderBytes;
    std::size_t maxJsonBodyBytes = api::defaultJsonBodyBytes;
    std::size_t maxAvatarBytes = api::defaultPictureBodyBytes;
    std::chrono::milliseconds idleTimeout = HttpSettings{}.idleTimeout;
    // On SIGTERM, how long requests in flight may take to finish before they are cut.
    std::chrono::milliseconds stopGrace = std::chrono::seconds(10);
    // A request's header must arrive within this from its first byte; its body within this
    // plus its length at minBodyBytesPerSecond from the header's end; a reply must be taken
    // within it.
    std::chrono::milliseconds requestTimeout = HttpSettings{}.requestTimeout;
    std::size_t minBodyBytesPerSecond = HttpSettings{}.minBodyBytesPerSecond;
    std::size_t maxConnections = HttpSettings{}.maxConnections;
    // Per client network: an IPv4 address, or an IPv6 /64.
    std::size_t maxConnectionsPerAddress = HttpSettings{}.maxConnectionsPerAddress;
    // Percentage of maxConnections that connections without a completed request may hold
    // before the oldest of them gives way to a newcomer (see ConnectionRegistry).
    std::size_t newConnectionShare = HttpSettings{}.newConnectionShare;
    // A request still being read after this long may give way to a newcomer when every slot
    // is taken.
    std::chrono::milliseconds slowRequestAfter = HttpSettings{}.slowRequestAfter;
    // Request bodies of 256 KiB or more read at once (a quarter of them per client network);
    // beyond: 503 with Retry-After.
    std::size_t maxLargeBodies = HttpSettings{}.maxLargeBodies;
    std::chrono::milliseconds handshakeTimeout = HttpSettings{}.handshakeTimeout;
    unsigned threads = HttpSettings{}.threads; // 0: one per core

    // The push channel (GET /api/events): streams per user, per client network and in all,
    // the heartbeat's period, and how long a write may wait for its reader.
    std::size_t eventsPerUser = EventLimits{}.perUser;
    std::size_t eventsPerAddress = EventLimits{}.perAddress;
    std::size_t maxEventStreams = EventLimits{}.total;
    std::chrono::milliseconds eventsHeartbeat = EventLimits{}.heartbeat;
    std::chrono::milliseconds eventsWriteTimeout = EventLimits{}.writeTimeout;

    // The base URL clients reach this server at (public base URL, or https://address:port).
    std::string baseUrl() const;

    // Reads the arguments after the program name. The demo password may come from the
    // environment instead (RONDEVO_DEMO_PASSWORD): a command line is visible to every user of
    // the machine; for the same reason the Google client secret comes only from there
    // (RONDEVO_GOOGLE_CLIENT_SECRET). Returns none when --help was asked for; throws
    // OptionError.
    static std::optional<Options>
    fromCommandLine(const std::vector<std::string>& arguments,
                    std::optional<std::string> demoPasswordFromEnvironment,
                    std::optional<std::string> googleClientSecretFromEnvironment = std::nullopt);
    // The text `--help` prints.
    static std::string help();
    // Every option by its long name, for the configuration file and the environment; --config
    // itself is not among them.
    static std::vector<OptionName> names();
};

} // namespace rondevo::server
