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

// The meeting with the organiser's changes applied, each checked as for a new meeting (HttpError
// 400 otherwise): a given date or time is read together with the other, kept one; a capacity
// only for a public meeting. An empty venue text removes that part of the venue. What depends
// on other data (the accepted count, the catalogue, the clock) the caller checks.
Meeting changedMeeting(Meeting meeting, const MeetingChanges& changes);

// Whether the changes would alter what the meeting's members see of it.
bool changesAnything(const Meeting& before, const Meeting& after);

// One `type` notification (e.g. "meeting_updated", "meeting_cancelled") from the organiser for
// each of `recipients`.
std::vector<AppNotification> meetingNotices(const Meeting& meeting, std::string_view type,
                                            const std::vector<std::string>& recipients,
                                            const std::string& createdAt);

// Whether the meeting's start (Vietnam wall clock) lies in a minute that is over at `now`:
// meeting times have minutes only, so the current minute still counts as now.
bool startsInThePast(const Meeting& meeting, Instant now);

// One "meeting_invite" notification for each of `invitees`, from the organiser.
std::vector<AppNotification> invitationsFor(const Meeting& meeting,
                                            const std::vector<std::string>& invitees,
                                            const std::string& createdAt);

} // namespace rondevo::server
