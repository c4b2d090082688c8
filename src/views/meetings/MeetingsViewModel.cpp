#include "meetings/MeetingsViewModel.h"

#include "meetings/MeetingOrder.h"
#include "rules/Statuses.h"

#include <algorithm>

namespace rondevo {

MeetingsViewModel::MeetingsViewModel(QObject* parent)
    : ScreenModel(parent)
    , meetings_(new MeetingListModel(this)) {}

QStringList MeetingsViewModel::filters() {
    QStringList filters{QStringLiteral("all")};
    for (const MeetingStatus status :
         {MeetingStatus::Planning, MeetingStatus::Confirmed, MeetingStatus::Completed})
        filters.append(QString::fromUtf8(wireName(status)));
    return filters;
}

void MeetingsViewModel::setFilter(const QString& filter) {
    if (filter == filter_)
        return;
    filter_ = filter;
    emit filterChanged();
    rebuild();
}

void MeetingsViewModel::rebuild() {
    const AppData& data = store() ? store()->data() : AppData::empty;
    std::vector<Meeting> shown;
    if (filter_ == QLatin1String("all")) {
        shown = data.meetings;
    } else {
        const std::string status = filter_.toStdString();
        std::copy_if(data.meetings.begin(), data.meetings.end(), std::back_inserter(shown),
                     [&](const Meeting& meeting) { return meeting.status.wire() == status; });
    }
    meetings_->setMeetings(inMeetingOrder(std::move(shown)));
    emit contentChanged();
}

} // namespace rondevo
