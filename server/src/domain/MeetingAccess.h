#pragma once

#include "records/Meeting.h"

#include <string_view>

namespace rondevo::server {

// Who may do what with a meeting.

// The organiser, anyone with a member row (whatever its status) and, for public meetings,
// everyone. Anyone else is answered as if the meeting did not exist.
bool canSee(const Meeting& meeting, std::string_view userId);
// Suggesting places and voting: the organiser and accepted members.
bool canParticipate(const Meeting& meeting, std::string_view userId);
// The member row of the user, or none.
const MeetingMember* memberRow(const Meeting& meeting, std::string_view userId);
// The meeting as `viewerId` may see it: live positions reach only those who take part
// (canParticipate); anyone else, a public event's passers-by and those still invited
// included, sees at most their own.
Meeting sharesSeenBy(Meeting meeting, std::string_view viewerId);

} // namespace rondevo::server
