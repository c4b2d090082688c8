#pragma once

#include "records/Account.h"
#include "records/Snapshot.h"
#include "storage/SqliteDatabase.h"

#include <vector>

namespace rondevo::server {

// Row mapping shared by the files of SqliteRondevoStorage.

// The columns readProfile expects, in order, for a query over `users`.
inline constexpr std::string_view profileColumns =
    "id, name, initials, color, lat, lng, area, email, avatar_file, share_my_location, "
    "meeting_invites, poll_reminders, private_account";

// The public events a snapshot lists: those not over yet, the soonest first, at most ?2 of
// them (with their creator, for the people they bring into the snapshot).
inline constexpr std::string_view listedPublicMeetings =
    "SELECT id, created_by FROM meetings WHERE type = 'public' AND status <> 'completed'"
    " ORDER BY date, time, created_at, id LIMIT ?2";

// Settings are filled only when asked for: they are the owner's business.
Profile readProfile(const Statement& row, bool withSettings);

void insertNotifications(SqliteDatabase::Lock& lock,
                         const std::vector<AppNotification>& notifications);

} // namespace rondevo::server
