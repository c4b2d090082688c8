/*
 * Holds one form that either creates a meeting or edits an existing one, and sends it. The chosen
 * moment is kept as a single Instant; day, hour and minute are derived from it through
 * Vietnam-time texts, and picks are turned back into an Instant the same way. editMeeting keeps a
 * copy of the meeting, and runSubmit then patches only what differs from that copy; otherwise it
 * builds a new meeting from the fields.
 */
#include "CreateMeetingViewModel.h"

#include "api/APIClient.h"
#include "api/Endpoints.h"
#include "store/DetachedTask.h"
#include "time/DateTools.h"

#include <QLocale>

#include <algorithm>

namespace rondevo {

namespace {

// The Vietnam calendar day and wall-clock time of an instant, from the DateTools texts.
QDate vietnamDay(Instant instant) {
    const QString text = QString::fromStdString(DateTools::date(instant));
    // Relies on the fixed "yyyy-MM-dd" layout: the year starts at position 0, the month at 5 and
    // the day at 8.
    return QDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

QString dayText(const QDate& day) {
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// The instant of a Vietnam day and wall-clock time; none for a day the calendar lacks.
std::optional<Instant> vietnamInstant(const QDate& day, int hour, int minute) {
    if (!day.isValid())
        return std::nullopt;
    const QString time = QString::asprintf("%02d:%02d", hour, minute);
    return DateTools::meetingDate(dayText(day).toStdString(), time.toStdString());
}

QDate firstOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}

// A free coroutine, so that its frame owns the store pointer and the meeting. meetingId is a bare
// pointer: its target must live until the task ends.
QCoro::Task<> create(QPointer<AppState> store, NewMeeting meeting, QString* meetingId) {
    *meetingId = co_await store->createMeeting(std::move(meeting));
}

// What the form changes of `before`: only the fields that differ, so a save that changes
// nothing tells the members nothing.
QJsonObject changesOf(const Meeting& before, const MeetingChanges& after) {
    QJsonObject body;
    const auto text = [&](const char* key, const std::string& was, const std::string& now) {
        if (was != now)
            body.insert(QLatin1String(key), QString::fromStdString(now));
    };
    // The texts of `after` are dereferenced unchecked, so the caller must fill all seven; only
    // capacity may be absent.
    text("title", before.title, *after.title);
    text("description", before.description, *after.description);
    text("emoji", before.emoji, *after.emoji);
    text("date", before.date, *after.date);
    text("time", before.time, *after.time);
    // A missing venue counts as empty text, so a field left empty is not reported as a change.
    text("venueName", before.venueName.value_or(std::string()), *after.venueName);
    text("venueAddress", before.venueAddress.value_or(std::string()), *after.venueAddress);
    // Compares optionals: a meeting without a capacity differs from any number on the form, which
    // is then sent.
    if (after.capacity && before.capacity != after.capacity)
        body.insert(QStringLiteral("capacity"), qint64(*after.capacity));
    return body;
}

} // namespace

CreateMeetingViewModel::CreateMeetingViewModel(QObject* parent)
    : ScreenModel(parent) {
    // Gives date_ and shownMonth_ usable values from the start, since the grid and the texts are
    // computed from them.
    setDate(now() + defaultLead);
    // The form starts a day from now on the store's clock, which tests move by hand.
    connect(this, &ScreenModel::storeChanged, this, [this] { setDate(now() + defaultLead); });
}

Instant CreateMeetingViewModel::now() const {
    return store() ? store()->clock().now() : currentInstant();
}

// --- form fields ----------------------------------------------------------------------------

void CreateMeetingViewModel::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged();
    // canSubmit depends on title, type and address, so the setters of those three announce it too,
    // even when the answer stays the same.
    emit canSubmitChanged();
}

void CreateMeetingViewModel::setDescription(const QString& description) {
    if (description == description_)
        return;
    description_ = description;
    emit descriptionChanged();
}

void CreateMeetingViewModel::setEmoji(const QString& emoji) {
    if (emoji == emoji_)
        return;
    emoji_ = emoji;
    emit emojiChanged();
}

QStringList CreateMeetingViewModel::emojiChoices() {
    return {QStringLiteral("🎉"), QStringLiteral("\u2615\uFE0F"),
            QStringLiteral("🍜"), QStringLiteral("🍻"),
            QStringLiteral("🎮"), QStringLiteral("🏃"),
            QStringLiteral("🎬")};
}

void CreateMeetingViewModel::setType(const QString& type) {
    if (type == type_)
        return;
    type_ = type;
    emit typeChanged();
    emit canSubmitChanged();
}

void CreateMeetingViewModel::setVenue(const QString& venue) {
    if (venue == venue_)
        return;
    venue_ = venue;
    emit venueChanged();
}

void CreateMeetingViewModel::setAddress(const QString& address) {
    if (address == address_)
        return;
    address_ = address;
    emit addressChanged();
    emit canSubmitChanged();
}

void CreateMeetingViewModel::setCapacity(int capacity) {
    // Clamped before the comparison: with 1000 already set, 5000 becomes 1000 and emits nothing.
    capacity = std::clamp(capacity, minimumCapacity(), maxCapacity);
    if (capacity == capacity_)
        return;
    capacity_ = capacity;
    emit capacityChanged();
}

void CreateMeetingViewModel::setMembers(const QStringList& members) {
    QStringList unique = members;
    // The first occurrence stays in place, so a, b, a becomes a, b.
    unique.removeDuplicates();
    if (unique == members_)
        return;
    members_ = unique;
    emit membersChanged();
}

void CreateMeetingViewModel::setSelectedPlaces(const QStringList& ids) {
    if (ids == selectedPlaces_)
        return;
    selectedPlaces_ = ids;
    emit selectedPlacesChanged();
}

void CreateMeetingViewModel::placesChosen(const QVariantList& places) {
    if (places.isEmpty())
        return;
    const QVariantMap first = places.first().toMap();
    // Goes through the setters so that their signals fire, canSubmitChanged among them. A key
    // missing from the map gives an empty text, which clears the field.
    setVenue(first.value(QStringLiteral("name")).toString());
    setAddress(first.value(QStringLiteral("address")).toString());
}

bool CreateMeetingViewModel::canSubmit() const {
    bool hasTitle = false;
    // Only the space and the tab count as blank; one other character makes a title.
    for (const QChar c : title_)
        if (c != u' ' && c != u'\t') {
            hasTitle = true;
            break;
        }
    return hasTitle && !(isPublic() && address_.isEmpty());
}

// --- date and time, in Vietnam --------------------------------------------------------------

void CreateMeetingViewModel::setDate(Instant date) {
    date_ = date;
    // The grid jumps to the month of the new date. dateChanged then covers everything derived from
    // date_ or shownMonth_, and is emitted without a check for change.
    shownMonth_ = firstOfMonth(day());
    emit dateChanged();
}

QDate CreateMeetingViewModel::day() const {
    return vietnamDay(date_);
}

QString CreateMeetingViewModel::dateText() const {
    return QString::fromStdString(DateTools::date(date_));
}

QString CreateMeetingViewModel::timeText() const {
    return QString::fromStdString(DateTools::time(date_));
}

int CreateMeetingViewModel::hour() const {
    // Reads the "HH:mm" text: "09:05" gives 9 here and 5 in minute().
    return timeText().left(2).toInt();
}

int CreateMeetingViewModel::minute() const {
    return timeText().mid(3, 2).toInt();
}

QString CreateMeetingViewModel::whenText() const {
    // The interface language's own words for the day; the wall clock is Vietnam's.
    return QLocale().toString(day(), QLocale::LongFormat) + QStringLiteral(" · ") + timeText() +
           QStringLiteral(" (UTC+7)");
}

QString CreateMeetingViewModel::monthTitle() const {
    const QLocale locale;
    return locale.standaloneMonthName(shownMonth_.month()) + u' ' +
           QString::number(shownMonth_.year());
}

QStringList CreateMeetingViewModel::weekdayNames() {
    const QLocale locale;
    QStringList names;
    for (int weekday = 1; weekday <= 7; ++weekday) // Monday first, as calendars in Vietnam
        names << locale.standaloneDayName(weekday, QLocale::ShortFormat);
    return names;
}

QVariantList CreateMeetingViewModel::days() const {
    const QDate today = vietnamDay(now());
    const QDate chosen = day();
    // Steps back to the Monday on or before the first. A first on a Saturday (day 6) moves by 1 -
    // 6 = -5 days; one on a Monday does not move.
    const QDate start = shownMonth_.addDays(1 - shownMonth_.dayOfWeek());
    QVariantList cells;
    cells.reserve(42);
    // Six weeks hold any month: at most 6 leading days plus 31 make 37 cells.
    for (int i = 0; i < 42; ++i) {
        const QDate cell = start.addDays(i);
        // The comparisons are between whole days, so today stays enabled however late it is;
        // selectDay handles an hour that has already gone.
        cells.append(QVariantMap{{"day", cell.day()},
                                 {"date", dayText(cell)},
                                 {"inMonth", cell.month() == shownMonth_.month()},
                                 {"enabled", cell >= today},
                                 {"selected", cell == chosen},
                                 {"today", cell == today}});
    }
    return cells;
}

bool CreateMeetingViewModel::canShowPreviousMonth() const {
    // Both sides are the first of a month, so comparing the dates compares the months.
    return shownMonth_ > firstOfMonth(vietnamDay(now()));
}

void CreateMeetingViewModel::showPreviousMonth() {
    if (!canShowPreviousMonth())
        return;
    // Paging moves the grid only; date_ stays until a day is picked. As shownMonth_ is a first,
    // addMonths never has to shorten a day such as the 31st.
    shownMonth_ = shownMonth_.addMonths(-1);
    emit dateChanged();
}

void CreateMeetingViewModel::showNextMonth() {
    shownMonth_ = shownMonth_.addMonths(1);
    emit dateChanged();
}

void CreateMeetingViewModel::selectDay(const QString& isoDate) {
    // Text that is not a real day parses to an invalid date, for which vietnamInstant returns
    // nothing, and the form stays unchanged.
    const QDate chosen = QDate::fromString(isoDate, QStringLiteral("yyyy-MM-dd"));
    const std::optional<Instant> instant = vietnamInstant(chosen, hour(), minute());
    if (!instant)
        return;
    // The grid follows the chosen day, also to a grey day of the next month.
    setDate(std::max(*instant, now()));
}

void CreateMeetingViewModel::setTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    const std::optional<Instant> instant = vietnamInstant(day(), hour, minute);
    if (!instant)
        return;
    // Choosing 08:00 today when it is already 10:30 sets the form to 10:30.
    setDate(std::max(*instant, now()));
}

