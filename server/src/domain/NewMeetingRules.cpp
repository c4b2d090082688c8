#include "domain/NewMeetingRules.h"

#include "base/Random.h"
#include "domain/InputLimits.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "time/DateTools.h"

#include <algorithm>

namespace rondevo::server {

namespace {

std::optional<std::string> unlessEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

Meeting meetingFrom(const NewMeeting& request, std::string_view organiserId, std::string id) {
    requireText(request.title, "Title", limits::meetingTitle);
    requireOptionalText(request.description, "Description", limits::meetingDescription,
                        Lines::Several);
    requireOptionalText(request.emoji, "Emoji", limits::emoji);
    requireOptionalText(request.venueName, "Venue name", limits::venueName);
    requireOptionalText(request.venueAddress, "Venue address", limits::venueAddress);
    if (request.memberIds.size() > limits::invitees)
        throw HttpError(400, "A meeting can invite at most 100 people at once");
    if (!DateTools::meetingDate(request.date, request.time))
        throw HttpError(400, "Date and time must be a real date (yyyy-MM-dd) and time (HH:mm)");
    if (request.type == MeetingType::Other)
        throw HttpError(400, "Type must be \"private\" or \"public\"");
    const bool isPublic = request.type == MeetingType::Public;
    if (isPublic &&
        (request.capacity < limits::minCapacity || request.capacity > limits::maxCapacity))
        throw HttpError(400, "Capacity of a public meeting must be 2 to 1000");

    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = request.title;
    meeting.description = request.description;
    meeting.date = request.date;
    meeting.time = request.time;
    meeting.type = request.type;
    meeting.status = MeetingStatus::Planning;
    meeting.emoji = request.emoji.empty() ? "📍" : request.emoji;
    meeting.createdBy = std::string(organiserId);
    meeting.venueName = unlessEmpty(request.venueName);
    meeting.venueAddress = unlessEmpty(request.venueAddress);
    if (isPublic)
        meeting.capacity = request.capacity;

    std::vector<MeetingMember> members{
        {std::string(organiserId), MemberStatus::Accepted, std::nullopt}};
    for (const std::string& userId : request.memberIds) {
        const bool known = std::any_of(members.begin(), members.end(),
                                       [&](const MeetingMember& m) { return m.userId == userId; });
        if (!known)
            members.push_back({userId, MemberStatus::Pending, std::nullopt});
    }
    meeting.members = std::move(members);
    return meeting;
}

bool startsInThePast(const Meeting& meeting, Instant now) {
    const std::optional<Instant> start = meeting.start();
    return start && *start < std::chrono::floor<std::chrono::minutes>(now);
}

std::vector<AppNotification> invitationsFor(const Meeting& meeting,
                                            const std::vector<std::string>& invitees,
                                            const std::string& createdAt) {
    std::vector<AppNotification> notifications;
    for (const std::string& userId : invitees)
        notifications.push_back({newId(), userId, meeting.createdBy, meeting.id, "meeting_invite",
                                 std::nullopt, createdAt,
                                 Payload{{"meeting_title", JSONValue{meeting.title}}}});
    return notifications;
}

} // namespace rondevo::server
