#pragma once

#include "records/Snapshot.h"
#include "screen/RowListModel.h"
#include "time/Instant.h"

#include <vector>

namespace rondevo {

// Notifications as list rows. Roles: id, title, unread, typeLine ("meeting_invite" reads
// "Meeting Invite"), meetingId and hasMeeting, and the age of createdAt — hasTime, timeUnit,
// timeCount, timeFuture (see RelativeAge) — when createdAt is a valid timestamp.
class NotificationListModel : public RowListModel {
    Q_OBJECT

public:
    explicit NotificationListModel(QObject* parent = nullptr);

    void setNotifications(const std::vector<AppNotification>& notifications, Instant now);

    // Every "_" a blank, then each word's first letter upper case and the rest lower case.
    static QString typeLine(const std::string& type);
};

} // namespace rondevo
