#pragma once

#include "app/Clock.h"
#include "app/Options.h"
#include "storage/Storage.h"

namespace rondevo::server {

class Authenticator;
class MeetingSettler;
class OutboundCalls;

// What every route registration receives: the settings, the state and the clock.
struct ServerContext {
    const Options& options;
    Storage storage;
    Authenticator& authenticator;
    Clock now;
    MeetingSettler& meetings; // brings meetings up to date with the clock (see the class)
    OutboundCalls& outbound;  // where calls to other services run, off the request workers
};

} // namespace rondevo::server
