#include "app/ServerApplication.h"

#include "app/DataDirectory.h"
#include "routes/AuthRoutes.h"
#include "routes/RondevoRoutes.h"
#include "seed/DemoSeed.h"
#include "tiles/TileRoutes.h"
#include "tls/ServerTlsContext.h"

#include <filesystem>

namespace rondevo::server {

namespace {

// The data directory is created, private to the server's user, before anything is read from
// or written into it.
const Options& withDataDirectory(const Options& options) {
    preparePrivateDataDirectory(options.dataDirectory);
    return options;
}

} // namespace

ServerApplication::ServerApplication(Options options, Clock now, LogSink log)
    : options_(std::move(options))
    , tls_(TlsFiles::ensureIn(withDataDirectory(options_).dataDirectory))
    , database_(openDatabase(options_.database, sqliteDatabaseFile(options_.dataDirectory)))
    , accounts_(*database_)
    , rondevo_(*database_)
    , auth_(accounts_, *database_, options_, now)
    , outbound_(now)
    , context_{options_, Storage{accounts_, rondevo_, *database_}, auth_, now, meetings_, outbound_}
    , idempotency_(*database_)
    , idempotencyGuard_(
          idempotency_, [this](const Request& request) { return auth_.sessionOwner(request); }, now)
    , http_(options_, router_, serverTlsContext(tls_), std::move(log)) {
    if (options_.seedDemo)
        seedDemoCity(context_);
    // For load balancers and start-up scripts: answers as soon as the server serves.
    router_.add("GET", "/api/health",
                [](const Request&, const RouteParams&) { return Response::ok(); });
    router_.setGuard([this](const Request& request, const std::function<Response()>& apply) {
        return idempotencyGuard_.handle(request, apply);
    });
    registerAuthRoutes(router_, context_, auth_);
    registerRondevoRoutes(router_, context_);
    if (options_.tilesFile) {
        tiles_ = std::make_unique<MbTiles>(*options_.tilesFile);
        registerTileRoutes(router_, *tiles_);
    }
    http_.bind();
    // With port 0 the system chose one: clients and absolute URLs need the real one.
    options_.listenPort = http_.port();
    http_.start();
    if (options_.demoWalkers)
        walkers_ = std::make_unique<DemoWalkers>(context_);
}

void ServerApplication::reloadTls() {
    TlsFiles files = TlsFiles::ensureIn(options_.dataDirectory);
    http_.replaceTls(serverTlsContext(files));
    tls_ = std::move(files);
}

} // namespace rondevo::server