// --- edit -----------------------------------------------------------------------------------

int CreateMeetingViewModel::minimumCapacity() const {
    // Seven accepted people raise the minimum to 7; a single one leaves it at 2.
    return edited_ ? std::max(minCapacity, edited_->acceptedCount()) : minCapacity;
}

void CreateMeetingViewModel::editMeeting(const QString& meetingId) {
    const std::optional<Meeting> meeting = store() ? store()->meeting(meetingId) : std::nullopt;
    if (!meeting)
        return;
    // Set before the fields are filled: setCapacity below clamps against minimumCapacity, which
    // reads edited_.
    editedID_ = meetingId;
    edited_ = meeting;
    emit editingChanged();
    setTitle(QString::fromStdString(meeting->title));
    setDescription(QString::fromStdString(meeting->description));
    setEmoji(QString::fromStdString(meeting->emoji));
    setType(QString::fromStdString(meeting->type.wire()));
    setVenue(QString::fromStdString(meeting->venueName.value_or(std::string())));
    setAddress(QString::fromStdString(meeting->venueAddress.value_or(std::string())));
    // Without a capacity the field keeps its value. A stored 0 is clamped up to the minimum, which
    // does no harm to a private meeting because runSubmit leaves its capacity out.
    if (meeting->capacity)
        setCapacity(int(*meeting->capacity));
    // People are not part of an edit, so a selection made earlier in the form is dropped.
    setMembers({});
    // Its own start stays as it is, even once it is past; moving it is held to the bound.
    if (const std::optional<Instant> start = meeting->start())
        setDate(*start);
}

