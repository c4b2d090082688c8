/*
 * Defines the JSON conversions of the server's reply records through one macro, including
 * PollResponse, which is declared in a separate header.
 */
#include "records/Replies.h"

#include "records/Fields.h"
#include "records/PollResponse.h"

namespace rondevo {

RONDEVO_JSON_RECORD(OKResponse)
RONDEVO_JSON_RECORD(MeetingResponse)
RONDEVO_JSON_RECORD(PollResponse)
RONDEVO_JSON_RECORD(SquadResponse)
RONDEVO_JSON_RECORD(SquadInvitationResponse)
RONDEVO_JSON_RECORD(CurrentResponse)
RONDEVO_JSON_RECORD(AvatarResponse)
RONDEVO_JSON_RECORD(Challenge)
RONDEVO_JSON_RECORD(Failure)

} // namespace rondevo
