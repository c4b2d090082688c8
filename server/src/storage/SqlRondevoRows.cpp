/*
 * Turns a row of `users` into a Profile and writes notification rows, working on a statement or a
 * lock that the caller already holds, so the inserts belong to whatever transaction the caller has
 * open.
 */
#include "storage/SqlRondevoRows.h"

#include "storage/JsonColumns.h"

namespace rondevo::server {

// Cells are read by position, so the query must select profileColumns in that order. Columns 9 to
// 12 are the four settings, where any nonzero integer means true.
Profile readProfile(const Statement& row, bool withSettings) {
    Profile profile;
    profile.id = row.text(0);
    profile.name = row.text(1);
    profile.initials = row.text(2);
    profile.color = row.text(3);
    profile.location = {row.real(4), row.real(5), row.text(6)};
    profile.email = row.text(7);
    profile.avatar = row.optionalText(8);
    if (withSettings)
        profile.settings = ProfileSettings{row.integer(9) != 0, row.integer(10) != 0,
                                           row.integer(11) != 0, row.integer(12) != 0};
    return profile;
}

void insertNotifications(Database::Lock& lock, const std::vector<AppNotification>& notifications) {
    for (const AppNotification& notification : notifications) {
        lock.prepare("INSERT INTO notifications (id, user_id, actor_user_id, meeting_id, type, "
                     "read_at, created_at, payload) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .bindAll(notification.id, notification.userId, notification.actorUserId,
                     notification.meetingId, notification.type, notification.readAt,
                     notification.createdAt, encodePayload(notification.payload))
            .run();
        // Announced once per row: two notifications for one user make two announcements.
        lock.announce(Change::notification(notification.userId));
    }
}

} // namespace rondevo::server
