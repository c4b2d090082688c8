#include "routes/AuthSocialRoutes.h"

#include "app/ServerContext.h"
#include "auth/AuthService.h"
#include "auth/EmailAddress.h"
#include "auth/Pkce.h"
#include "auth/SocialSignIn.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "json/JsonWriter.h"
#include "storage/Storage.h"

#include <memory>

namespace rondevo::server {

namespace {

// Where the app's browser sheet waits: the code travels in the fragment, which browsers
// never send on to a server.
constexpr std::string_view appCallback = "com.tessiva.rondevo://auth/callback#code=";

// The development identity provider's sign-in page: it asks which e-mail address to sign in
// as and sends the browser back here with it. The challenge was checked to be base64url, so
// it needs no escaping.
Response developmentSignInPage(std::string_view appChallenge) {
    Response page;
    page.contentType = "text/html; charset=utf-8";
    page.body = R"(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Development sign-in</title></head>
<body style="font-family: sans-serif; max-width: 24rem; margin: 2rem auto">
<h1>Development sign-in</h1>
<p>This server signs you in as any e-mail address you type. It is for development only.</p>
<form method="get" action="/api/auth/google">
<input type="hidden" name="platform" value="ios">
<input type="hidden" name="app_challenge" value=")" +
                std::string(appChallenge) + R"(">
<p><label>E-mail <input type="email" name="email" required></label></p>
<p><label>Name <input type="text" name="name"></label></p>
<p><button type="submit">Sign in</button></p>
</form></body></html>
)";
    return page;
}

Response redirectTo(std::string location) {
    Response redirect;
    redirect.status = 302;
    redirect.contentType = "text/plain; charset=utf-8";
    redirect.headers.emplace_back("Location", std::move(location));
    redirect.headers.emplace_back("Cache-Control", "no-store");
    return redirect;
}

Response redirectToApp(const std::string& code) {
    return redirectTo(std::string(appCallback) + code);
}

} // namespace

void registerSocialSignInRoutes(Router& router, ServerContext& context, AuthService& auth) {
    auto social = std::make_shared<SocialSignIn>(context.storage.accounts, auth, context.options,
                                                 context.now);

    router.add("GET", "/api/auth/google", [social](const Request& request, const RouteParams&) {
        social->requireProvider(request, "Google");
        const auto appChallenge = request.queryValue("app_challenge");
        if (!appChallenge || !isValidS256Challenge(*appChallenge))
            throw HttpError(400,
                            "app_challenge must be an S256 challenge: 43 base64url characters");
        if (social->googleConfigured())
            return redirectTo(social->googleAuthorizationUrl(*appChallenge));
        const auto email = request.queryValue("email");
        if (!email)
            return developmentSignInPage(*appChallenge);
        const std::string address = normalizeEmail(*email);
        if (!isPlausibleEmail(address))
            throw HttpError(400, "Enter a valid email address");
        const std::string name(request.queryValue("name").value_or(""));
        return redirectToApp(social->issueGoogleCode(*appChallenge, address, name));
    });

    // Google sends the browser back here with the state and a code, or with an error when the
    // person declined.
    router.add("GET", "/api/auth/google/callback",
               [social](const Request& request, const RouteParams&) {
                   social->requireProvider(request, "Google");
                   if (!social->googleConfigured())
                       throw HttpError(404, "Not found");
                   const std::string state(request.queryValue("state").value_or(""));
                   const std::string code(request.queryValue("code").value_or(""));
                   return redirectToApp(social->completeGoogleSignIn(state, code));
               });

    router.add(
        "POST", "/api/auth/google/exchange", [social](const Request& request, const RouteParams&) {
            social->requireProvider(request, "Google");
            const JsonBody body(request.body);
            return Response::json(
                200, social->exchangeGoogleCode(body.text("code"), body.text("verifier")).toJson());
        });

    router.add("POST", "/api/auth/apple/challenge",
               [social](const Request& request, const RouteParams&) {
                   social->requireProvider(request, "Apple");
                   const AppleChallenge issued = social->issueAppleChallenge();
                   JsonWriter writer;
                   writer.beginObject();
                   writer.key("challenge");
                   writer.string(issued.challenge);
                   writer.key("nonce");
                   writer.string(issued.nonce);
                   writer.endObject();
                   return Response::json(200, writer.take());
               });

    router.add(
        "POST", "/api/auth/apple/native", [social](const Request& request, const RouteParams&) {
            social->requireProvider(request, "Apple");
            const JsonBody body(request.body);
            const std::string name = body.has("name") ? body.text("name") : std::string();
            return Response::json(
                200, social
                         ->signInWithApple(body.text("challenge"), body.text("identityToken"), name,
                                           social->developmentProviderServes(request))
                         .toJson());
        });
}

} // namespace rondevo::server
