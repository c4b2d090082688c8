#include "domain/MeetingAccess.h"
#include "http/Gzip.h"
#include "http/Router.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "routes/SnapshotCache.h"
#include "routes/SquadPresentation.h"
#include "storage/RondevoStorage.h"

#include <memory>
#include <set>
#include <stdexcept>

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
        return presentProfile(std::move(profile), context.settings, disclosure);
    };
    for (Profile& profile : storage.friendsOf(caller.userId))
        data.friends.push_back(present(std::move(profile)));
    if (auto self = storage.profile(caller.userId))
        data.currentUser = present(std::move(*self));
    for (Profile& profile : storage.visibleProfiles(caller.userId))
        data.users.push_back(present(std::move(profile)));
    for (Meeting& meeting : storage.meetingsOf(caller.userId))
        data.meetings.push_back(sharesSeenBy(std::move(meeting), caller.userId));
    for (Meeting& meeting : storage.publicMeetings())
        data.publicMeetings.push_back(sharesSeenBy(std::move(meeting), caller.userId));
    data.notifications = storage.notificationsOf(caller.userId);
    data.locationsIncluded = includeLocations;
    return data;
}

// The snapshot as its two parts around the catalogue (see SnapshotCache::Parts).
SnapshotCache::Parts partsOf(ServerContext& context, const Caller& caller, bool includeLocations) {
    std::string json = snapshotOf(context, caller, includeLocations).toJson();
    if (!includeLocations)
        return {std::move(json), {}};
    // Keys are written unescaped and no record before "locations" has free-form keys, so the
    // first match is the member itself.
    constexpr std::string_view emptyLocations = R"("locations":[])";
    const std::size_t at = json.find(emptyLocations);
    if (at == std::string::npos)
        throw std::logic_error("snapshot without a catalogue member");
    return {json.substr(0, at + emptyLocations.size() - 2),
            json.substr(at + emptyLocations.size())};
}

// The snapshot is what every client asks for at every start, return and write, and it is
// the same until something stored changes: it is encoded (and compressed) once per data
// version and user, and a client that has the current one gets 304 without a body.
Response appData(ServerContext& context, SnapshotCache& cache, const Request& request) {
    const Caller caller = authenticate(context, request);
    const bool includeLocations = wantsLocations(request);
    const std::uint64_t version = caller.dataVersion;

    Response response;
    // Per user: no shared cache may keep it, and every use asks whether it is still current.
    response.headers.emplace_back("Cache-Control", "private, no-cache");
    response.headers.emplace_back("Vary", "Accept-Encoding");
    const auto ifNoneMatch = request.header("if-none-match");
    const bool gzipAllowed = acceptsGzip(request.header("accept-encoding"));
    bool gzipped = false;
    std::string digest;
    // Also behind a 304, whose tag is the one its 200 would carry (and which then costs no
    // more than a look-up, the body being kept).
    SnapshotCache::Pieces body = cache.body(
        caller.userId, includeLocations, version, gzipAllowed, gzipped, digest,
        [&] { return partsOf(context, caller, includeLocations); },
        [&] { return context.storage.rondevo.placesJson(); });
    response.headers.emplace_back("ETag", SnapshotCache::entityTag(digest, gzipped));
    if (ifNoneMatch && SnapshotCache::matches(*ifNoneMatch, digest)) {
        response.status = 304;
        return response;
    }
    response.pieces = std::move(body);
    if (gzipped)
        response.contentEncoding = "gzip";
    return response;
}

// The squads reply is polled as often as the snapshot: its tag is made of what the caller gets,
// so it stays while nothing the caller sees changes, whatever others write elsewhere.
Response squads(ServerContext& context, const SnapshotCache& cache, const Request& request) {
    const Caller caller = authenticate(context, request);
    Response response = Response::json(200, presentSquads(context, caller.userId).toJson());
    response.headers.emplace_back("Cache-Control", "private, no-cache");
    response.headers.emplace_back("Vary", "Accept-Encoding");
    // The connection compresses a reply this large for a client that takes gzip: that form
    // is another representation, with a tag of its own.
    const bool gzipped = acceptsGzip(request.header("accept-encoding")) &&
                         response.body.size() >= compressionThreshold;
    const std::string digest = cache.digestOfReply(caller.userId, response.body);
    response.headers.emplace_back("ETag", SnapshotCache::entityTag(digest, gzipped));
    if (const auto ifNoneMatch = request.header("if-none-match");
        ifNoneMatch && SnapshotCache::matches(*ifNoneMatch, digest)) {
        response.status = 304;
        response.body.clear();
    }
    return response;
}

} // namespace

void registerSnapshotRoutes(Router& router, ServerContext& context) {
    auto cache = std::make_shared<SnapshotCache>();
    router.add(api::Route::appData, [&context, cache](const Request& request, const RouteParams&) {
        return appData(context, *cache, request);
    });
    router.add(api::Route::squadData,
               [&context, cache](const Request& request, const RouteParams&) {
                   return squads(context, *cache, request);
               });
}

} // namespace rondevo::server
