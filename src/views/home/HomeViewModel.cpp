/*
 * Takes what the home screen shows from the store's data in one pass, then announces it with a
 * single signal once all the values are set.
 */
#include "home/HomeViewModel.h"

#include "meetings/MeetingOrder.h"
#include "rules/MeetingRules.h"

#include <algorithm>

namespace rondevo {

HomeViewModel::HomeViewModel(QObject* parent)
    : ScreenModel(parent)
    , upcoming_(new MeetingListModel(this)) {}

void HomeViewModel::rebuild() {
    const AppData& data = store() ? store()->data() : AppData::empty;

    hasCurrentUser_ = data.currentUser.has_value();
    userName_ = hasCurrentUser_ ? QString::fromStdString(data.currentUser->name) : QString();
    hasUnread_ = std::any_of(data.notifications.begin(), data.notifications.end(),
                             [](const AppNotification& n) { return n.isUnread(); });

    std::vector<Meeting> upcoming;
    std::copy_if(data.meetings.begin(), data.meetings.end(), std::back_inserter(upcoming),
                 [](const Meeting& meeting) { return isActive(meeting); });
    // Sorting comes before the cut, so the meetings kept are the first in order. With 7 active
    // ones hasMore_ is true and 5 stay; with exactly 5 it is false.
    upcoming = inMeetingOrder(std::move(upcoming));
    hasMore_ = upcoming.size() > std::size_t(upcomingLimit);
    if (hasMore_)
        upcoming.resize(std::size_t(upcomingLimit));
    upcoming_->setMeetings(upcoming);

    emit contentChanged();
}

} // namespace rondevo
