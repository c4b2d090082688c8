#include "auth/ProfileDefaults.h"
#include "auth/RateLimiter.h"
#include "domain/InputLimits.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

#include <memory>

namespace rondevo::server {

namespace {

// Returns a view into the argument, so the text behind it must outlive the result. Text that is
// empty or all blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // Both ends are inclusive, hence the + 1: for " Ann " the first kept index is 1 and the last
    // 3, so the length is 3. The search from the back always finds something, because the one from
    // the front did.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A user changes only their own profile; anyone else's answers as if it did not exist.
Caller owner(ServerContext& context, const Request& request, const std::string& userId) {
    Caller caller = authenticate(context, request);
    if (!caller.is(userId))
        notFound();
    return caller;
}

// Lookups a user may make in lookupWindow: enough to add a squad's worth of people by
// address, too few to test a list of addresses for accounts.
constexpr std::size_t lookupsPerUser = 30;
constexpr std::chrono::seconds lookupWindow = std::chrono::minutes(15);

Response lookup(ServerContext& context, const Request& request, RateLimiter& limiter) {
    const Caller caller = authenticate(context, request);
    if (!limiter.allow({{caller.userId, lookupsPerUser}}))
        throw HttpError(429, "Too many lookups. Wait a few minutes and try again.");
    RondevoStorage& storage = context.storage.rondevo;
    const std::string email = JsonBody(request.body).text("email");
    if (email.size() > limits::emailAddress + 64) // room for blanks around an address
        throw HttpError(400, "Enter a valid email address");
    const auto userId = storage.userIdByEmail(trimmed(email));
    const auto profile = userId ? storage.profile(*userId) : std::nullopt;
    if (!profile)
        throw HttpError(404, "No account uses this e-mail address");
    // A private account is found only by the people it opened up to. Telling the others that
    // the address has an account that keeps to itself does say the address is taken: only to
    // signed-in users, within the lookup limit above, and nothing more of the account (no id,
    // no name), so that someone who typed a friend's address knows to send a link instead.
    const bool findable = caller.is(profile->id) || !profile->settings ||
                          !profile->settings->privateAccount ||
                          storage.openTo(caller.userId).contains(profile->id);
    if (!findable)
        throw HttpError(403, "This account does not accept lookups. Send an invitation link "
                             "instead.");
    // The caller typed the address; the home location never travels through a lookup.
    const Profile found =
        presentProfile(*profile, context.settings, {true, false, caller.is(profile->id)});
    return Response::json(200, found.toJson());
}

Response setName(ServerContext& context, const Request& request, const std::string& userId) {
    // Called for its checks alone; the returned caller is not needed. A request for another user's
    // profile gets its 404 before the body is looked at.
    owner(context, request, userId);
    // The name has to be an owning string: trimmed() returns a view, and the JsonBody is a
    // temporary that is gone after this statement.
    const std::string name(trimmed(JsonBody(request.body).text("fullName")));
    requireText(name, "Name", limits::personName);
    // The initials are derived from the trimmed name and stored with it, so the two stay in step.
    context.storage.rondevo.setName(userId, name, initialsOf(name));
    return Response::ok();
}

Response setLocation(ServerContext& context, const Request& request, const std::string& userId) {
    owner(context, request, userId);
    const JsonBody body(request.body);
    // The "address" field of the body is kept as the location's area, which is what the length
    // check below reads.
    const UserLocation location{body.number("lat"), body.number("lng"), body.text("address")};
    requireCoordinate(location.lat, location.lng);
    requireOptionalText(location.area, "Address", limits::homeAddress);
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
    auto lookups = std::make_shared<RateLimiter>(context.storage.database, "profile-lookups",
                                                 context.now, lookupWindow);
    router.add(api::Route::lookUpProfile,
               [&context, lookups](const Request& request, const RouteParams&) {
                   return lookup(context, request, *lookups);
               });
    router.add(api::Route::renameProfile,
               [&context](const Request& request, const RouteParams& params) {
                   return setName(context, request, params["userId"]);
               });
    router.add(api::Route::setProfileLocation,
               [&context](const Request& request, const RouteParams& params) {
                   return setLocation(context, request, params["userId"]);
               });
    router.add(api::Route::setProfileSettings,
               [&context](const Request& request, const RouteParams& params) {
                   return setSettings(context, request, params["userId"]);
               });
}

} // namespace rondevo::server
