#pragma once

#include "records/Account.h"
#include "records/Snapshot.h"
#include "rules/Statuses.h"
#include "storage/Database.h"
#include "storage/RondevoStorage.h"

#include <vector>

namespace rondevo::server {

// Row mapping shared by the files of SqlRondevoStorage.

// The columns readProfile expects, in order, for a query over `users`.
inline constexpr std::string_view profileColumns =
    "id, name, initials, color, lat, lng, area, email, avatar_file, share_my_location, "
    "meeting_invites, poll_reminders, private_account";

// The public events a snapshot lists: those not over yet nor called off, the soonest first, at most
// as many as the statement's parameter `limit` ("?2") says (with their creator, for the people they
// bring into the snapshot), and no more than publicEventsPerOrganiser of one organiser's, so
// that nobody fills every slot. Ties in time go to the event created first, then to the id.
inline std::string listedPublicMeetings(std::string_view limit) {
    return "SELECT id, created_by FROM (SELECT id, created_by, date, time, created_at,"
           " ROW_NUMBER() OVER (PARTITION BY created_by ORDER BY date, time, created_at, id)"
           " AS rank_of_organiser FROM meetings WHERE type = '" +
           std::string(wireName(MeetingType::Public)) + "' AND status <> '" +
           std::string(wireName(MeetingStatus::Completed)) +
           "' AND cancelled_at IS NULL)"
           " ranked WHERE rank_of_organiser <= " +
           std::to_string(publicEventsPerOrganiser) +
           " ORDER BY date, time, created_at, id LIMIT " + std::string(limit);
}

// Settings are filled only when asked for: they are the owner's business.
Profile readProfile(const Statement& row, bool withSettings);

void insertNotifications(Database::Lock& lock, const std::vector<AppNotification>& notifications);

} // namespace rondevo::server
