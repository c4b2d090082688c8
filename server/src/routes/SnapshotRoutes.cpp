#include "http/Router.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "routes/SquadPresentation.h"
#include "storage/RondevoStorage.h"

#include <set>

namespace rondevo::server {

namespace {

bool wantsLocations(const Request& request) {
    const auto value = request.queryValue("includeLocations");
    return !value || (*value != "false" && *value != "0");
}

// The snapshot without the catalogue, with `"locations":[]` where the catalogue goes.
AppData snapshotOf(ServerContext& context, const Caller& caller, bool includeLocations) {
    RondevoStorage& storage = context.storage.rondevo;
    AppData data;
    const std::set<std::string> openToCaller = storage.openTo(caller.userId);
    const auto present = [&](Profile profile) {
        const Disclosure disclosure =
            disclosureOf(profile, caller.userId, openToCaller.contains(profile.id));
        return presentProfile(std::move(profile), context.options, disclosure);
    };
    for (Profile& profile : storage.friendsOf(caller.userId))
        data.friends.push_back(present(std::move(profile)));
    if (auto self = storage.profile(caller.userId))
        data.currentUser = present(std::move(*self));
    for (Profile& profile : storage.visibleProfiles(caller.userId))
        data.users.push_back(present(std::move(profile)));
    data.meetings = storage.meetingsOf(caller.userId);
    data.publicMeetings = storage.publicMeetings();
    data.notifications = storage.notificationsOf(caller.userId);
    data.locationsIncluded = includeLocations;
    return data;
}

Response appData(ServerContext& context, const Request& request) {
    const Caller caller = authenticate(context, request);
    const bool includeLocations = wantsLocations(request);
    std::string json = snapshotOf(context, caller, includeLocations).toJson();
    if (includeLocations) {
        // The catalogue is encoded once and kept; only the small rest is encoded per request.
        // Keys are written unescaped and no record before "locations" has free-form keys, so
        // the first match is the member itself.
        constexpr std::string_view emptyLocations = R"("locations":[])";
        const auto catalogue = context.storage.rondevo.placesJson();
        const std::size_t at = json.find(emptyLocations);
        std::string spliced;
        spliced.reserve(json.size() + catalogue->size());
        spliced.append(json, 0, at + emptyLocations.size() - 2);
        spliced += *catalogue;
        spliced.append(json, at + emptyLocations.size());
        json = std::move(spliced);
    }
    return Response::json(200, std::move(json));
}

} // namespace

void registerSnapshotRoutes(Router& router, ServerContext& context) {
    router.add("GET", "/api/rondevo/app-data",
               [&context](const Request& request, const RouteParams&) {
                   return appData(context, request);
               });
    router.add(
        "GET", "/api/rondevo/squads", [&context](const Request& request, const RouteParams&) {
            const Caller caller = authenticate(context, request);
            return Response::json(200, presentSquads(context, caller.userId).toJson());
        });
}

} // namespace rondevo::server