// --- create ---------------------------------------------------------------------------------

void CreateMeetingViewModel::submit() {
    runDetached(store(), runSubmit());
}

QCoro::Task<> CreateMeetingViewModel::runSubmit() {
    const QPointer<AppState> store = this->store();
    // submit() can be invoked whatever the button shows, so the conditions for sending are tested
    // here as well.
    if (!store || busy() || !canSubmit())
        co_return;
    // The picker's lower bound was "now" when the form was drawn; by now that minute may be
    // gone. A meeting is never created in the past: the user picks again.
    using std::chrono::floor;
    using std::chrono::minutes;
    // An edit that leaves the start alone skips the time check, so the title of a meeting already
    // under way can still be changed. A meeting without a readable start counts as moved.
    const bool moved = !edited_ || edited_->start() != std::optional<Instant>(date_);
    // Whole minutes are compared: 10:30:00 still passes at 10:30:40 and is refused from 10:31.
    if (moved && floor<minutes>(date_) < floor<minutes>(now())) {
        setError(tr("That time has passed. Choose a later time."));
        co_return;
    }
    if (editing()) {
        MeetingChanges form;
        form.title = title_.toStdString();
        form.description = description_.toStdString();
        form.emoji = emoji_.toStdString();
        form.date = DateTools::date(date_);
        form.time = DateTools::time(date_);
        form.venueName = venue_.toStdString();
        form.venueAddress = address_.toStdString();
        // Left unset for a private meeting, so changesOf does not report a capacity.
        if (isPublic())
            form.capacity = capacity_;
        // With nothing changed the body is empty, yet the request still goes out and its outcome
        // decides whether saved() is emitted.
        const QJsonObject body = changesOf(*edited_, form);
        const QString path = APIClient::path(api::Route::editMeeting, {editedID_});
        Operation operation = [store, path, body] { return store->mutate(path, "PATCH", body); };
        if (co_await write(std::move(operation), Failure::OnScreen))
            emit saved();
        co_return;
    }
    // The message of an earlier failure stays until this attempt has its own outcome.
    std::vector<std::string> memberIds;
    for (const QString& id : members_)
        memberIds.push_back(id.toStdString());
    // The eight texts are matched by position alone: swapping two of them would still compile and
    // fill the wrong fields.
    NewMeeting meeting(title_.toStdString(), description_.toStdString(), DateTools::date(date_),
                       DateTools::time(date_), emoji_.toStdString(), type_.toStdString(),
                       venue_.toStdString(), address_.toStdString(), isPublic() ? capacity_ : 0,
                       std::move(memberIds));
    // This frame outlives the write it awaits: the write may fill its locals.
    QString meetingId;
    // The request completes even when the sheet was cancelled; then nobody is told.
    Operation operation = [store, &meeting, &meetingId] {
        // Moves the meeting out, so this operation is good for one run only.
        return create(store, std::move(meeting), &meetingId);
    };
    // This local hides the signal of the same name, hence the `this->` below.
    const bool created = co_await write(std::move(operation), Failure::OnScreen);
    if (created)
        emit this->created(meetingId);
}

void CreateMeetingViewModel::showFailure(const std::exception& error) {
    setError(messageOf(error));
}

void CreateMeetingViewModel::setError(std::optional<QString> error) {
    // Repeating the same message emits nothing. No error and an empty message are different
    // values, and hasError tells them apart.
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

} // namespace rondevo
