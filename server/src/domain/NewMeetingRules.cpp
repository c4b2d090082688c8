/*
 * Builds and edits meetings from what a client sent, with the same small checks on both paths,
 * each throwing HttpError 400. meetingFrom checks the whole request before it fills in a meeting;
 * changedMeeting checks and applies one field after another on its own copy, which is dropped if a
 * later field fails. Nothing is stored here. The remaining functions compare two states of a
 * meeting, test its start against the clock and build one notification per recipient.
 */
#include "domain/NewMeetingRules.h"

#include "base/Random.h"
#include "domain/InputLimits.h"
#include "domain/TextRules.h"
#include "http/HttpError.h"
#include "time/DateTools.h"

#include <algorithm>

namespace rondevo::server {

namespace {

// Gives a missing venue field a single form, no value, and lets an edit clear the field by sending
// an empty string.
std::optional<std::string> unlessEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

void requireTitle(const std::string& title) {
    requireText(title, "Title", limits::meetingTitle);
}
// The only text here that is passed Lines::Several; the others take the default.
void requireDescription(const std::string& description) {
    requireOptionalText(description, "Description", limits::meetingDescription, Lines::Several);
}
void requireEmoji(const std::string& emoji) {
    requireOptionalText(emoji, "Emoji", limits::emoji);
}
void requireVenueName(const std::string& name) {
    requireOptionalText(name, "Venue name", limits::venueName);
}
void requireVenueAddress(const std::string& address) {
    requireOptionalText(address, "Venue address", limits::venueAddress);
}
// Checked as a pair, since meetingDate reads both together and returns no value when either is
// wrong.
void requireDateAndTime(const std::string& date, const std::string& time) {
    if (!DateTools::meetingDate(date, time))
        throw HttpError(400, "Date and time must be a real date (yyyy-MM-dd) and time (HH:mm)");
}
// Both ends are included: 2 and 1000 pass, 1 and 1001 do not. Callers must first make sure that
// the meeting is public.
void requireCapacity(std::int64_t capacity) {
    if (capacity < limits::minCapacity || capacity > limits::maxCapacity)
        throw HttpError(400, "Capacity of a public meeting must be 2 to 1000");
}

} // namespace

Meeting meetingFrom(const NewMeeting& request, std::string_view organiserId, std::string id) {
    requireTitle(request.title);
    requireDescription(request.description);
    requireEmoji(request.emoji);
    requireVenueName(request.venueName);
    requireVenueAddress(request.venueAddress);
    // Counts the list as sent, before repeated ids are dropped below: 101 entries are refused even
    // if they all name one person.
    if (request.memberIds.size() > limits::invitees)
        throw HttpError(400, "A meeting can invite at most 100 people at once");
    requireDateAndTime(request.date, request.time);
    if (request.type == MeetingType::Other)
        throw HttpError(400, "Type must be \"private\" or \"public\"");
    const bool isPublic = request.type == MeetingType::Public;
    // A capacity sent with a private meeting is ignored here, whereas changedMeeting refuses it.
    if (isPublic)
        requireCapacity(request.capacity);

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

    // The organiser comes first and has already accepted. Each invited id is compared with the
    // list built so far, so organiser A inviting B, A and B again ends up with A accepted and B
    // pending, once each. Scanning the list for every id stays cheap because at most 100 ids get
    // this far.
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

// An absent field keeps its old value, while an empty one counts as a change: it puts the emoji
// back to the pin and clears a venue field. The meeting is taken by value, so a caller that kept
// the original can compare the two with changesAnything.
Meeting changedMeeting(Meeting meeting, const MeetingChanges& changes) {
    if (changes.title) {
        requireTitle(*changes.title);
        meeting.title = *changes.title;
    }
    if (changes.description) {
        requireDescription(*changes.description);
        meeting.description = *changes.description;
    }
    if (changes.emoji) {
        requireEmoji(*changes.emoji);
        meeting.emoji = changes.emoji->empty() ? "📍" : *changes.emoji;
    }
    if (changes.venueName) {
        requireVenueName(*changes.venueName);
        meeting.venueName = unlessEmpty(*changes.venueName);
    }
    if (changes.venueAddress) {
        requireVenueAddress(*changes.venueAddress);
        meeting.venueAddress = unlessEmpty(*changes.venueAddress);
    }
    // When only one half is sent, it is checked together with the stored other half: a new time of
    // 18:30 on a meeting of 2025-03-01 is checked as 2025-03-01 18:30. Neither half is assigned
    // until the pair has passed.
    if (changes.date || changes.time) {
        const std::string date = changes.date.value_or(meeting.date);
        const std::string time = changes.time.value_or(meeting.time);
        requireDateAndTime(date, time);
        meeting.date = date;
        meeting.time = time;
    }
    if (changes.capacity) {
        if (meeting.type != MeetingType::Public)
            throw HttpError(400, "Only a public meeting has a capacity");
        requireCapacity(*changes.capacity);
        meeting.capacity = *changes.capacity;
    }
    // A status other than Planning stays as it is, so choosing a place moves a meeting forward but
    // never back.
    if (changes.confirmedLocationId) {
        meeting.confirmedLocationId = *changes.confirmedLocationId;
        // Settling the place settles the meeting, as the poll's end does.
        if (meeting.status == MeetingStatus::Planning)
            meeting.status = MeetingStatus::Confirmed;
    }
    return meeting;
}

// Covers the fields that changedMeeting can set, and the status because choosing a place may move
// it. A field made editable there has to be added here too, or an edit of that field alone would
// count as no change.
bool changesAnything(const Meeting& before, const Meeting& after) {
    return before.title != after.title || before.description != after.description ||
           before.emoji != after.emoji || before.date != after.date || before.time != after.time ||
           before.venueName != after.venueName || before.venueAddress != after.venueAddress ||
           before.capacity != after.capacity ||
           before.confirmedLocationId != after.confirmedLocationId ||
           !(before.status == after.status);
}

// Recipients are taken as given: an id listed twice gets two notifications, each with an id of its
// own, and an empty list gives none.
std::vector<AppNotification> meetingNotices(const Meeting& meeting, std::string_view type,
                                            const std::vector<std::string>& recipients,
                                            const std::string& createdAt) {
    std::vector<AppNotification> notifications;
    for (const std::string& userId : recipients)
        notifications.push_back({newId(), userId, meeting.createdBy, meeting.id, std::string(type),
                                 std::nullopt, createdAt,
                                 Payload{{"meeting_title", JSONValue{meeting.title}}}});
    return notifications;
}

// The clock is cut to the minute because a start is given in whole minutes: at 12:30:45 a meeting
// at 12:30 is not yet past, one at 12:29 is. A meeting without a start counts as not past.
bool startsInThePast(const Meeting& meeting, Instant now) {
    const std::optional<Instant> start = meeting.start();
    return start && *start < std::chrono::floor<std::chrono::minutes>(now);
}

std::vector<AppNotification> invitationsFor(const Meeting& meeting,
                                            const std::vector<std::string>& invitees,
                                            const std::string& createdAt) {
    return meetingNotices(meeting, "meeting_invite", invitees, createdAt);
}

} // namespace rondevo::server
