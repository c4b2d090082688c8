#pragma once

#include "live/Change.h"

#include <string>
#include <vector>

namespace rondevo::server {

class EventHub;
class RondevoStorage;
class Router;
struct ServerContext;

// Who may hear of a squad, meeting or position change: the squad's members; the meeting's
// organiser and every member row (strangers who see a public meeting are not told: they poll).
std::vector<std::string> audienceOf(RondevoStorage& storage, const Change& change);

// GET /api/events: the push channel, a Server-Sent Events stream of `hub` for the caller.
void registerEventRoutes(Router& router, ServerContext& context, EventHub& hub);

} // namespace rondevo::server
