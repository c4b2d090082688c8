/*
 * Picks out the store's meetings that the current filter keeps, puts them in meeting order and
 * hands them to one list model that lives as long as the view model. A new filter rebuilds at
 * once, so rows and isEmpty agree with it when setFilter returns.
 */
#include "meetings/MeetingsViewModel.h"

#include "meetings/MeetingOrder.h"
#include "rules/MeetingRules.h"

#include <algorithm>

namespace rondevo {

MeetingsViewModel::MeetingsViewModel(QObject* parent)
    : ScreenModel(parent)
    , meetings_(new MeetingListModel(this)) {}

QStringList MeetingsViewModel::filters() {
    QStringList filters{QStringLiteral("all")};
    for (const MeetingStatus status : {MeetingStatus::Planning, MeetingStatus::Confirmed,
                                       MeetingStatus::Completed, MeetingStatus::Cancelled})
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
    // Without a store the list is built from the empty data, so it ends up with no rows.
    const AppData& data = store() ? store()->data() : AppData::empty;
    std::vector<Meeting> shown;
    const auto keep = [&](const Meeting& meeting) {
        if (filter_ == QLatin1String("all"))
            return true;
        if (filter_ == QLatin1String("upcoming"))
            return isActive(meeting);
        // A status this build does not know matches no filter, not even its own text.
        const MeetingStatus status = fromWire<MeetingStatus>(filter_.toStdString());
        return status != MeetingStatus::Other && meeting.status == status;
    };
    std::copy_if(data.meetings.begin(), data.meetings.end(), std::back_inserter(shown), keep);
    meetings_->setMeetings(inMeetingOrder(std::move(shown)));
    // Comes after the rows are replaced, because isEmpty reads the model's count.
    emit contentChanged();
}

} // namespace rondevo
