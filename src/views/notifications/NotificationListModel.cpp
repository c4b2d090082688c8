/*
 * Flattens notifications into row maps, in the order given, whose keys are the roles named in the
 * constructor. Ages are worked out once, against the instant passed in, so they move on only when
 * setNotifications is called again.
 */
#include "notifications/NotificationListModel.h"

#include "notifications/RelativeAge.h"
#include "store/RecordValues.h"
#include "time/DateTools.h"

namespace rondevo {

NotificationListModel::NotificationListModel(QObject* parent)
    : RowListModel({"id", "title", "unread", "typeLine", "meetingId", "hasMeeting", "hasTime",
                    "timeUnit", "timeCount", "timeFuture"},
                   parent) {}

QString NotificationListModel::typeLine(const std::string& type) {
    // The underscores have to go first, because titleCase needs separate words to work on.
    return RecordValues::titleCase(QString::fromStdString(type).replace(u'_', u' '));
}

void NotificationListModel::setNotifications(const std::vector<AppNotification>& notifications,
                                             Instant now) {
    QList<QVariantMap> rows;
    rows.reserve(qsizetype(notifications.size()));
    for (const AppNotification& notification : notifications) {
        // The time roles start with neutral values, so a row has every role even when createdAt
        // cannot be read as a timestamp.
        QVariantMap row{
            {QStringLiteral("id"), RecordValues::text(notification.id)},
            {QStringLiteral("title"), RecordValues::text(notification.title())},
            {QStringLiteral("unread"), notification.isUnread()},
            {QStringLiteral("typeLine"), typeLine(notification.type)},
            {QStringLiteral("meetingId"), RecordValues::text(notification.meetingId)},
            {QStringLiteral("hasMeeting"), notification.meetingId.has_value()},
            {QStringLiteral("hasTime"), false},
            {QStringLiteral("timeUnit"), QString()},
            {QStringLiteral("timeCount"), 0},
            {QStringLiteral("timeFuture"), false},
        };
        if (const auto created = DateTools::isoDate(notification.createdAt)) {
            // For a notification 200 minutes old, 12000 seconds have passed: less than a day, so
            // the unit is "hour" and 12000 / 3600 gives a count of 3.
            const RelativeAge age = RelativeAge::between(*created, now);
            row[QStringLiteral("hasTime")] = true;
            row[QStringLiteral("timeUnit")] = age.unit;
            row[QStringLiteral("timeCount")] = age.count;
            row[QStringLiteral("timeFuture")] = age.future;
        }
        rows.append(std::move(row));
    }
    setRows(std::move(rows));
}

} // namespace rondevo
