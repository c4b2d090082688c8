/*
 * Turns notifications into display rows, in the order given, and replaces the model's whole list
 * with them. Ages are measured against the `now` passed in, so they move on only when
 * setNotifications runs again.
 */
#include "notifications/NotificationListModel.h"

#include "notifications/RelativeAge.h"
#include "store/RecordValues.h"
#include "time/DateTools.h"

namespace rondevo {

NotificationListModel::NotificationListModel(QObject* parent)
    : GadgetRowModel(parent) {}

QString NotificationListModel::typeLine(const std::string& type) {
    return RecordValues::titleCase(QString::fromStdString(type).replace(u'_', u' '));
}

void NotificationListModel::setNotifications(const std::vector<AppNotification>& notifications,
                                             Instant now) {
    QList<NotificationRow> rows;
    rows.reserve(qsizetype(notifications.size()));
    for (const AppNotification& notification : notifications) {
        NotificationRow& row = rows.emplaceBack();
        row.id = RecordValues::text(notification.id);
        row.title = RecordValues::text(notification.title());
        row.unread = notification.isUnread();
        row.typeLine = typeLine(notification.type);
        row.meetingId = RecordValues::text(notification.meetingId);
        // Tests the optional itself, so an id that is present but empty still counts.
        row.hasMeeting = notification.meetingId.has_value();
        // A createdAt that does not parse leaves hasTime false and the other time fields at their
        // defaults.
        if (const auto created = DateTools::isoDate(notification.createdAt)) {
            const RelativeAge age = RelativeAge::between(*created, now);
            row.hasTime = true;
            row.timeUnit = age.unit;
            row.timeCount = age.count;
            row.timeFuture = age.future;
        }
    }
    setRows(std::move(rows));
}

} // namespace rondevo
