#pragma once

#include "app/Options.h"
#include "auth/AuthService.h"
#include "auth/HttpsFetch.h"
#include "base/Clock.h"
#include "domain/MeetingLifecycle.h"
#include "http/AddressRanges.h"
#include "http/HttpServer.h"
#include "http/RequestLog.h"
#include "http/Router.h"
#include "idempotency/IdempotencyGuard.h"
#include "idempotency/IdempotencyStore.h"
#include "live/EventHub.h"
#include "routes/ServerContext.h"
#include "seed/DemoWalkers.h"
#include "storage/Database.h"
#include "storage/SqlAccountStorage.h"
#include "storage/SqlRondevoStorage.h"
#include "tiles/MbTiles.h"
#include "tls/TlsFiles.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace rondevo::server {

// The whole server, wired once for the executable and the tests alike: the data directory,
// TLS material, database, accounts, routes, the demo seed when asked for, and the listener.
class ServerApplication {
public:
    // Prepares everything and starts listening. Throws when the data directory, the database,
    // the TLS material or the listening address cannot be set up.
    ServerApplication(Options options, Clock now, LogSink log);
    ~ServerApplication() { stop(); }
    ServerApplication(const ServerApplication&) = delete;
    ServerApplication& operator=(const ServerApplication&) = delete;

    std::uint16_t port() const { return http_.port(); }
    // The plain-HTTP listener's port (--plain-http), 0 without one.
    std::uint16_t plainPort() const { return http_.plainPort(); }
    const ConnectionRegistry& connections() const { return http_.connections(); }
    const TlsFiles& tlsFiles() const { return tls_; }
    // With the port the system chose when the options asked for port 0.
    const Options& options() const { return options_; }
    ServerContext& context() { return context_; }
    AuthService& auth() { return auth_; }
    Database& database() { return *database_; }
    const Router& router() const { return router_; }
    EventHub& events() { return events_; }

    // Stops accepting, ends every connection and joins the worker threads.
    void stop() {
        walkers_.reset();
        events_.endAll();
        http_.stop();
        // After the connections: the requests still waiting on a call end with it.
        outbound_.stop();
    }

    // Stops as stop() does, after letting the requests in flight finish, for up to `grace`.
    // True when none had to be cut.
    bool drain(std::chrono::milliseconds grace) {
        walkers_.reset();
        events_.endAll(grace);
        const bool finished = http_.drain(grace);
        outbound_.stop();
        return finished;
    }

    // Reads tls/ again (an operator's new certificate, or the server's own, renewed when due)
    // and serves new connections with it; open connections keep theirs. Throws, and keeps
    // serving the current one, when the new material cannot be used.
    void reloadTls() { reloadTls(options_.tlsCertificate, options_.tlsKey); }
    // The same from these paths of the operator's certificate and key (none: tls/), which
    // stay the server's when they serve.
    void reloadTls(std::optional<std::filesystem::path> certificate,
                   std::optional<std::filesystem::path> key);

    // Whether the database answers now: what /api/ready tells a load balancer.
    bool ready();
    // Who may read /metrics from now on (a reload's new --metrics-allow).
    void allowMetrics(AddressRanges readers);

    // The clock handed in jumped (a test moved it): what waits on it looks again.
    void clockMoved() { outbound_.clockMoved(); }

private:
    Options options_;
    LogSink log_;
    TlsFiles tls_;
    std::unique_ptr<Database> database_;
    SqlAccountStorage accounts_;
    SqlRondevoStorage rondevo_;
    const std::string secret_;
    const AuthSettings authSettings_;
    RouteSettings routeSettings_; // its base URL is known once the listener is bound
    AuthService auth_;
    MeetingSettler meetings_;
    OutboundCalls outbound_;
    ServerContext context_;
    std::unique_ptr<MbTiles> tiles_;
    IdempotencyStore idempotency_;
    IdempotencyGuard idempotencyGuard_;
    EventHub events_; // outlives the connections, which hold its streams
    Router router_;
    mutable std::mutex metricsReadersMutex_;
    AddressRanges metricsReaders_;
    HttpServer http_;
    std::unique_ptr<DemoWalkers> walkers_;
};

} // namespace rondevo::server
