/*
 * Adds places to a meeting's poll and records votes for them. addPlaces starts from a meeting id,
 * while vote gets a poll id and first looks up the meeting behind it. From there both pass through
 * visibleMeeting and requirePermitted before they write.
 */
#include "base/Clock.h"
#include "base/Random.h"
#include "domain/MeetingAccess.h"
#include "domain/MeetingLifecycle.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "json/JsonWriter.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

#include <algorithm>

namespace rondevo::server {

namespace {

// The 400 text in addPlaces spells this number out, so the two have to change together.
constexpr std::size_t maxPlacesPerRequest = 20;

Response addPlaces(ServerContext& context, const Request& request, const std::string& id) {
    const Caller caller = authenticate(context, request);
    const Meeting meeting = visibleMeeting(context, caller, id);
    std::vector<std::string> locationIds = JsonBody(request.body).texts("locationIds");
    requirePermitted(meeting, caller.userId, MeetingAction::Suggest, caller.now);
    // Tested before the catalogue lookup, so at most 20 ids reach storage.
    if (locationIds.empty() || locationIds.size() > maxPlacesPerRequest)
        throw HttpError(400, "Choose 1 to 20 places");
    if (!context.storage.rondevo.unknownPlaces(locationIds).empty())
        throw HttpError(400, "Every place must come from the catalogue");

    // The reply carries the id that addPollOptions returns, not the newId() passed in, so the
    // client learns whichever poll storage settled on.
    const std::string pollId = context.storage.rondevo.addPollOptions(
        meeting.id, newId(),
        formatTimestamp(pollEnd(meeting, caller.now, context.settings.pollDuration)), caller.userId,
        locationIds);
    JsonWriter reply;
    reply.beginObject();
    reply.key("pollId");
    reply.string(pollId);
    reply.endObject();
    return Response::json(200, reply.take());
}

Response vote(ServerContext& context, const Request& request, const std::string& pollId) {
    const Caller caller = authenticate(context, request);
    // An unknown poll gets the same answer as a poll whose meeting the caller may not see, so the
    // reply does not tell the two apart.
    const auto meetingId = context.storage.rondevo.meetingOfPoll(pollId);
    if (!meetingId)
        notFound();
    const Meeting meeting = visibleMeeting(context, caller, *meetingId);
    const std::string locationId = JsonBody(request.body).text("locationId");
    requirePermitted(meeting, caller.userId, MeetingAction::Vote, caller.now);
    const auto& options = meeting.poll->options;
    // Compares with the options of the meeting just read; a place from the catalogue that nobody
    // added to this poll is refused.
    const bool offered = std::any_of(options.begin(), options.end(), [&](const PollOption& option) {
        return option.locationId == locationId;
    });
    if (!offered)
        throw HttpError(400, "This place is not in the poll");
    context.storage.rondevo.setVote(pollId, caller.userId, locationId, caller.timestamp);
    return Response::ok();
}

} // namespace

void registerPollRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::createPoll,
               [&context](const Request& request, const RouteParams& params) {
                   return addPlaces(context, request, params["id"]);
               });
    router.add(api::Route::vote, [&context](const Request& request, const RouteParams& params) {
        return vote(context, request, params["pollId"]);
    });
}

} // namespace rondevo::server
