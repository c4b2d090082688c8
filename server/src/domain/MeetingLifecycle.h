#pragma once

#include "records/Meeting.h"
#include "time/Instant.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace rondevo::server {

class RondevoStorage;

// How long a meeting runs: it counts as completed from this long after its start on.
inline constexpr std::chrono::hours meetingDuration{3};
// How long a new poll stays open, unless the meeting starts sooner (--poll-seconds).
inline constexpr std::chrono::hours pollDuration{24};

// When a poll created now for this meeting ends: `duration` from now, or the meeting's start
// when that comes sooner and is still ahead.
Instant pollEnd(const Meeting& meeting, Instant now, std::chrono::seconds duration = pollDuration);

// Brings meetings up to date with the clock: closes every poll whose end has come (confirming
// its winning place and notifying the members) and completes every meeting whose start lies
// `meetingDuration` or more in the past. Runs at the start of every request, so nothing has to
// wake up at those instants.
void settleMeetings(RondevoStorage& storage, Instant now);

// Settles meetings for every request, but looks into the database only when the clock moved to
// another second or the stored data changed since the last time: a poll closes within a second
// of its end, and a busy server does not ask the database the same question for each request.
class MeetingSettler {
public:
    // Returns the data version after settling: what is read from then on holds at least it.
    std::uint64_t settle(RondevoStorage& storage, Instant now);

private:
    std::mutex mutex_;
    // The second of the clock and the data version last settled at.
    std::optional<std::pair<std::chrono::sys_seconds, std::uint64_t>> settled_;
};

} // namespace rondevo::server
