#pragma once

namespace rondevo::server {

class AuthService;
class Router;
struct ServerContext;

// Google sign-in (the browser route and the PKCE exchange) and Sign in with Apple (the
// challenge and the native exchange).
void registerSocialSignInRoutes(Router& router, ServerContext& context, AuthService& auth);

} // namespace rondevo::server
