#pragma once

#include "rules/Wire.h"

namespace rondevo {

// Where a meeting stands. The server moves it from planning to confirmed when its poll closes
// and to completed once it has taken place; the organiser may call it off (cancelled) at any
// time before then, for good.
enum class MeetingStatus { Planning, Confirmed, Completed, Cancelled, Other };

// A member's answer to the invitation; the organiser's own row is accepted from the start.
enum class MemberStatus { Pending, Accepted, Declined, Other };

// Who can see a meeting: its members only, or everyone (an event people join themselves).
enum class MeetingType { Private, Public, Other };

// A meeting's poll as of a given instant. Not sent as such: it follows from the poll's end.
enum class PollState { None, Open, Closed };

template <>
struct WireNames<MeetingStatus> {
    static constexpr std::array<std::pair<MeetingStatus, std::string_view>, 4> list{{
        {MeetingStatus::Planning, "planning"},
        {MeetingStatus::Confirmed, "confirmed"},
        {MeetingStatus::Completed, "completed"},
        {MeetingStatus::Cancelled, "cancelled"},
    }};
};

template <>
struct WireNames<MemberStatus> {
    static constexpr std::array<std::pair<MemberStatus, std::string_view>, 3> list{{
        {MemberStatus::Pending, "pending"},
        {MemberStatus::Accepted, "accepted"},
        {MemberStatus::Declined, "declined"},
    }};
};

template <>
struct WireNames<MeetingType> {
    static constexpr std::array<std::pair<MeetingType, std::string_view>, 2> list{{
        {MeetingType::Private, "private"},
        {MeetingType::Public, "public"},
    }};
};

} // namespace rondevo
