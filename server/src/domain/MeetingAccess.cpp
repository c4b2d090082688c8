#include "domain/MeetingAccess.h"

#include "http/HttpError.h"

namespace rondevo::server {

void requirePermitted(const Meeting& meeting, std::string_view userId, MeetingAction action,
                      Instant now) {
    switch (refusal(meeting, userId, action, now)) {
    case Refusal::None:
        return;
    case Refusal::Unseen:
        throw HttpError(404, "Not found");
    case Refusal::Organiser:
        throw HttpError(409, "The organizer cannot answer their own meeting");
    case Refusal::NotInvited:
        throw HttpError(409, "You have no invitation to this meeting");
    case Refusal::NotPublic:
        throw HttpError(409, "Only public events can be joined");
    case Refusal::NotParticipant:
        throw HttpError(403, "Only the organizer or accepted members can take part in the poll");
    case Refusal::NotMember:
        throw HttpError(403, "Only members of the meeting can share their location");
    case Refusal::NotPlanning:
        throw HttpError(409, "Places can be suggested only while the meeting is being planned");
    case Refusal::PollClosed:
        throw HttpError(409, "The poll is closed");
    case Refusal::TakenPlace:
        throw HttpError(409, "This meeting has already taken place");
    }
}

Meeting sharesSeenBy(Meeting meeting, std::string_view viewerId) {
    if (takesPart(meeting, viewerId) || !meeting.members)
        return meeting;
    for (MeetingMember& member : *meeting.members)
        if (member.userId != viewerId)
            member.locationShare.reset();
    return meeting;
}

} // namespace rondevo::server
