#pragma once

#include "app/Clock.h"
#include "app/Options.h"
#include "storage/Storage.h"

namespace rondevo::server {

class Authenticator;

// What every route registration receives: the settings, the state and the clock.
struct ServerContext {
    const Options& options;
    Storage storage;
    Authenticator& authenticator;
    Clock now;
};

} // namespace rondevo::server
