#pragma once

#include "app/ServerContext.h"
#include "http/Request.h"
#include "records/Account.h"
#include "records/Meeting.h"
#include "time/Instant.h"

#include <string>
#include <string_view>

namespace rondevo::server {

// The signed-in user behind a request and the instant the request is served at.
struct Caller {
    std::string userId;
    Instant now;
    std::string timestamp; // `now` as RFC 3339

    bool is(std::string_view id) const { return userId == id; }
};

// Every rondevo route starts here: checks the bearer token (HttpError 401), then brings
// polls and meeting statuses up to date with the clock before anything is read or written.
Caller authenticate(ServerContext& context, const Request& request);

// What anyone asking about something they do not belong to gets: the same answer as for
// something that does not exist.
[[noreturn]] void notFound();

// The meeting, when the caller may see it; notFound() otherwise.
Meeting visibleMeeting(ServerContext& context, const Caller& caller, std::string_view meetingId);

// A stored profile as the caller may see it: the avatar file as an absolute URL, and the
// e-mail address only for the caller themself and their friends (others get an empty text).
Profile presentProfile(Profile profile, const Options& options, bool showEmail);
std::string avatarUrl(const Options& options, std::string_view file);

} // namespace rondevo::server
