/*
 * Stores meetings with their members, polls and location shares, and reads them back. Reads of
 * whole meetings go through readMeeting, which puts one together from its row, its members and its
 * poll; the list methods collect ids first and then read them one by one. Larger changes run in
 * database_.transaction, so their statements and notifications stand or fall together, while the
 * smaller ones hold a plain lock. Changes to a meeting, its members or its poll are announced
 * while that lock is held. A cancelled meeting is known by cancelled_at, not by its status column.
 */
#include "storage/Database.h"
#include "storage/SqlRondevoRows.h"
#include "storage/SqlRondevoStorage.h"

namespace rondevo::server {

namespace {

// Builds the options in position order, then sorts the votes into them, so the votes of an option
// stand in the order they were cast, with rowid settling equal times. A vote for a location that
// is not among the options is left out. A closed poll is returned as well, since closed is not
// part of the query.
std::optional<Poll> readPoll(Database::Lock& lock, const std::string& meetingId) {
    auto row = lock.prepare("SELECT id, ends_at, created_by FROM polls WHERE meeting_id = ?1");
    if (!row.bindAll(meetingId).step())
        return std::nullopt;
    Poll poll{row.text(0), meetingId, {}, row.text(1), row.text(2)};
    auto options =
        lock.prepare("SELECT location_id FROM poll_options WHERE poll_id = ?1 ORDER BY position");
    options.bindAll(poll.id);
    // The vote list is created empty here, so an option nobody chose still has one and the loop
    // below can add to it.
    while (options.step())
        poll.options.push_back({options.text(0), std::vector<std::string>{}});
    auto votes = lock.prepare(
        "SELECT location_id, user_id FROM poll_votes WHERE poll_id = ?1 ORDER BY voted_at, rowid");
    votes.bindAll(poll.id);
    while (votes.step()) {
        for (PollOption& option : poll.options)
            if (option.locationId == votes.text(0))
                option.votes->push_back(votes.text(1));
    }
    return poll;
}

// Values are read by their position in the SELECT list, so a column added in the middle would
// shift the ones after it; add new ones at the end, after revision at 14. The members and the poll
// are read under the caller's lock too.
std::optional<Meeting> readMeeting(Database::Lock& lock, std::string_view meetingId) {
    auto row = lock.prepare("SELECT id, title, description, date, time, type, status, emoji, "
                            "created_by, venue_name, venue_address, capacity, "
                            "confirmed_location_id, cancelled_at, revision FROM meetings "
                            "WHERE id = ?1");
    if (!row.bindAll(meetingId).step())
        return std::nullopt;
    Meeting meeting;
    meeting.id = row.text(0);
    meeting.title = row.text(1);
    meeting.description = row.text(2);
    meeting.date = row.text(3);
    meeting.time = row.text(4);
    meeting.type = Wire<MeetingType>::fromWire(row.text(5));
    meeting.status = Wire<MeetingStatus>::fromWire(row.text(6));
    meeting.emoji = row.text(7);
    meeting.createdBy = row.text(8);
    meeting.venueName = row.optionalText(9);
    meeting.venueAddress = row.optionalText(10);
    meeting.capacity = row.optionalInteger(11);
    meeting.confirmedLocationId = row.optionalText(12);
    // Calling off outlasts whatever the clock does to the status underneath.
    if (!row.isNull(13))
        meeting.status = MeetingStatus::Cancelled;
    meeting.revision = row.integer(14);

    auto members =
        lock.prepare("SELECT user_id, status, share_lat, share_lng, share_label, "
                     "shared_at, share_arrived FROM meeting_members WHERE meeting_id = ?1 "
                     "ORDER BY position");
    members.bindAll(meeting.id);
    // Created even when no rows follow, so a meeting without members has an empty list rather than
    // a missing one.
    meeting.members.emplace();
    while (members.step()) {
        MeetingMember member{members.text(0), Wire<MemberStatus>::fromWire(members.text(1)),
                             std::nullopt};
        // Whether there is a share hangs on shared_at alone; while it is null, the other share
        // columns are not read. Arrival is given as true or left out, so a stored 0 becomes
        // nullopt, not false.
        if (!members.isNull(5))
            member.locationShare = LocationShare{
                members.real(2), members.real(3), members.optionalText(4), members.text(5),
                members.integer(6) != 0 ? std::optional(true) : std::nullopt};
        meeting.members->push_back(std::move(member));
    }
    meeting.poll = readPoll(lock, meeting.id);
    return meeting;
}

// The status column holds where planning stands; being called off is kept apart (cancelled_at),
// so that it outlasts whatever the clock does to the status. None: the column stays as it is.
std::optional<std::string> statusColumn(const Meeting& meeting) {
    // The null needs a COALESCE in the statement it is bound to: createMeeting falls back to
    // Planning, updateMeeting to the status already stored.
    if (meeting.status == MeetingStatus::Cancelled)
        return std::nullopt;
    return meeting.status.wire();
}

// All ids are collected before the first meeting is read, so the id query is finished when
// readMeeting starts its own on the same lock. The order of the query is kept, and an id without a
// meeting is skipped.
std::vector<Meeting> readMeetings(Database::Lock& lock, Statement& ids) {
    std::vector<std::string> found;
    while (ids.step())
        found.push_back(ids.text(0));
    std::vector<Meeting> meetings;
    for (const std::string& id : found)
        if (auto meeting = readMeeting(lock, id))
            meetings.push_back(std::move(*meeting));
    return meetings;
}

} // namespace

std::optional<Meeting> SqlRondevoStorage::meeting(std::string_view meetingId) {
    auto lock = database_.lock();
    return readMeeting(lock, meetingId);
}

// Membership is tested with IN rather than a join, so a creator who is also a member gets the
// meeting once. Cancelled and completed meetings are included.
std::vector<Meeting> SqlRondevoStorage::meetingsOf(std::string_view userId) {
    auto lock = database_.lock();
    auto ids = lock.prepare("SELECT id FROM meetings WHERE created_by = ?1 OR id IN "
                            "(SELECT meeting_id FROM meeting_members WHERE user_id = ?1) "
                            "ORDER BY date, time, created_at, id");
    ids.bindAll(userId);
    return readMeetings(lock, ids);
}

std::vector<Meeting> SqlRondevoStorage::publicMeetings() {
    auto lock = database_.lock();
    // The inner query is built around the placeholder handed to it, so ?1 has to remain the
    // parameter bound below.
    auto ids = lock.prepare("SELECT id FROM (" + listedPublicMeetings("?1") + ") listed");
    ids.bindAll(static_cast<std::int64_t>(publicEventsInSnapshot));
    return readMeetings(lock, ids);
}

// The parameters are numbered, so ?15 and ?16 can stand out of order in the text. A meeting that
// arrives already cancelled gets Planning in its status column and createdAt as cancelled_at, and
// readMeeting then reports it as Cancelled.
void SqlRondevoStorage::createMeeting(const Meeting& meeting, std::string_view createdAt,
                                      const std::vector<AppNotification>& notifications) {
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("INSERT INTO meetings (id, title, description, date, time, type, status, "
                     "emoji, created_by, venue_name, venue_address, capacity, "
                     "confirmed_location_id, created_at, cancelled_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                     "?6, COALESCE(?7, ?15), ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?16)")
            .bindAll(meeting.id, meeting.title, meeting.description, meeting.date, meeting.time,
                     meeting.type.wire(), statusColumn(meeting), meeting.emoji, meeting.createdBy,
                     meeting.venueName, meeting.venueAddress, meeting.capacity,
                     meeting.confirmedLocationId, createdAt, wireName(MeetingStatus::Planning),
                     meeting.status == MeetingStatus::Cancelled ? std::optional(createdAt)
                                                                : std::nullopt)
            .run();
        // Positions follow the order of the list, so three members get 0, 1 and 2, and readMeeting
        // sorts by them. Location shares are not written here.
        std::int64_t position = 0;
        for (const MeetingMember& member : meeting.participants())
            lock.prepare("INSERT INTO meeting_members (meeting_id, user_id, status, position) "
                         "VALUES (?1, ?2, ?3, ?4)")
                .bindAll(meeting.id, member.userId, member.status.wire(), position++)
                .run();
        insertNotifications(lock, notifications);
        lock.announce(Change::meeting(meeting.id, "meeting"));
    });
}

