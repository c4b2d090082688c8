#include "events/PublicEventsViewModel.h"

#include <algorithm>

namespace rondevo {

namespace {

// Upper case under the locale maps every case variant to one form, including the letters
// whose lower case depends on the language (Turkish dotted and dotless i) and those whose
// upper case is longer (ß → SS); composed form makes equal texts compare equal.
QString caseless(const QString& text, const QLocale& locale) {
    return locale.toUpper(text.normalized(QString::NormalizationForm_C));
}

} // namespace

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

void PublicEventsViewModel::setLocale(const QLocale& locale) {
    if (locale == locale_)
        return;
    locale_ = locale;
    emit languageChanged();
    rebuild();
}

void PublicEventsViewModel::setLanguage(const QString& language) {
    setLocale(QLocale(language));
}

bool PublicEventsViewModel::titleMatches(const QString& title, const QString& search,
                                         const QLocale& locale) {
    return search.isEmpty() || caseless(title, locale).contains(caseless(search, locale));
}

void PublicEventsViewModel::rebuild() {
    const AppData& data = store() ? store()->data() : AppData::empty;
    std::vector<Meeting> shown;
    std::copy_if(data.publicMeetings.begin(), data.publicMeetings.end(), std::back_inserter(shown),
                 [&](const Meeting& meeting) {
                     return titleMatches(QString::fromStdString(meeting.title), search_, locale_);
                 });
    events_->setMeetings(shown);
    emit contentChanged();
}

} // namespace rondevo
