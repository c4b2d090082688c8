#pragma once

#include "rules/Statuses.h"
#include "time/Instant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

struct Place {
    std::string id;
    std::string name;
    std::string address;
    std::string category;
    double lat = 0;
    double lng = 0;
    std::string image;
    double rating = 0;
    std::string avgDistance;
    // Absent and empty are unequal to operator==, so two places can differ in this alone.
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> ratingLabel;

    static Place fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Place&, const Place&) = default;
};

struct LocationShare {
    double lat = 0;
    double lng = 0;
    std::optional<std::string> label;
    std::string sharedAt; // RFC 3339
    // The sharer came within reach of the place with this position; absent means on the way.
    std::optional<bool> arrived;

    bool hasArrived() const { return arrived.value_or(false); }

    static LocationShare fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const LocationShare&, const LocationShare&) = default;
};

struct MeetingMember {
    std::string userId;
    Wire<MemberStatus> status;
    std::optional<LocationShare> locationShare;

    static MeetingMember fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const MeetingMember&, const MeetingMember&) = default;
};

// One candidate of a poll: `locationId` refers to a place by id, and the place itself is not
// stored here.
struct PollOption {
    std::string locationId;
    std::optional<std::vector<std::string>> votes;

    // Gives an empty list when `votes` is absent. The reference may point into this option, so it
    // must not be used after the option is gone or its votes are replaced.
    const std::vector<std::string>& voteIDs() const;

    static PollOption fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const PollOption&, const PollOption&) = default;
};

struct Poll {
    std::string id;
    std::string meetingId;
    std::vector<PollOption> options;
    std::string endsAt; // RFC 3339
    std::string createdBy;

    // Closed from the instant of endsAt on, and for good when endsAt cannot be read.
    bool isOpen(Instant now = currentInstant()) const;

    static Poll fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Poll&, const Poll&) = default;
};

struct Meeting {
    std::string id;
    std::string title;
    std::string description;
    std::string date; // "yyyy-MM-dd", Vietnam time
    std::string time; // "HH:mm", Vietnam time
    Wire<MeetingType> type;
    std::optional<std::vector<MeetingMember>> members;
    Wire<MeetingStatus> status;
    std::string emoji;
    std::string createdBy;
    std::optional<std::string> venueName;
    std::optional<std::string> venueAddress;
    std::optional<std::int64_t> capacity;
    std::optional<Poll> poll;
    std::optional<std::string> confirmedLocationId;
    // How many times the organiser changed or called off the meeting: calendars are told a
    // newer copy replaces the one they hold.
    std::optional<std::int64_t> revision;

    const std::vector<MeetingMember>& participants() const;
    std::optional<Instant> start() const;
    int acceptedCount() const;

    static Meeting fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Meeting&, const Meeting&) = default;
};

// The body of a create-meeting request: every field is always written.
struct NewMeeting {
    std::string title;
    std::string description;
    std::string date;
    std::string time;
    std::string emoji;
    Wire<MeetingType> type;
    std::string venueName;
    std::string venueAddress;
    std::int64_t capacity = 0;
    std::vector<std::string> memberIds;

    // Has to be spelled out, because declaring the constructor below removes the implicit one.
    NewMeeting() = default;
    // The first eight parameters are all strings, so the compiler does not notice two of them
    // swapped; check the order at each call.
    NewMeeting(std::string title, std::string description, std::string date, std::string time,
               std::string emoji, std::string type, std::string venueName, std::string venueAddress,
               std::int64_t capacity, std::vector<std::string> memberIds);

    static NewMeeting fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const NewMeeting&, const NewMeeting&) = default;
};

// The body of an edit-meeting request: only the fields given change. An empty venue text
// removes that part of the venue.
struct MeetingChanges {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> emoji;
    std::optional<std::string> date;
    std::optional<std::string> time;
    std::optional<std::string> venueName;
    std::optional<std::string> venueAddress;
    std::optional<std::int64_t> capacity;
    std::optional<std::string> confirmedLocationId;

    static MeetingChanges fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const MeetingChanges&, const MeetingChanges&) = default;
};

} // namespace rondevo
