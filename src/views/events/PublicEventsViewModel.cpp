/*
 * Filters the store's public meetings by title and hands the matches to the list model, again on
 * each rebuild and each change of the search text.
 */
#include "events/PublicEventsViewModel.h"

#include "text/TextFold.h"

#include <algorithm>

namespace rondevo {

PublicEventsViewModel::PublicEventsViewModel(QObject* parent)
    : ScreenModel(parent)
    , events_(new MeetingListModel(this)) {}

void PublicEventsViewModel::setSearch(const QString& search) {
    if (search == search_)
        return;
    search_ = search;
    emit searchChanged();
    rebuild();
}

bool PublicEventsViewModel::titleMatches(const QString& title, const QString& search) {
    // Both sides get the same folding; folded text compared with raw text would miss matches.
    return containsFolded(foldForSearch(title.toStdString()), foldForSearch(search.toStdString()));
}

void PublicEventsViewModel::rebuild() {
    const AppData& data = store() ? store()->data() : AppData::empty;
    std::vector<Meeting> shown;
    std::copy_if(data.publicMeetings.begin(), data.publicMeetings.end(), std::back_inserter(shown),
                 [&](const Meeting& meeting) {
                     return titleMatches(QString::fromStdString(meeting.title), search_);
                 });
    events_->setMeetings(shown);
    // isEmpty() reads the row count, so this signal has to follow setMeetings().
    emit contentChanged();
}

} // namespace rondevo
