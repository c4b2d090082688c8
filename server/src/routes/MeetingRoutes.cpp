/*
 * Serves the requests that create, join, answer, edit, cancel or leave a meeting, and those that
 * post or take down a member's position. A handler authenticates the caller first, which fixes one
 * instant for the whole request, then loads the meeting through visibleMeeting, puts the action to
 * requirePermitted and only then writes. createMeeting differs because it has no stored meeting to
 * load. Refusals travel as HttpError, so a handler that returns has succeeded. Edits,
 * cancellations and position changes write inside storage.atomically.
 */
#include "auth/RateLimiter.h"
#include "base/Random.h"
#include "domain/InputLimits.h"
#include "domain/MeetingAccess.h"
#include "domain/MeetingLifecycle.h"
#include "domain/NewMeetingRules.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "records/Replies.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

#include <memory>

namespace rondevo::server {

namespace {

// Shared by joinPublic and by respond when an invitation to a public event is accepted. The
// verdict on a full event comes from the storage call itself, not from the meeting read earlier,
// whose member list may be out of date by now.
void join(RondevoStorage& storage, const Meeting& meeting, const Caller& caller) {
    if (storage.joinPublicMeeting(meeting.id, caller.userId) == JoinResult::Full)
        throw HttpError(409, "This event is full");
}

// Public events a user may create in publicEventWindow: more than anyone hosts, few enough
// that nobody can keep creating events to stay at the top of everyone's list.
constexpr std::size_t publicEventsPerUser = 10;
// The limiter built in registerMeetingRoutes takes this window, while createMeeting passes the
// count with each call: ten public events per user in 24 hours. The 429 text there says to wait a
// day, so it has to change along with this value.
constexpr std::chrono::seconds publicEventWindow = std::chrono::hours(24);

// Checks the start time, the invitees and the public-event allowance before anything of the
// meeting is stored, so a refused request leaves no meeting behind. The opening up to invitees
// comes last, once the meeting exists.
Response createMeeting(ServerContext& context, const Request& request, RateLimiter& limiter) {
    const Caller caller = authenticate(context, request);
    RondevoStorage& storage = context.storage.rondevo;
    // The organiser and the id are supplied here, from the authenticated caller and a fresh
    // newId(), separately from what the body parses to.
    const Meeting meeting = meetingFrom(NewMeeting::fromJson(request.body), caller.userId, newId());
    // The app offers no minute that has gone by; the current one is still open.
    if (startsInThePast(meeting, caller.now))
        throw HttpError(400, "A meeting cannot start in the past");

    std::vector<std::string> invitees;
    // Leaves the caller out, so organisers do not invite themselves. With participants A, B and C
    // and A calling, invitees becomes B and C.
    for (const MeetingMember& member : meeting.participants())
        if (!caller.is(member.userId))
            invitees.push_back(member.userId);
    // A single unknown id turns down the whole request; the known invitees are not invited on
    // their own.
    if (!storage.unknownUsers(invitees).empty())
        throw HttpError(400, "Every invited member must be an existing user");
    // Counted only once the request is known to create an event.
    if (meeting.type == MeetingType::Public &&
        !limiter.allow({{caller.userId, publicEventsPerUser}}))
        throw HttpError(429, "Too many public events. Wait a day and try again.");

    // Invitees who switched meeting invites off are still invited, just not notified.
    std::vector<std::string> notified;
    for (const std::string& userId : invitees) {
        // A profile that is missing or has no settings counts as not wanting the notice: all three
        // conditions must hold before the user gets into notified.
        const auto profile = storage.profile(userId);
        if (profile && profile->settings && profile->settings->meetingInvites)
            notified.push_back(userId);
    }
    // The meeting goes in with its full list of participants, while the invitations are built from
    // notified alone. This is where a person can be a member without hearing of it.
    storage.createMeeting(meeting, caller.timestamp,
                          invitationsFor(meeting, notified, caller.timestamp));
    // Runs over invitees, not notified: switching invites off silences the notice but does not
    // change whom the organiser opens up to.
    for (const std::string& userId : invitees)
        storage.openUpTo(caller.userId, userId);
    return Response::json(200, MeetingResponse{meeting.id}.toJson());
}

// Two gates in a row: requirePermitted judges the Join action against the meeting as read, and
// join then claims the seat and can still answer 409.
Response joinPublic(ServerContext& context, const Request& request, const std::string& id) {
    const Caller caller = authenticate(context, request);
    const Meeting meeting = visibleMeeting(context, caller, id);
    requirePermitted(meeting, caller.userId, MeetingAction::Join, caller.now);
    join(context.storage.rondevo, meeting, caller);
    return Response::ok();
}

// Records an invitee's answer. Accepting a public event has to win a seat through join, whereas
// accepting any other meeting, or declining, just sets the member status. An acceptance then opens
// the caller up to the organiser, and a decline clears their position.
Response respond(ServerContext& context, const Request& request, const std::string& id) {
    const Caller caller = authenticate(context, request);
    const Meeting meeting = visibleMeeting(context, caller, id);
    const MemberStatus status = fromWire<MemberStatus>(JsonBody(request.body).text("status"));
    // The else branch below stores whatever status it is given, so anything other than the two
    // answers has to be stopped here.
    if (status != MemberStatus::Accepted && status != MemberStatus::Declined)
        throw HttpError(400, "status must be \"accepted\" or \"declined\"");
    requirePermitted(meeting, caller.userId, MeetingAction::Answer, caller.now);
    if (status == MemberStatus::Accepted && meeting.type == MeetingType::Public)
        join(context.storage.rondevo, meeting, caller); // an invitation holds no seat
    else
        context.storage.rondevo.setMemberStatus(meeting.id, caller.userId, status);
    // Reached only after join or setMemberStatus has returned. A full event throws before this
    // point, so a failed acceptance opens nobody up.
    if (status == MemberStatus::Accepted)
        context.storage.rondevo.openUpTo(caller.userId, meeting.createdBy);
    // Someone who is not coming no longer shows on the way, and could not remove it later.
    if (status == MemberStatus::Declined)
        context.storage.rondevo.setLocationShare(meeting.id, caller.userId, std::nullopt);
    return Response::ok();
}

// Everyone still expecting the meeting hears of a change to it: members who did not decline,
// the organiser (who made it) left out.
std::vector<std::string> membersToTell(const Meeting& meeting) {
    std::vector<std::string> recipients;
    // With organiser O, B accepted and C declined, the result is B alone. A member who has not
    // answered yet is included, since only a decline takes someone off the list.
    for (const MeetingMember& member : meeting.participants())
        if (member.status != MemberStatus::Declined && member.userId != meeting.createdBy)
            recipients.push_back(member.userId);
    return recipients;
}

Response edit(ServerContext& context, const Request& request, const std::string& id) {
    const Caller caller = authenticate(context, request);
    // Parsed ahead of the atomic block, so a malformed body is refused without entering it.
    const MeetingChanges changes = MeetingChanges::fromJson(request.body);
    RondevoStorage& storage = context.storage.rondevo;
    // Read, checked and written as one, so a seat taken meanwhile counts against the capacity.
    storage.atomically([&] {
        const Meeting meeting = visibleMeeting(context, caller, id);
        requirePermitted(meeting, caller.userId, MeetingAction::Edit, caller.now);
        const Meeting changed = changedMeeting(meeting, changes);
        // Only a new date or time is held against the clock. An edit to another field therefore
        // cannot fail here because of a start that has already gone by.
        const bool moved = changed.date != meeting.date || changed.time != meeting.time;
        if (moved && startsInThePast(changed, caller.now))
            throw HttpError(400, "A meeting cannot start in the past");
        // Equality passes: with five people accepted, a capacity of 5 is allowed and 4 gives 409.
        // A meeting without a capacity skips the check.
        if (changed.capacity && *changed.capacity < meeting.acceptedCount())
            throw HttpError(409, "Capacity cannot be below the number of people who have joined");
        // Looks at changes, not at changed: the place is checked only when this request names one,
        // so a place confirmed earlier does not get in the way of other edits.
        if (changes.confirmedLocationId) {
            if (pollState(meeting, caller.now) == PollState::Open)
                throw HttpError(409, "The place is chosen by the poll while it is open");
            if (!storage.unknownPlaces({*changes.confirmedLocationId}).empty())
                throw HttpError(400, "The confirmed place must come from the catalogue");
        }
        // Leaves the lambda only, so the caller still gets a 200, but no update is written and no
        // meeting_updated notice goes out. It stands after the checks, so an invalid request is
        // refused first.
        if (!changesAnything(meeting, changed))
            return;
        storage.updateMeeting(changed, meetingNotices(changed, "meeting_updated",
                                                      membersToTell(changed), caller.timestamp));
    });
    return Response::ok();
}

// Reading the meeting, checking the permission and cancelling share one atomic block, so the
// recipients come from the same member list the cancellation applies to.
Response cancel(ServerContext& context, const Request& request, const std::string& id) {
    const Caller caller = authenticate(context, request);
    RondevoStorage& storage = context.storage.rondevo;
    storage.atomically([&] {
        const Meeting meeting = visibleMeeting(context, caller, id);
        requirePermitted(meeting, caller.userId, MeetingAction::Cancel, caller.now);
        storage.cancelMeeting(
            meeting.id, caller.timestamp,
            meetingNotices(meeting, "meeting_cancelled", membersToTell(meeting), caller.timestamp));
    });
    return Response::ok();
}

// Ends the caller's own membership and, unlike edit and cancel, hands storage no notices for the
// others.
Response leave(ServerContext& context, const Request& request, const std::string& id) {
    const Caller caller = authenticate(context, request);
    const Meeting meeting = visibleMeeting(context, caller, id);
    requirePermitted(meeting, caller.userId, MeetingAction::Leave, caller.now);
    context.storage.rondevo.leaveMeeting(meeting.id, caller.userId);
    return Response::ok();
}

// Once everyone who shares a position has arrived, the organiser hears it, once per meeting.
// Their own share does not count: they know where they are.
void tellOrganiserWhenAllArrived(RondevoStorage& storage, std::string_view meetingId,
                                 const std::string& now) {
    // Read afresh because shareLocation has just stored a position in the same atomic block, and
    // the Meeting it holds predates that write.
    const std::optional<Meeting> meeting = storage.meeting(meetingId);
    if (!meeting)
        return;
    // Covers the case where nobody but the organiser shares a position: the loop then ends without
    // returning, and without this flag the organiser's own arrival would announce everyone's.
    bool anyone = false;
    for (const MeetingMember& member : meeting->participants()) {
        if (member.userId == meeting->createdBy || !member.locationShare)
            continue;
        // One sharer still on the way is enough to stop. Members who share nothing were skipped
        // above and do not hold the notice back: B arrived and C not sharing leads to a notice, B
        // arrived and C under way does not.
        if (!member.locationShare->hasArrived())
            return;
        anyone = true;
    }
    if (anyone)
        storage.addNotificationOnce({newId(), meeting->createdBy, std::nullopt, meeting->id,
                                     "everyone_arrived", std::nullopt, now,
                                     Payload{{"meeting_title", JSONValue{meeting->title}}}});
}

// Serves both position routes. With stop set, the body is not read and share stays empty, and
// storing the empty value is what takes the position down, just as respond does on a decline.
Response shareLocation(ServerContext& context, const Request& request, const std::string& id,
                       bool stop) {
    const Caller caller = authenticate(context, request);
    const Meeting meeting = visibleMeeting(context, caller, id);
    requirePermitted(meeting, caller.userId,
                     stop ? MeetingAction::TakeDownPosition : MeetingAction::PostPosition,
                     caller.now);
    std::optional<LocationShare> share;
    if (!stop) {
        const JsonBody body(request.body);
        // The time comes from the server's clock for this request, not from the body. The two
        // empty values are filled in below if the body provides a label or an arrival.
        share = LocationShare{body.number("lat"), body.number("lng"), std::nullopt,
                              caller.timestamp, std::nullopt};
        if (body.has("label")) {
            share->label = body.text("label");
            requireOptionalText(*share->label, "Label", limits::shareLabel);
        }
        // Set only for an explicit true; a false is stored the same way as a missing field.
        if (body.has("arrived") && body.boolean("arrived"))
            share->arrived = true;
        requireCoordinate(share->lat, share->lng);
    }
    RondevoStorage& storage = context.storage.rondevo;
    storage.atomically([&] {
        storage.setLocationShare(meeting.id, caller.userId, share);
        // Must follow the write above, or the check would miss the arrival that triggered it.
        // Positions posted on the way skip it.
        if (share && share->hasArrived())
            tellOrganiserWhenAllArrived(storage, meeting.id, caller.timestamp);
    });
    return Response::ok();
}

} // namespace

void registerMeetingRoutes(Router& router, ServerContext& context) {
    // The lambda outlives this function, so it holds a shared_ptr copy that keeps one limiter
    // alive across requests. The context is captured by reference in every handler here and must
    // outlive the router.
    auto publicEvents = std::make_shared<RateLimiter>(context.storage.database, "public-events",
                                                      context.now, publicEventWindow);
    router.add(api::Route::createMeeting,
               [&context, publicEvents](const Request& request, const RouteParams&) {
                   return createMeeting(context, request, *publicEvents);
               });
    router.add(api::Route::joinPublicMeeting,
               [&context](const Request& request, const RouteParams& params) {
                   return joinPublic(context, request, params["id"]);
               });
    router.add(api::Route::respondToMeeting,
               [&context](const Request& request, const RouteParams& params) {
                   return respond(context, request, params["id"]);
               });
    router.add(api::Route::editMeeting,
               [&context](const Request& request, const RouteParams& params) {
                   return edit(context, request, params["id"]);
               });
    router.add(api::Route::cancelMeeting,
               [&context](const Request& request, const RouteParams& params) {
                   return cancel(context, request, params["id"]);
               });
    router.add(api::Route::leaveMeeting,
               [&context](const Request& request, const RouteParams& params) {
                   return leave(context, request, params["id"]);
               });
    router.add(api::Route::shareLocation,
               [&context](const Request& request, const RouteParams& params) {
                   return shareLocation(context, request, params["id"], false);
               });
    router.add(api::Route::stopSharingLocation,
               [&context](const Request& request, const RouteParams& params) {
                   return shareLocation(context, request, params["id"], true);
               });
}

} // namespace rondevo::server
