#pragma once

#include "records/Meeting.h"
#include "rules/MeetingRules.h"
#include "time/Instant.h"

#include <string_view>

namespace rondevo::server {

// The server's side of the meeting rules (rules/MeetingRules.h decides who may do what).

// Throws the HttpError that answers a refused action: 404 for a meeting the user may not see,
// 403 for someone who does not take part, 409 for what the meeting's state rules out.
void requirePermitted(const Meeting& meeting, std::string_view userId, MeetingAction action,
                      Instant now);

// The meeting as `viewerId` may see it: live positions reach only those who take part
// (takesPart); anyone else, a public event's passers-by and those still invited included,
// sees at most their own.
Meeting sharesSeenBy(Meeting meeting, std::string_view viewerId);

} // namespace rondevo::server
