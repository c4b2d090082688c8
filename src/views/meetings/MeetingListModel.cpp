/*
 * Turns meetings into rows keyed by role name, replacing the whole list on each call.
 */
#include "meetings/MeetingListModel.h"

#include "store/RecordValues.h"

namespace rondevo {

namespace {

// The roles come from a default-constructed meeting, so RecordValues::meeting must produce its
// full set of keys even for empty fields.
QByteArrayList meetingKeys() {
    QByteArrayList keys;
    for (const QString& key : RecordValues::meeting(Meeting{}).keys())
        keys.append(key.toUtf8());
    return keys;
}

} // namespace

MeetingListModel::MeetingListModel(QObject* parent)
    : RowListModel(meetingKeys(), parent) {}

void MeetingListModel::setMeetings(const std::vector<Meeting>& meetings) {
    QList<QVariantMap> rows;
    rows.reserve(qsizetype(meetings.size()));
    for (const Meeting& meeting : meetings)
        rows.append(RecordValues::meeting(meeting));
    setRows(std::move(rows));
}

} // namespace rondevo
