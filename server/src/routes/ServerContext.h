#pragma once

#include "base/Clock.h"
#include "routes/RouteSettings.h"
#include "storage/Storage.h"

namespace rondevo::server {

class Authenticator;
class MeetingSettler;
class OutboundCalls;
struct Gazetteer;

// What every route registration receives: the settings, the state and the clock.
struct ServerContext {
    const RouteSettings& settings;
    Storage storage;
    Authenticator& authenticator;
    Clock now;
    MeetingSettler& meetings; // brings meetings up to date with the clock (see the class)
    OutboundCalls& outbound;  // where calls to other services run, off the request workers
    // The divisions the server's own geocoder names besides the place catalogue.
    const Gazetteer& gazetteer;
};

} // namespace rondevo::server
