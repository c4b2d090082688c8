#pragma once

#include "records/Meeting.h"
#include "records/Snapshot.h"
#include "time/Instant.h"

#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// The meeting a create request describes, checked (HttpError 400 with the reason otherwise):
// a title, a real date and time, "private" or "public", and for public meetings a capacity of
// 2 to 1000 (private meetings have none). It starts in "planning" with the organiser as its
// first, accepted member and everyone invited after them as pending members; the organiser
// and repeated ids in `memberIds` are dropped. Empty venue texts mean no venue.
Meeting meetingFrom(const NewMeeting& request, std::string_view organiserId, std::string id);

// Whether the meeting's start (Vietnam wall clock) lies in a minute that is over at `now`:
// meeting times have minutes only, so the current minute still counts as now.
bool startsInThePast(const Meeting& meeting, Instant now);

// One "meeting_invite" notification for each of `invitees`, from the organiser.
std::vector<AppNotification> invitationsFor(const Meeting& meeting,
                                            const std::vector<std::string>& invitees,
                                            const std::string& createdAt);

} // namespace rondevo::server