// Check and insert share one transaction, so the seat count still holds when the member is added.
// Someone already accepted is answered first, and so is not told that a meeting they are in is
// full.
JoinResult SqlRondevoStorage::joinPublicMeeting(std::string_view meetingId,
                                                std::string_view userId) {
    const std::string_view accepted = wireName(MemberStatus::Accepted);
    return database_.transaction([&](Database::Lock& lock) {
        auto current = lock.prepare(
            "SELECT status FROM meeting_members WHERE meeting_id = ?1 AND user_id = ?2");
        if (current.bindAll(meetingId, userId).step() &&
            fromWire<MemberStatus>(current.text(0)) == MemberStatus::Accepted)
            return JoinResult::AlreadyAccepted;
        auto seats = lock.prepare(
            "SELECT capacity, (SELECT COUNT(*) FROM meeting_members WHERE meeting_id = ?1 "
            "AND status = ?2) FROM meetings WHERE id = ?1");
        seats.bindAll(meetingId, accepted).step();
        // Only accepted members take a seat. With a capacity of 10, the join goes through at 9
        // accepted and is refused at 10; a null capacity means no limit.
        if (const auto capacity = seats.optionalInteger(0);
            capacity && seats.integer(1) >= *capacity)
            return JoinResult::Full;
        // A new member goes to the end: after positions 0, 1 and 4 comes 5, and in an empty
        // meeting -1 + 1 gives 0. Someone who already has a row keeps their position and only
        // changes status.
        lock.prepare("INSERT INTO meeting_members (meeting_id, user_id, status, position) "
                     "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(position), -1) + 1 FROM "
                     "meeting_members WHERE meeting_id = ?1)) "
                     "ON CONFLICT (meeting_id, user_id) DO UPDATE SET status = ?3")
            .bindAll(meetingId, userId, accepted)
            .run();
        lock.announce(Change::meeting(meetingId, "answer"));
        return JoinResult::Joined;
    });
}

