#include "app/ServerApplication.h"

#include "app/DataDirectory.h"
#include "app/Settings.h"
#include "routes/AuthRoutes.h"
#include "routes/EventRoutes.h"
#include "routes/RondevoRoutes.h"
#include "seed/DemoGazetteer.h"
#include "seed/DemoSeed.h"
#include "tiles/TileRoutes.h"
#include "tls/ServerTlsContext.h"

#include <filesystem>
#include <unistd.h>

namespace rondevo::server {

namespace {

// The data directory is created, private to the server's user, before anything is read from
// or written into it.
const Options& withDataDirectory(const Options& options) {
    preparePrivateDataDirectory(options.dataDirectory);
    return options;
}

TlsFiles tlsMaterial(const std::optional<std::filesystem::path>& certificate,
                     const std::optional<std::filesystem::path>& key,
                     const std::filesystem::path& dataDirectory) {
    if (certificate && key)
        return TlsFiles::operatorsAt(*certificate, *key);
    return TlsFiles::ensureIn(dataDirectory);
}

} // namespace

ServerApplication::ServerApplication(Options options, Clock now, LogSink log)
    : options_(std::move(options))
    , log_(std::move(log))
    , tls_(tlsMaterial(options_.tlsCertificate, options_.tlsKey,
                       withDataDirectory(options_).dataDirectory))
    , database_(openDatabase(options_.database, sqliteDatabaseFile(options_.dataDirectory)))
    , accounts_(*database_)
    , rondevo_(*database_)
    , secret_(serverSecret(options_.dataDirectory))
    , authSettings_(authSettings(options_, secret_))
    , routeSettings_(routeSettings(options_, secret_))
    , auth_(accounts_, *database_, authSettings_, now, log_)
    , outbound_(now)
    , context_{routeSettings_, Storage{accounts_, rondevo_, *database_},
               auth_,          now,
               meetings_,      outbound_,
               demoGazetteer()}
    , idempotency_(*database_)
    , idempotencyGuard_(
          idempotency_, [this](const Request& request) { return auth_.sessionOwner(request); }, now)
    , events_(
          database_->changes(),
          [this](const Change& change) { return audienceOf(rondevo_, change); },
          eventLimits(options_), [this](std::string_view cause) { log_(std::string(cause)); })
    , http_(httpSettings(options_), router_, serverTlsContext(tls_), log_) {
    if (options_.seedDemo)
        seedDemoCity(context_.storage, now, demoSettings(options_));
    // For load balancers and start-up scripts: answers as soon as the server serves.
    router_.add(api::Route::health,
                [](const Request&, const RouteParams&) { return Response::ok(); });
    // Liveness above, readiness here: a server whose database is gone stays alive (it answers
    // again once the database does) but should be given no requests meanwhile.
    router_.add(api::Route::ready, [this](const Request&, const RouteParams&) {
        return ready() ? Response::ok() : Response::error(503, "Database unreachable");
    });
    // Outside the allowed addresses the route is not there at all.
    router_.add(api::Route::metrics, [this](const Request& request, const RouteParams&) {
        const auto client = parseAddress(request.remoteAddress);
        {
            const std::lock_guard lock(metricsReadersMutex_);
            if (!client || !metricsReaders_.contains(*client))
                return Response::error(404, "Not found");
        }
        Response response;
        response.contentType = "text/plain; version=0.0.4; charset=utf-8";
        response.body = http_.metrics().render();
        return response;
    });
    allowMetrics(AddressRanges(options_.metricsAllow, "--metrics-allow"));
    http_.metrics().countFrom(Metrics::Counter::databaseErrors, DatabaseError::raisedSoFar);
    http_.metrics().countFrom(Metrics::Counter::idempotentReplays,
                              [this] { return idempotencyGuard_.replays(); });
    router_.setBodyLimits({.json = options_.maxJsonBodyBytes, .picture = options_.maxAvatarBytes});
    router_.setGuard([this](const Request& request, const std::function<Response()>& apply) {
        return idempotencyGuard_.handle(request, apply);
    });
    registerAuthRoutes(router_, context_, auth_);
    registerRondevoRoutes(router_, context_);
    registerEventRoutes(router_, context_, events_);
    if (options_.tilesFile) {
        tiles_ = std::make_unique<MbTiles>(*options_.tilesFile);
        registerTileRoutes(router_, *tiles_);
    }
    http_.bind();
    // With port 0 the system chose one: clients and absolute URLs need the real one.
    options_.listenPort = http_.port();
    routeSettings_.baseUrl = routeSettings_.social.baseUrl = options_.baseUrl();
    http_.start();
    if (options_.demoWalkers)
        walkers_ = std::make_unique<DemoWalkers>(rondevo_, now, log_);
}

bool ServerApplication::ready() {
    // SQLite keeps the file open: one taken away or made unreadable would still answer.
    if (!isPostgresUrl(options_.database) &&
        ::access(sqliteDatabaseFile(options_.dataDirectory).c_str(), R_OK | W_OK) != 0)
        return false;
    try {
        database_->lock().exec("SELECT 1");
        return true;
    } catch (const std::exception&) {
        // A connection that cannot be made fails before it is a DatabaseError.
        return false;
    }
}

void ServerApplication::allowMetrics(AddressRanges readers) {
    const std::lock_guard lock(metricsReadersMutex_);
    metricsReaders_ = std::move(readers);
}

void ServerApplication::reloadTls(std::optional<std::filesystem::path> certificate,
                                  std::optional<std::filesystem::path> key) {
    TlsFiles files = tlsMaterial(certificate, key, options_.dataDirectory);
    http_.replaceTls(serverTlsContext(files));
    tls_ = std::move(files);
    options_.tlsCertificate = std::move(certificate);
    options_.tlsKey = std::move(key);
}

} // namespace rondevo::server
