#pragma once

#include "http/Request.h"
#include "records/Account.h"
#include "records/Meeting.h"
#include "routes/ServerContext.h"
#include "time/Instant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rondevo::server {

// The signed-in user behind a request and the instant the request is served at.
struct Caller {
    std::string userId;
    Instant now;
    std::string timestamp; // `now` as RFC 3339
    // The stored data's version once meetings were settled for this request: what the request
    // reads holds at least what it stands for (RondevoStorage::dataVersion).
    std::uint64_t dataVersion = 0;

    bool is(std::string_view id) const { return userId == id; }
};

// Every rondevo route starts here: checks the bearer token (HttpError 401), then brings
// polls and meeting statuses up to date with the clock before anything is read or written.
Caller authenticate(ServerContext& context, const Request& request);

// What anyone asking about something they do not belong to gets: the same answer as for
// something that does not exist.
[[noreturn]] void notFound();

// The meeting, when the caller may see it (canSee, rules/MeetingRules.h); notFound() otherwise.
// Every route about one meeting starts here.
Meeting visibleMeeting(ServerContext& context, const Caller& caller, std::string_view meetingId);

// What a viewer learns of a profile besides its id, name, initials, colour and avatar (the
// privacy rule of server/README.md).
struct Disclosure {
    bool email = false;
    bool home = false;
    bool settings = false;
};

// The disclosure rule. `profile` carries its settings; `openToViewer`: its owner opened up to
// the viewer (RondevoStorage::openUpTo).
Disclosure disclosureOf(const Profile& profile, std::string_view viewerId, bool openToViewer);

// A stored profile as the caller may see it: the avatar file as an absolute URL; an e-mail
// address withheld is an empty text, a home location withheld is (0, 0) with no area, the
// position that stands for none.
Profile presentProfile(Profile profile, const RouteSettings& settings, Disclosure disclosure);
std::string avatarUrl(const RouteSettings& settings, std::string_view file);

} // namespace rondevo::server
