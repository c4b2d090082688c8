/*
 * Binds account routes to the AuthService methods that do the work. A typical handler parses the
 * JSON body, passes its fields on with the client's address, and answers with a session or a plain
 * OK. Nothing is caught here, so an exception from the body or the service leaves the handler. The
 * handlers hold the service by reference, so it must outlive the router.
 */
#include "routes/AuthRoutes.h"

#include "auth/AuthService.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "records/Replies.h"
#include "routes/AuthSocialRoutes.h"
#include "routes/DevOutboxRoutes.h"
#include "routes/ServerContext.h"

namespace rondevo::server {

namespace {

Response sessionReply(const AuthSession& session) {
    return Response::json(200, session.toJson());
}

Response okReply() {
    return Response::json(200, OKResponse{true}.toJson());
}

} // namespace

void registerAuthRoutes(Router& router, ServerContext& context, AuthService& auth) {
    router.add(api::Route::signUp, [&auth](const Request& request, const RouteParams&) {
        const JsonBody body(request.body);
        auth.signUp(body.text("fullName"), body.text("email"), body.text("password"),
                    request.remoteAddress, request.failureLog);
        return okReply();
    });

    router.add(api::Route::verifyEmail, [&auth](const Request& request, const RouteParams&) {
        const JsonBody body(request.body);
        // Replies with a session, so a verified user needs no separate logIn.
        return sessionReply(
            auth.verifyEmail(body.text("email"), body.text("token"), request.remoteAddress));
    });

    router.add(api::Route::resendCode, [&auth](const Request& request, const RouteParams&) {
        const JsonBody body(request.body);
        auth.resendVerification(body.text("email"), request.remoteAddress, request.failureLog);
        return okReply();
    });

    router.add(api::Route::logIn, [&auth](const Request& request, const RouteParams&) {
        const JsonBody body(request.body);
        return sessionReply(
            auth.logIn(body.text("email"), body.text("password"), request.remoteAddress));
    });

    router.add(api::Route::logOut, [&auth](const Request& request, const RouteParams&) {
        // Takes the whole request, as no JSON field names the session to end.
        auth.logOut(request);
        return okReply();
    });

    router.add(api::Route::forgotPassword, [&auth](const Request& request, const RouteParams&) {
        const JsonBody body(request.body);
        // Nothing the call returns reaches the client: unless it throws, the reply is the same for
        // every address.
        auth.forgotPassword(body.text("email"), request.remoteAddress, request.failureLog);
        return okReply();
    });

    router.add(api::Route::resetPassword, [&auth](const Request& request, const RouteParams&) {
        const JsonBody body(request.body);
        // Unlike verifyEmail, this gives no session in its reply.
        auth.resetPassword(body.text("email"), body.text("token"), body.text("password"),
                           request.remoteAddress);
        return okReply();
    });

    router.add(api::Route::currentSession, [&auth](const Request& request, const RouteParams&) {
        // Already a JSON object, so it is inserted without quotes: {"a":1} goes out as
        // {"user":{"a":1}}.
        const std::string user = auth.currentUser(request).toJson();
        return Response::json(200, "{\"user\":" + user + "}");
    });

    registerSocialSignInRoutes(router, context, auth);
    // Without the setting these routes are not added at all, rather than refused on each request.
    if (context.settings.devOutbox)
        registerDevOutboxRoutes(router, auth.outbox());
}

} // namespace rondevo::server
