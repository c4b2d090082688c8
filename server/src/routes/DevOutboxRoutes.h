#pragma once

namespace rondevo::server {

class MailOutbox;
class Router;

// GET /api/dev/outbox[?email=…]: the messages of the development mail sink, for clients on
// loopback only; everyone else gets 404 as for any unknown path.
void registerDevOutboxRoutes(Router& router, MailOutbox& outbox);

} // namespace rondevo::server
