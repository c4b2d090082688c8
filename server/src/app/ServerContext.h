#pragma once

#include "app/Clock.h"
#include "app/Options.h"

namespace rondevo::server {

class Authenticator;
class Storage;

// What every route registration receives: the settings, the state and the clock.
struct ServerContext {
    const Options& options;
    Storage& storage;
    Authenticator& authenticator;
    Clock now;
};

} // namespace rondevo::server
