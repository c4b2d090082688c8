/*
 * Turns the verdict of the meeting rules into HTTP errors, and takes live positions out of a
 * meeting before a viewer gets it. requirePermitted decides nothing itself: it returns when there
 * is no refusal and otherwise throws the status and text that fit the reason. sharesSeenBy never
 * refuses; it returns a reduced copy.
 */
#include "domain/MeetingAccess.h"

#include "http/HttpError.h"

namespace rondevo::server {

void requirePermitted(const Meeting& meeting, std::string_view userId, MeetingAction action,
                      Instant now) {
    // There is no default case, so that compilers can warn about a Refusal without an answer here.
    // At run time such a value would leave the switch and count as permitted.
    switch (refusal(meeting, userId, action, now)) {
    case Refusal::None:
        return;
    // Answers as though the meeting did not exist, so the reply does not reveal it.
    case Refusal::Unseen:
        throw HttpError(404, "Not found");
    // The reason is the same for leaving and for answering, so the action picks the text.
    case Refusal::Organiser:
        if (action == MeetingAction::Leave)
            throw HttpError(409, "The organizer cannot leave their own meeting");
        throw HttpError(409, "The organizer cannot answer their own meeting");
    case Refusal::NotInvited:
        throw HttpError(409, "You have no invitation to this meeting");
    case Refusal::NotPublic:
        if (action == MeetingAction::Leave)
            throw HttpError(409, "Only public events can be left; decline the invitation instead");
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
    case Refusal::NotOrganiser:
        throw HttpError(403, "Only the organizer can change or cancel this meeting");
    case Refusal::NotJoined:
        throw HttpError(409, "You have not joined this event");
    case Refusal::Cancelled:
        throw HttpError(409, "This meeting has been cancelled");
    }
}

Meeting sharesSeenBy(Meeting meeting, std::string_view viewerId) {
    // Without a member list there are no positions to take out.
    if (takesPart(meeting, viewerId) || !meeting.members)
        return meeting;
    for (MeetingMember& member : *meeting.members)
        if (member.userId != viewerId)
            member.locationShare.reset();
    return meeting;
}

} // namespace rondevo::server
