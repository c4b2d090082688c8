/*
 * Closes due polls and completes old meetings whenever it is called, with no timer of its own.
 * MeetingSettler::settle stands in front of settleMeetings and skips it when the clock's second
 * and the data version are those last settled at. The mutex guards only that remembered pair, not
 * the work on the storage, so two threads may settle at the same time.
 */
#include "domain/MeetingLifecycle.h"

#include "base/Clock.h"
#include "base/Random.h"
#include "domain/PollOutcome.h"
#include "storage/RondevoStorage.h"
#include "time/DateTools.h"

namespace rondevo::server {

namespace {

// Everyone still taking part hears that the place is settled.
std::vector<AppNotification> pollClosedNotifications(const Meeting& meeting,
                                                     const std::string& createdAt) {
    // The organiser goes in first and is skipped in the loop, so being listed as a member too
    // brings no second notification.
    std::vector<std::string> recipients{meeting.createdBy};
    for (const MeetingMember& member : meeting.participants())
        if (member.status != MemberStatus::Declined && member.userId != meeting.createdBy)
            recipients.push_back(member.userId);
    std::vector<AppNotification> notifications;
    for (const std::string& userId : recipients)
        notifications.push_back({newId(), userId, std::nullopt, meeting.id, "poll_closed",
                                 std::nullopt, createdAt,
                                 Payload{{"meeting_title", JSONValue{meeting.title}}}});
    return notifications;
}

} // namespace

Instant pollEnd(const Meeting& meeting, Instant now, std::chrono::seconds duration) {
    const Instant end = now + duration;
    const std::optional<Instant> start = meeting.start();
    // With 24 hours to run and a meeting in 5, the poll ends in 5; a start that has passed or is
    // missing leaves the full 24.
    return start && *start > now && *start < end ? *start : end;
}

void settleMeetings(RondevoStorage& storage, Instant now) {
    const std::string nowText = formatTimestamp(now);
    for (const Meeting& meeting : storage.meetingsWithPollsDue(nowText))
        storage.closePoll(meeting.poll->id, winningPlace(*meeting.poll),
                          pollClosedNotifications(meeting, nowText));
    // At 18:00 the cutoff handed over is 15:00, three hours back.
    storage.completeMeetingsStartedBy(
        DateTools::formatter(DateTools::dayTimePattern).format(now - meetingDuration));
}

std::uint64_t MeetingSettler::settle(RondevoStorage& storage, Instant now) {
    // The version first: what settling reads after it holds at least what it stands for.
    const std::uint64_t version = storage.dataVersion();
    const auto second = std::chrono::floor<std::chrono::seconds>(now);
    {
        std::lock_guard guard(mutex_);
        if (settled_ == std::pair(second, version))
            return version;
    }
    settleMeetings(storage, now);
    {
        std::lock_guard guard(mutex_);
        // Keeps the version read before the work: a write made meanwhile, by settling or by
        // another request, leaves a mismatch, and the next call looks again. If settling throws,
        // the old pair stays and the work is retried.
        settled_ = std::pair(second, version);
    }
    return storage.dataVersion(); // past whatever settling wrote
}

} // namespace rondevo::server
