#include "auth/ProfileDefaults.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

namespace rondevo::server {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A user changes only their own profile; anyone else's answers as if it did not exist.
Caller owner(ServerContext& context, const Request& request, const std::string& userId) {
    Caller caller = authenticate(context, request);
    if (!caller.is(userId))
        notFound();
    return caller;
}

Response lookup(ServerContext& context, const Request& request) {
    const Caller caller = authenticate(context, request);
    RondevoStorage& storage = context.storage.rondevo;
    const std::string email = JsonBody(request.body).text("email");
    const auto userId = storage.userIdByEmail(trimmed(email));
    const auto profile = userId ? storage.profile(*userId) : std::nullopt;
    if (!profile)
        throw HttpError(404, "No account uses this e-mail address");
    Profile found = presentProfile(*profile, context.options, true);
    if (!caller.is(found.id))
        found.settings.reset();
    return Response::json(200, found.toJson());
}

Response setName(ServerContext& context, const Request& request, const std::string& userId) {
    owner(context, request, userId);
    const std::string name(trimmed(JsonBody(request.body).text("fullName")));
    requireText(name, "Name", 100);
    context.storage.rondevo.setName(userId, name, initialsOf(name));
    return Response::ok();
}

Response setLocation(ServerContext& context, const Request& request, const std::string& userId) {
    owner(context, request, userId);
    const JsonBody body(request.body);
    const UserLocation location{body.number("lat"), body.number("lng"), body.text("address")};
    requireCoordinate(location.lat, location.lng);
    if (location.area.size() > 300)
        throw HttpError(400, "Address is too long");
    context.storage.rondevo.setHomeLocation(userId, location);
    return Response::ok();
}

Response setSettings(ServerContext& context, const Request& request, const std::string& userId) {
    owner(context, request, userId);
    context.storage.rondevo.setSettings(userId, ProfileSettings::fromJson(request.body));
    return Response::ok();
}

} // namespace

void registerProfileRoutes(Router& router, ServerContext& context) {
    router.add("POST", "/api/rondevo/profiles/lookup",
               [&context](const Request& request, const RouteParams&) {
                   return lookup(context, request);
               });
    router.add("PATCH", "/api/rondevo/profiles/{userId}/name",
               [&context](const Request& request, const RouteParams& params) {
                   return setName(context, request, params["userId"]);
               });
    router.add("PATCH", "/api/rondevo/profiles/{userId}/location",
               [&context](const Request& request, const RouteParams& params) {
                   return setLocation(context, request, params["userId"]);
               });
    router.add("PATCH", "/api/rondevo/profiles/{userId}/settings",
               [&context](const Request& request, const RouteParams& params) {
                   return setSettings(context, request, params["userId"]);
               });
}

} // namespace rondevo::server
