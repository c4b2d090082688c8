#pragma once

namespace rondevo::server {

struct ServerContext;

// Fills an empty database with the demo city and the demo account (see server/README.md).
// Does nothing when the database already holds places. Deterministic for the same options.
void seedDemoCity(ServerContext& context);

} // namespace rondevo::server