// The revision is raised from the stored value, not from meeting.revision, so an old copy cannot
// set it back. Type, creator, members, poll and cancelled_at are not written, so changes to those
// in the passed meeting have no effect here.
void SqlRondevoStorage::updateMeeting(const Meeting& meeting,
                                      const std::vector<AppNotification>& notifications) {
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("UPDATE meetings SET title = ?2, description = ?3, emoji = ?4, date = ?5, "
                     "time = ?6, venue_name = ?7, venue_address = ?8, capacity = ?9, "
                     "confirmed_location_id = ?10, status = COALESCE(?11, status), "
                     "revision = revision + 1 WHERE id = ?1")
            .bindAll(meeting.id, meeting.title, meeting.description, meeting.emoji, meeting.date,
                     meeting.time, meeting.venueName, meeting.venueAddress, meeting.capacity,
                     meeting.confirmedLocationId, statusColumn(meeting))
            .run();
        insertNotifications(lock, notifications);
        lock.announce(Change::meeting(meeting.id, "meeting"));
    });
}

// A second call keeps the first cancellation time and does not raise the revision again. The
// poll's end is only ever moved earlier: cancelled at 18:00, a poll ending at 20:00 now ends at
// 18:00, while one that ended at 17:00 stays as it was. Being closed also keeps it out of
// meetingsWithPollsDue.
void SqlRondevoStorage::cancelMeeting(std::string_view meetingId, std::string_view cancelledAt,
                                      const std::vector<AppNotification>& notifications) {
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("UPDATE meetings SET cancelled_at = ?2, revision = revision + 1 "
                     "WHERE id = ?1 AND cancelled_at IS NULL")
            .bindAll(meetingId, cancelledAt)
            .run();
        // Settling would otherwise confirm a place for a meeting nobody goes to.
        lock.prepare("UPDATE polls SET closed = 1, ends_at = CASE WHEN ends_at > ?2 THEN ?2 "
                     "ELSE ends_at END WHERE meeting_id = ?1")
            .bindAll(meetingId, cancelledAt)
            .run();
        // Nulling shared_at is what ends the shares for readMeeting; the other columns are cleared
        // so that no position stays stored.
        lock.prepare("UPDATE meeting_members SET share_lat = NULL, share_lng = NULL, "
                     "share_label = NULL, shared_at = NULL WHERE meeting_id = ?1")
            .bindAll(meetingId)
            .run();
        insertNotifications(lock, notifications);
        lock.announce(Change::meeting(meetingId, "cancelled"));
    });
}

// The votes go along with the membership, or readPoll would still list someone who has left. The
// other members' positions are not renumbered; a gap does no harm, since positions are only sorted
// by and counted on from the highest.
void SqlRondevoStorage::leaveMeeting(std::string_view meetingId, std::string_view userId) {
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("DELETE FROM poll_votes WHERE user_id = ?2 AND poll_id IN "
                     "(SELECT id FROM polls WHERE meeting_id = ?1)")
            .bindAll(meetingId, userId)
            .run();
        lock.prepare("DELETE FROM meeting_members WHERE meeting_id = ?1 AND user_id = ?2")
            .bindAll(meetingId, userId)
            .run();
        lock.announce(Change::meeting(meetingId, "answer"));
    });
}

