/*
 * Supplies the steps that route handlers share: turning a request into a Caller, fetching a
 * meeting that caller may see, and cutting a profile down to what a viewer may learn. For a
 * profile, disclosureOf decides which parts to show and presentProfile blanks the others.
 */
#include "routes/RondevoRouteSupport.h"

#include "api/Endpoints.h"
#include "auth/Authenticator.h"
#include "base/Clock.h"
#include "domain/MeetingAccess.h"
#include "domain/MeetingLifecycle.h"
#include "http/HttpError.h"
#include "rules/MeetingRules.h"
#include "storage/RondevoStorage.h"

namespace rondevo::server {

Caller authenticate(ServerContext& context, const Request& request) {
    // The user is checked first, so a refused request settles nothing. The clock is read once, and
    // the timestamp and the settling both use that instant.
    Caller caller{context.authenticator.requireUser(request), context.now(), {}};
    caller.timestamp = formatTimestamp(caller.now);
    caller.dataVersion = context.meetings.settle(context.storage.rondevo, caller.now);
    return caller;
}

void notFound() {
    throw HttpError(404, "Not found");
}

Meeting visibleMeeting(ServerContext& context, const Caller& caller, std::string_view meetingId) {
    std::optional<Meeting> meeting = context.storage.rondevo.meeting(meetingId);
    if (!meeting || !canSee(*meeting, caller.userId))
        notFound();
    return std::move(*meeting);
}

std::string avatarUrl(const RouteSettings& settings, std::string_view file) {
    return settings.baseUrl + api::path(api::Route::avatarPicture, {file});
}

Disclosure disclosureOf(const Profile& profile, std::string_view viewerId, bool openToViewer) {
    if (profile.id == viewerId)
        return {true, true, true};
    // The home location needs both the owner's setting and openToViewer; missing settings count as
    // not sharing. The settings themselves go to the owner alone.
    const bool sharesHome = profile.settings && profile.settings->shareMyLocation;
    return {openToViewer, openToViewer && sharesHome, false};
}

Profile presentProfile(Profile profile, const RouteSettings& settings, Disclosure disclosure) {
    // Works on a by-value copy, so the caller's profile keeps its stored file name and private
    // fields.
    if (profile.avatar)
        profile.avatar = avatarUrl(settings, *profile.avatar);
    if (!disclosure.email)
        profile.email.clear();
    if (!disclosure.home)
        profile.location = UserLocation{};
    if (!disclosure.settings)
        profile.settings.reset();
    return profile;
}

} // namespace rondevo::server
