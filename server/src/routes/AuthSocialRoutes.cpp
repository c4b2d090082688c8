#include "routes/AuthSocialRoutes.h"

#include "auth/AuthService.h"
#include "auth/ClientNetwork.h"
#include "auth/EmailAddress.h"
#include "auth/HttpsFetch.h"
#include "auth/Pkce.h"
#include "auth/RateLimiter.h"
#include "auth/SocialSignIn.h"
#include "http/Deferred.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "json/JsonWriter.h"
#include "records/Replies.h"
#include "routes/ServerContext.h"
#include "storage/Storage.h"

#include <algorithm>
#include <memory>

namespace rondevo::server {

namespace {

// Where the app's browser sheet waits: the code travels in the fragment, which browsers
// never send on to a server.
constexpr std::string_view appCallback = "com.tessiva.rondevo://auth/callback#code=";
// Where the development stand-in for the Apple-ID sheet hands the credential to the app.
constexpr std::string_view appleSheetCallback = "com.tessiva.rondevo://auth/apple#";
constexpr std::size_t maxStateBytes = 512;

std::string htmlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// What the app gives Apple as the nonce: SHA-256 hex of the server's nonce.
bool isNonceHash(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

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
<form method="get" action=")" +
                api::path(api::Route::googleStart) + R"(">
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

// The development stand-in for the Apple-ID sheet, for desktops that have none: it asks which
// identity to sign in as and sends the browser back here with it. The state is not checked
// here (the native exchange does that), so it is escaped like everything else on the page.
Response developmentAppleSheet(std::string_view state, std::string_view nonce) {
    Response page;
    page.contentType = "text/html; charset=utf-8";
    page.headers.emplace_back("Cache-Control", "no-store");
    page.body = R"(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Development Sign in with Apple</title></head>
<body style="font-family: sans-serif; max-width: 24rem; margin: 2rem auto">
<h1>Development Sign in with Apple</h1>
<p>This server signs you in as any e-mail address you type. It is for development only.</p>
<form method="get" action=")" +
                api::path(api::Route::appleSheet) + R"(">
<input type="hidden" name="state" value=")" +
                htmlEscape(state) + R"(">
<input type="hidden" name="nonce" value=")" +
                htmlEscape(nonce) + R"(">
<p><label>E-mail <input type="email" name="email" required></label></p>
<p><label>Name <input type="text" name="name"></label></p>
<p><button type="submit">Continue</button></p>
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

Response providersBusy() {
    Response busy = Response::error(503, "Sign-in is busy right now. Try again in a few seconds.");
    busy.headers.emplace_back("Retry-After", std::to_string(ProvidersBusy::retryAfter.count()));
    return busy;
}

// The steps that wait on a provider, awaited by the connection: plain parameters, which the
// coroutine's frame keeps.
boost::asio::awaitable<Response> redirectedToApp(std::shared_ptr<SocialSignIn> social,
                                                 std::string state, std::string code) {
    try {
        co_return redirectToApp(
            co_await social->completeGoogleSignIn(std::move(state), std::move(code)));
    } catch (const ProvidersBusy&) {
    }
    co_return providersBusy();
}

boost::asio::awaitable<Response> signedInWithApple(std::shared_ptr<SocialSignIn> social,
                                                   std::string challenge, std::string token,
                                                   std::string name, bool development) {
    try {
        const AuthSession session = co_await social->signInWithApple(
            std::move(challenge), std::move(token), std::move(name), development);
        co_return Response::json(200, session.toJson());
    } catch (const ProvidersBusy&) {
    }
    co_return providersBusy();
}

} // namespace

void registerSocialSignInRoutes(Router& router, ServerContext& context, AuthService& auth) {
    auto social = std::make_shared<SocialSignIn>(
        context.storage.accounts, auth, context.settings.social, context.now, context.outbound);

    router.add(api::Route::googleStart, [social](const Request& request, const RouteParams&) {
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
    router.add(api::Route::googleCallback, [social](const Request& request, const RouteParams&) {
        social->requireProvider(request, "Google");
        if (!social->googleConfigured())
            throw HttpError(404, "Not found");
        std::string state(request.queryValue("state").value_or(""));
        std::string code(request.queryValue("code").value_or(""));
        return deferredResponse([social, state = std::move(state), code = std::move(code)] {
            return redirectedToApp(social, state, code);
        });
    });

    router.add(api::Route::googleExchange, [social](const Request& request, const RouteParams&) {
        social->requireProvider(request, "Google");
        const JsonBody body(request.body);
        return Response::json(
            200, social->exchangeGoogleCode(body.text("code"), body.text("verifier")).toJson());
    });

    // Each challenge is a stored row until it expires: a client network may ask for a few
    // sign-ins' worth at a time, not fill the table.
    auto challenges = std::make_shared<RateLimiter>(context.storage.database, "social-challenges",
                                                    context.now, std::chrono::minutes(10));
    router.add(api::Route::appleChallenge,
               [social, challenges](const Request& request, const RouteParams&) {
                   social->requireProvider(request, "Apple");
                   if (!challenges->allow({{clientNetwork(request.remoteAddress), 20}}))
                       throw HttpError(429, "Too many attempts. Wait a few minutes and try again.");
                   const AppleChallenge issued = social->issueAppleChallenge();
                   return Response::json(200, Challenge{issued.challenge, issued.nonce}.toJson());
               });

    // The development stand-in for the Apple-ID sheet: only where the development provider
    // serves the client; everyone else finds no such route.
    router.add(api::Route::appleSheetAvailable,
               [social](const Request& request, const RouteParams&) {
                   if (!social->developmentProviderServes(request))
                       throw HttpError(404, "Not found");
                   return Response::ok();
               });

    router.add(api::Route::appleSheet, [social](const Request& request, const RouteParams&) {
        if (!social->developmentProviderServes(request))
            throw HttpError(404, "Not found");
        const auto state = request.queryValue("state");
        if (!state || state->empty() || state->size() > maxStateBytes)
            throw HttpError(400, "state must be the sign-in challenge");
        const auto nonce = request.queryValue("nonce");
        if (!nonce || !isNonceHash(*nonce))
            throw HttpError(400, "nonce must be the SHA-256 of the challenge's nonce: 64 "
                                 "lowercase hexadecimal digits");
        const auto email = request.queryValue("email");
        if (!email)
            return developmentAppleSheet(*state, *nonce);
        const std::string address = normalizeEmail(*email);
        if (!isPlausibleEmail(address))
            throw HttpError(400, "Enter a valid email address");

        JsonWriter token;
        token.beginObject();
        token.key("email");
        token.string(address);
        token.key("nonce");
        token.string(*nonce);
        token.endObject();
        return redirectTo(std::string(appleSheetCallback) + "state=" + formEncode(*state) +
                          "&identityToken=" + formEncode(token.text()) +
                          "&name=" + formEncode(request.queryValue("name").value_or("")));
    });

    router.add(api::Route::appleNative, [social](const Request& request, const RouteParams&) {
        social->requireProvider(request, "Apple");
        const JsonBody body(request.body);
        std::string name = body.has("name") ? body.text("name") : std::string();
        return deferredResponse([social, challenge = body.text("challenge"),
                                 token = body.text("identityToken"), name = std::move(name),
                                 development = social->developmentProviderServes(request)] {
            return signedInWithApple(social, challenge, token, name, development);
        });
    });
}

} // namespace rondevo::server