// Changes an existing row and does not add one. Capacity is not looked at, unlike in
// joinPublicMeeting, so that is up to the caller.
void SqlRondevoStorage::setMemberStatus(std::string_view meetingId, std::string_view userId,
                                        MemberStatus status) {
    auto lock = database_.lock();
    lock.prepare("UPDATE meeting_members SET status = ?3 WHERE meeting_id = ?1 AND user_id = ?2")
        .bindAll(meetingId, userId, wireName(status))
        .run();
    lock.announce(Change::meeting(meetingId, "answer"));
}

// An empty share stops the sharing, and then no member row is created. For someone who already has
// a row the insert does nothing, so their status stays. SQLite needs the WHERE true: without it,
// the ON after a SELECT could be read as part of a join.
void SqlRondevoStorage::setLocationShare(std::string_view meetingId, std::string_view userId,
                                         const std::optional<LocationShare>& share) {
    auto lock = database_.lock();
    // The organiser may not have a member row of their own (older data): give them one.
    if (share)
        lock.prepare("INSERT INTO meeting_members (meeting_id, user_id, status, position) "
                     "SELECT ?1, ?2, ?3, (SELECT COALESCE(MAX(position), -1) + 1 "
                     "FROM meeting_members WHERE meeting_id = ?1) WHERE true "
                     "ON CONFLICT DO NOTHING")
            .bindAll(meetingId, userId, wireName(MemberStatus::Accepted))
            .run();
    // All five share columns are written each time, so nothing of an earlier share remains: a new
    // one without a label clears the old label, and an empty share sets four nulls and
    // share_arrived to false.
    lock.prepare("UPDATE meeting_members SET share_lat = ?3, share_lng = ?4, share_label = ?5, "
                 "shared_at = ?6, share_arrived = ?7 WHERE meeting_id = ?1 AND user_id = ?2")
        .bindAll(
            meetingId, userId, share ? std::optional(share->lat) : std::nullopt,
            share ? std::optional(share->lng) : std::nullopt, share ? share->label : std::nullopt,
            share ? std::optional(share->sharedAt) : std::nullopt, share && share->hasArrived())
        .run();
    lock.announce(Change::position(meetingId, userId));
}

// Another notification counts as the same when user, type and meeting match, whatever else it
// says. The look and the insert happen under one lock.
bool SqlRondevoStorage::addNotificationOnce(const AppNotification& notification) {
    auto lock = database_.lock();
    auto sent = lock.prepare("SELECT 1 FROM notifications WHERE user_id = ?1 AND type = ?2 AND "
                             "meeting_id = ?3 LIMIT 1");
    if (sent.bindAll(notification.userId, notification.type, notification.meetingId).step())
        return false;
    insertNotifications(lock, {notification});
    return true;
}

// Date and time are joined and compared as text, so dayTime needs the same layout as the columns:
// a meeting at "2030-05-02 09:00" is due from exactly that value on. Cancelled meetings are
// completed as well, but readMeeting goes on reporting them as Cancelled.
void SqlRondevoStorage::completeMeetingsStartedBy(std::string_view dayTime) {
    auto lock = database_.lock();
    // Asked on every request: look first, so that reads stay reads when nothing is due.
    constexpr std::string_view due = "status <> ?2 AND date || ' ' || time <= ?1";
    const std::string_view completed = wireName(MeetingStatus::Completed);
    auto any = lock.prepare("SELECT id FROM meetings WHERE " + std::string(due));
    any.bindAll(dayTime, completed);
    std::vector<std::string> ids;
    while (any.step())
        ids.push_back(any.text(0));
    if (ids.empty())
        return;
    // Uses the same condition and bindings as the look above, so the meetings changed here are the
    // ones announced below. Both statements depend on ?1 being the time and ?2 the completed
    // status.
    lock.prepare("UPDATE meetings SET status = ?2 WHERE " + std::string(due))
        .bindAll(dayTime, completed)
        .run();
    for (const std::string& id : ids)
        lock.announce(Change::meeting(id, "meeting"));
}

