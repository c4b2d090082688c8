#pragma once

#include "records/Snapshot.h"
#include "screen/GadgetRowModel.h"
#include "time/Instant.h"

#include <vector>

namespace rondevo {

// A notification as its row shows it.
struct NotificationRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool unread MEMBER unread)
    Q_PROPERTY(QString typeLine MEMBER typeLine)
    Q_PROPERTY(QString meetingId MEMBER meetingId)
    Q_PROPERTY(bool hasMeeting MEMBER hasMeeting)
    Q_PROPERTY(bool hasTime MEMBER hasTime)
    Q_PROPERTY(QString timeUnit MEMBER timeUnit)
    Q_PROPERTY(qint64 timeCount MEMBER timeCount)
    Q_PROPERTY(bool timeFuture MEMBER timeFuture)

public:
    QString id;
    QString title;
    bool unread = false;
    QString typeLine; // "meeting_invite" reads "Meeting Invite"
    QString meetingId;
    bool hasMeeting = false;
    // The age of createdAt (see RelativeAge), when it is a valid timestamp.
    bool hasTime = false;
    QString timeUnit;
    qint64 timeCount = 0;
    bool timeFuture = false;
    bool operator==(const NotificationRow&) const = default;
};

// Notifications as list rows.
class NotificationListModel : public GadgetRowModel<NotificationRow> {
    Q_OBJECT

public:
    explicit NotificationListModel(QObject* parent = nullptr);

    void setNotifications(const std::vector<AppNotification>& notifications, Instant now);

    // Every "_" a blank, then each word's first letter upper case and the rest lower case.
    static QString typeLine(const std::string& type);
};

} // namespace rondevo
