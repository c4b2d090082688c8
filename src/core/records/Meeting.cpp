/*
 * Answers questions about meetings and polls from their stored fields, which stay in the form they
 * travel in. Absent lists are read as empty ones, and dates are parsed on each call rather than
 * cached.
 */
#include "records/Meeting.h"

#include "records/Fields.h"
#include "time/DateTools.h"

#include <algorithm>

namespace rondevo {

namespace {
// Shared empty lists let the accessors return a reference even when the optional holds nothing.
// When it holds a list, the reference points into the record and lives no longer than that.
const std::vector<std::string> noVotes;
const std::vector<MeetingMember> noMembers;
} // namespace

const std::vector<std::string>& PollOption::voteIDs() const {
    return votes ? *votes : noVotes;
}

// A poll is closed from the exact instant of endsAt on, and also when that text cannot be parsed.
bool Poll::isOpen(Instant now) const {
    const auto end = DateTools::isoDate(endsAt);
    return end && *end > now;
}

const std::vector<MeetingMember>& Meeting::participants() const {
    return members ? *members : noMembers;
}

std::optional<Instant> Meeting::start() const {
    return DateTools::meetingDate(date, time);
}

int Meeting::acceptedCount() const {
    const auto& all = participants();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const MeetingMember& member) {
        return member.status == MemberStatus::Accepted;
    }));
}

// The type arrives as text and is converted through Wire. Inside the parentheses the names mean
// the parameters, not the members.
NewMeeting::NewMeeting(std::string title, std::string description, std::string date,
                       std::string time, std::string emoji, std::string type, std::string venueName,
                       std::string venueAddress, std::int64_t capacity,
                       std::vector<std::string> memberIds)
    : title(std::move(title))
    , description(std::move(description))
    , date(std::move(date))
    , time(std::move(time))
    , emoji(std::move(emoji))
    , type(Wire<MeetingType>::fromWire(std::move(type)))
    , venueName(std::move(venueName))
    , venueAddress(std::move(venueAddress))
    , capacity(capacity)
    , memberIds(std::move(memberIds)) {}

RONDEVO_JSON_RECORD(Place)
RONDEVO_JSON_RECORD(LocationShare)
RONDEVO_JSON_RECORD(MeetingMember)
RONDEVO_JSON_RECORD(PollOption)
RONDEVO_JSON_RECORD(Poll)
RONDEVO_JSON_RECORD(Meeting)
RONDEVO_JSON_RECORD(NewMeeting)
RONDEVO_JSON_RECORD(MeetingChanges)

} // namespace rondevo
