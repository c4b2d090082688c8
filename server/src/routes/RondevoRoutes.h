#pragma once

namespace rondevo::server {

class Router;
struct ServerContext;

// /api/rondevo/…: snapshots, meetings, polls, squads, messages, profiles, notifications,
// and the public avatar pictures.
void registerRondevoRoutes(Router& router, ServerContext& context);

} // namespace rondevo::server