// Takes the lock itself, although setVote and closePoll call it while holding theirs, so it
// depends on lock() being able to nest within a thread.
std::optional<std::string> SqlRondevoStorage::meetingOfPoll(std::string_view pollId) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT meeting_id FROM polls WHERE id = ?1");
    if (!row.bindAll(pollId).step())
        return std::nullopt;
    return row.text(0);
}

// newPollId is used only if the meeting has no poll yet. Otherwise the insert gives way to the
// existing poll, which keeps its end time and creator, so callers have to go on with the returned
// id and not the one they passed.
std::string SqlRondevoStorage::addPollOptions(std::string_view meetingId,
                                              std::string_view newPollId, std::string_view endsAt,
                                              std::string_view createdBy,
                                              const std::vector<std::string>& locationIds) {
    return database_.transaction([&](Database::Lock& lock) {
        lock.prepare("INSERT INTO polls (id, meeting_id, ends_at, created_by) "
                     "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING")
            .bindAll(newPollId, meetingId, endsAt, createdBy)
            .run();
        auto poll = lock.prepare("SELECT id FROM polls WHERE meeting_id = ?1");
        poll.bindAll(meetingId).step();
        const std::string pollId = poll.text(0);
        // New options go after the existing ones: with 0 and 1 taken, the next gets 2. The
        // position is worked out for each insert, so it takes in the options added just before.
        for (const std::string& locationId : locationIds)
            lock.prepare("INSERT INTO poll_options (poll_id, location_id, position) "
                         "VALUES (?1, ?2, (SELECT COALESCE(MAX(position), -1) + 1 FROM "
                         "poll_options WHERE poll_id = ?1)) ON CONFLICT DO NOTHING")
                .bindAll(pollId, locationId)
                .run();
        lock.announce(Change::meeting(meetingId, "poll"));
        return pollId;
    });
}

// A user has one vote in a poll: voting again replaces both place and time, so the vote moves
// behind those cast in between. Whether the poll is still open and offers this location is for the
// caller to check.
void SqlRondevoStorage::setVote(std::string_view pollId, std::string_view userId,
                                std::string_view locationId, std::string_view votedAt) {
    auto lock = database_.lock();
    lock.prepare("INSERT INTO poll_votes (poll_id, user_id, location_id, voted_at) "
                 "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (poll_id, user_id) DO UPDATE SET "
                 "location_id = excluded.location_id, voted_at = excluded.voted_at")
        .bindAll(pollId, userId, locationId, votedAt)
        .run();
    if (const auto meetingId = meetingOfPoll(pollId))
        lock.announce(Change::meeting(*meetingId, "poll"));
}

// A poll is due at the very moment it ends, and those that ended first come first. The times are
// compared as stored, so now has to be in the same form as ends_at.
std::vector<Meeting> SqlRondevoStorage::meetingsWithPollsDue(std::string_view now) {
    auto lock = database_.lock();
    auto ids = lock.prepare("SELECT meeting_id FROM polls WHERE closed = 0 AND ends_at <= ?1 "
                            "ORDER BY ends_at, id");
    ids.bindAll(now);
    return readMeetings(lock, ids);
}

// Closing works once: only the call that turns closed from 0 to 1 goes on to confirm the place and
// add the notifications, and a later one gets false and changes nothing. Without a winner the poll
// is closed and the meeting's row stays as it is.
bool SqlRondevoStorage::closePoll(std::string_view pollId, const std::optional<std::string>& winner,
                                  const std::vector<AppNotification>& notifications) {
    return database_.transaction([&](Database::Lock& lock) {
        lock.prepare("UPDATE polls SET closed = 1 WHERE id = ?1 AND closed = 0")
            .bindAll(pollId)
            .run();
        // Has to come straight after the update, before another statement changes the count.
        if (lock.changes() == 0)
            return false;
        // Only a meeting still in Planning moves to Confirmed. One that is already Completed keeps
        // that status but still gets the winning location.
        if (winner)
            lock.prepare("UPDATE meetings SET confirmed_location_id = ?2, status = CASE status "
                         "WHEN ?3 THEN ?4 ELSE status END "
                         "WHERE id = (SELECT meeting_id FROM polls WHERE id = ?1)")
                .bindAll(pollId, *winner, wireName(MeetingStatus::Planning),
                         wireName(MeetingStatus::Confirmed))
                .run();
        insertNotifications(lock, notifications);
        if (const auto meetingId = meetingOfPoll(pollId))
            lock.announce(Change::meeting(*meetingId, "poll"));
        return true;
    });
}

} // namespace rondevo::server
