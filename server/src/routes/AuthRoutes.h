#pragma once

namespace rondevo::server {

class AuthService;
class Router;
struct ServerContext;

// /api/auth/…: accounts, sessions, e-mail codes and social sign-in, plus the development
// outbox (loopback only) and, when enabled, the development identity provider.
void registerAuthRoutes(Router& router, ServerContext& context, AuthService& auth);

} // namespace rondevo::server
