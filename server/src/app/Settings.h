#pragma once

#include "app/Options.h"
#include "auth/AuthSettings.h"
#include "http/HttpSettings.h"
#include "live/EventHub.h"
#include "routes/ServerContext.h"
#include "seed/DemoSeed.h"

#include <string>

namespace rondevo::server {

// Each component's share of the command line. `secret` is the server's (serverSecret).
HttpSettings httpSettings(const Options& options);
AuthSettings authSettings(const Options& options, const std::string& secret);
RouteSettings routeSettings(const Options& options, const std::string& secret);
DemoSettings demoSettings(const Options& options);
EventLimits eventLimits(const Options& options);

} // namespace rondevo::server
