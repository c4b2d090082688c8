#include "domain/MeetingAccess.h"

namespace rondevo::server {

const MeetingMember* memberRow(const Meeting& meeting, std::string_view userId) {
    for (const MeetingMember& member : meeting.participants())
        if (member.userId == userId)
            return &member;
    return nullptr;
}

bool canSee(const Meeting& meeting, std::string_view userId) {
    return meeting.type == "public" || meeting.createdBy == userId ||
           memberRow(meeting, userId) != nullptr;
}

bool canParticipate(const Meeting& meeting, std::string_view userId) {
    if (meeting.createdBy == userId)
        return true;
    const MeetingMember* member = memberRow(meeting, userId);
    return member && member->status == "accepted";
}

Meeting sharesSeenBy(Meeting meeting, std::string_view viewerId) {
    if (canParticipate(meeting, viewerId) || !meeting.members)
        return meeting;
    for (MeetingMember& member : *meeting.members)
        if (member.userId != viewerId)
            member.locationShare.reset();
    return meeting;
}

} // namespace rondevo::server
