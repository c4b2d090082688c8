/*
 * Decides what a user may do with a meeting, judging by its status, type, poll, creator and member
 * rows. The small predicates build on one another, and refusal() combines them into a single
 * reason or none. Nothing is stored between calls: the answer follows from the meeting, the user
 * and the instant passed in. When several reasons apply, the order of the checks settles which one
 * the caller gets.
 */
#include "rules/MeetingRules.h"

namespace rondevo {

const MeetingMember* memberRow(const Meeting& meeting, std::string_view userId) {
    // The result points into the list that participants() returns, so it must not outlive that
    // list or a change to it. If a user has two rows, the first one decides.
    for (const MeetingMember& member : meeting.participants())
        if (member.userId == userId)
            return &member;
    return nullptr;
}

bool isOrganiser(const Meeting& meeting, std::string_view userId) {
    return meeting.createdBy == userId;
}

bool hasAccepted(const Meeting& meeting, std::string_view userId) {
    const MeetingMember* member = memberRow(meeting, userId);
    return member && member->status == MemberStatus::Accepted;
}

bool takesPart(const Meeting& meeting, std::string_view userId) {
    return isOrganiser(meeting, userId) || hasAccepted(meeting, userId);
}

bool isMember(const Meeting& meeting, std::string_view userId) {
    if (isOrganiser(meeting, userId))
        return true;
    const MeetingMember* member = memberRow(meeting, userId);
    // Tested against Declined rather than for Accepted, so that pending rows count as well.
    return member && member->status != MemberStatus::Declined;
}

bool awaitsAnswer(const Meeting& meeting, std::string_view userId) {
    if (isOrganiser(meeting, userId))
        return false;
    const MeetingMember* member = memberRow(meeting, userId);
    return member && member->status == MemberStatus::Pending;
}

bool canSee(const Meeting& meeting, std::string_view userId) {
    return meeting.type == MeetingType::Public || isOrganiser(meeting, userId) ||
           memberRow(meeting, userId) != nullptr;
}

bool hasTakenPlace(const Meeting& meeting) {
    return meeting.status == MeetingStatus::Completed;
}

bool isCancelled(const Meeting& meeting) {
    return meeting.status == MeetingStatus::Cancelled;
}

bool isActive(const Meeting& meeting) {
    // Defined by exclusion: a status that is neither of these two leaves the meeting active.
    return !hasTakenPlace(meeting) && !isCancelled(meeting);
}

PollState pollState(const Meeting& meeting, Instant now) {
    if (!meeting.poll)
        return PollState::None;
    return meeting.poll->isOpen(now) ? PollState::Open : PollState::Closed;
}

Refusal refusal(const Meeting& meeting, std::string_view userId, MeetingAction action,
                Instant now) {
    // Visibility is checked before the action is looked at, so someone outside a private meeting
    // gets Unseen for every action and learns nothing of its state.
    if (!canSee(meeting, userId))
        return Refusal::Unseen;
    // Whoever asked may do nothing more in a meeting that was called off but read it and take
    // their own position down; the role's own refusal still comes first.
    const auto unlessCancelled = [&]() {
        return isCancelled(meeting) ? Refusal::Cancelled : Refusal::None;
    };
    switch (action) {
    case MeetingAction::See:
        break;
    case MeetingAction::Answer:
        if (isOrganiser(meeting, userId))
            return Refusal::Organiser;
        if (!memberRow(meeting, userId))
            return Refusal::NotInvited;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        return unlessCancelled();
    case MeetingAction::Join:
        if (meeting.type != MeetingType::Public)
            return Refusal::NotPublic;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        return unlessCancelled();
    case MeetingAction::Suggest:
        if (!takesPart(meeting, userId))
            return Refusal::NotParticipant;
        // Must precede the planning check, which would otherwise report a meeting that was called
        // off as NotPlanning.
        if (isCancelled(meeting))
            return Refusal::Cancelled;
        if (meeting.status != MeetingStatus::Planning)
            return Refusal::NotPlanning;
        // The first places start the poll; once it has closed, none are added.
        if (pollState(meeting, now) == PollState::Closed)
            return Refusal::PollClosed;
        break;
    case MeetingAction::Vote:
        if (!takesPart(meeting, userId))
            return Refusal::NotParticipant;
        if (isCancelled(meeting))
            return Refusal::Cancelled;
        // Stricter than Suggest: a meeting without a poll is refused too, since None is not Open.
        // A completed meeting whose poll has closed gives PollClosed, not TakenPlace.
        if (pollState(meeting, now) != PollState::Open)
            return Refusal::PollClosed;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        break;
    case MeetingAction::PostPosition:
        if (!isMember(meeting, userId))
            return Refusal::NotMember;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        return unlessCancelled();
    case MeetingAction::TakeDownPosition:
        // The first test admits an organiser who has no row, the second a member who declined.
        // Neither completion nor cancellation is checked, so a position can still be removed
        // afterwards.
        if (!isMember(meeting, userId) && !memberRow(meeting, userId))
            return Refusal::NotMember;
        break;
    case MeetingAction::ShareLive:
        // Narrower than PostPosition: an organiser without an accepted row is refused here, as is
        // a member who has not answered.
        if (!hasAccepted(meeting, userId))
            return Refusal::NotParticipant;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        return unlessCancelled();
    case MeetingAction::Edit:
    case MeetingAction::Cancel:
        if (!isOrganiser(meeting, userId))
            return Refusal::NotOrganiser;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        return unlessCancelled();
    case MeetingAction::Leave: {
        if (isOrganiser(meeting, userId))
            return Refusal::Organiser;
        if (meeting.type != MeetingType::Public)
            return Refusal::NotPublic;
        // Only a seat or an invitation can be given up; a declined row holds neither.
        const MeetingMember* member = memberRow(meeting, userId);
        if (!member || member->status == MemberStatus::Declined)
            return Refusal::NotJoined;
        if (hasTakenPlace(meeting))
            return Refusal::TakenPlace;
        return unlessCancelled();
    }
    }
    // Reached by the actions that leave the switch with break, once none of their checks has
    // refused.
    return Refusal::None;
}

} // namespace rondevo
