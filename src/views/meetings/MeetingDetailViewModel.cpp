/*
 * Keeps a copy of one meeting and answers the screen's questions from it. A new id or a store
 * change leads to rebuild(), which replaces the copy and the member rows and then emits
 * contentChanged; the getters compute their values from the copy at each call, and give empty
 * text, false or 0 when there is no meeting. Button presses go the other way: runAction() and
 * runRespond() build the request, and runWrite() hands it to the store. A write leaves the copy
 * untouched, so its effect shows only once the store's snapshot has changed and rebuild() has run.
 */
#include "meetings/MeetingDetailViewModel.h"

#include "components/LocalDates.h"
#include "rules/MeetingRules.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rondevo {

using RecordValues::text;

MeetingDetailViewModel::MeetingDetailViewModel(QObject* parent)
    : ScreenModel(parent)
    , members_(new GadgetRowModel<MeetingMemberRow>(this)) {}

void MeetingDetailViewModel::setMeetingID(const QString& id) {
    if (id == meetingID_)
        return;
    meetingID_ = id;
    // Emitted before the rebuild, so a directly connected handler that reads title() here still
    // gets the previous meeting. Wait for contentChanged to read the new one.
    emit meetingIDChanged();
    rebuild();
}

void MeetingDetailViewModel::rebuild() {
    // A missing store empties the copy as an unknown id does. The loop below can therefore use
    // store() unchecked: a meeting found here proves there is one.
    meeting_ = store() ? store()->meeting(meetingID_) : std::nullopt;
    QList<MeetingMemberRow> rows;
    if (meeting_) {
        for (const MeetingMember& member : meeting_->participants()) {
            const QString status = text(member.status);
            // The braces fill the row by position: id, name, raw status, title-case status.
            rows.append({text(member.userId), store()->name(text(member.userId)), status,
                         RecordValues::titleCase(status)});
        }
    }
    // Set even when empty, so the former meeting's members disappear, and before the signal, so
    // its handlers find rows and getters in step.
    members_->setRows(std::move(rows));
    emit contentChanged();
}

std::string MeetingDetailViewModel::userID() const {
    return store() ? store()->userID().toStdString() : std::string();
}

QString MeetingDetailViewModel::emoji() const {
    return meeting_ ? text(meeting_->emoji) : QString();
}

void MeetingDetailViewModel::setLanguage(const QString& language) {
    if (language == language_)
        return;
    language_ = language;
    // The meeting itself is unchanged, so no rebuild is needed; the signal makes bindings read
    // dateLine() again.
    emit contentChanged();
}

QString MeetingDetailViewModel::title() const {
    return meeting_ ? text(meeting_->title) : QString();
}

QString MeetingDetailViewModel::description() const {
    return meeting_ ? text(meeting_->description) : QString();
}

QString MeetingDetailViewModel::dateLine() const {
    if (!meeting_)
        return {};
    // The suffix is fixed text, whatever zone the device is in; deviceDateLine() covers the
    // reader's own zone.
    return LocalDates::longDayAndTime(text(meeting_->date), text(meeting_->time), language_) +
           QStringLiteral(" (UTC+7)");
}

QString MeetingDetailViewModel::deviceDateLine(const QString& language) const {
    return meeting_
               ? LocalDates::deviceDayAndTime(text(meeting_->date), text(meeting_->time), language)
               : QString();
}

QString MeetingDetailViewModel::typeTitle() const {
    return meeting_ ? RecordValues::titleCase(text(meeting_->type)) : QString();
}

QString MeetingDetailViewModel::statusTitle() const {
    return meeting_ ? RecordValues::titleCase(text(meeting_->status)) : QString();
}

QString MeetingDetailViewModel::venueName() const {
    return meeting_ ? text(meeting_->venueName) : QString();
}

QString MeetingDetailViewModel::venueAddress() const {
    return meeting_ ? text(meeting_->venueAddress) : QString();
}

// Stays true for a cancelled, past or full event, so that the disabled button can appear with
// joinNote() explaining it.
bool MeetingDetailViewModel::showJoin() const {
    // Being the organiser is no seat: only an accepted member row is.
    return meeting_ && meeting_->type == MeetingType::Public && !hasAccepted(*meeting_, userID());
}

bool MeetingDetailViewModel::joinEnabled() const {
    return meeting_ && isActive(*meeting_) && seatsLeft() > 0;
}

bool MeetingDetailViewModel::permitted(MeetingAction action) const {
    return meeting_ && permits(*meeting_, userID(), action, store()->clock().now());
}

QString MeetingDetailViewModel::organiserName() const {
    return meeting_ ? store()->name(text(meeting_->createdBy)) : QString();
}

bool MeetingDetailViewModel::isOrganiser() const {
    // The qualifier is needed: inside the class the plain name finds this method, not the rule.
    return meeting_ && rondevo::isOrganiser(*meeting_, userID());
}

int MeetingDetailViewModel::seatsLeft() const {
    if (!meeting_)
        return 0;
    const std::int64_t left =
        meeting_->capacity.value_or(defaultCapacity) - meeting_->acceptedCount();
    // Clamped before narrowing: capacity 10 with 12 accepted gives -2, shown as 0; no capacity
    // with 12 accepted gives 1000 - 12 = 988.
    return int(std::max<std::int64_t>(left, 0));
}

QString MeetingDetailViewModel::joinNote() const {
    if (!showJoin() || joinEnabled())
        return {};
    // The order decides the text: a cancelled event whose date has also passed reads as cancelled.
    // "Full" is reached by elimination, so a new condition in joinEnabled() needs its own test
    // above it.
    if (rondevo::isCancelled(*meeting_))
        return tr("This event has been cancelled.");
    if (hasTakenPlace(*meeting_))
        return tr("This event has already taken place.");
    return tr("This event is full.");
}

bool MeetingDetailViewModel::canChangeAnswer() const {
    // Null when the user has no member row, as an organiser without a seat may not.
    const MeetingMember* member = meeting_ ? memberRow(*meeting_, userID()) : nullptr;
    return member &&
           (member->status == MemberStatus::Accepted || member->status == MemberStatus::Declined) &&
           permitted(MeetingAction::Answer);
}

bool MeetingDetailViewModel::hasAcceptedSeat() const {
    return meeting_ && hasAccepted(*meeting_, userID());
}

bool MeetingDetailViewModel::showInvitation() const {
    return meeting_ && awaitsAnswer(*meeting_, userID());
}

bool MeetingDetailViewModel::showTogether() const {
    return meeting_ && isMember(*meeting_, userID());
}

bool MeetingDetailViewModel::pollOffered() const {
    return meeting_ && (meeting_->poll.has_value() || meeting_->status == MeetingStatus::Planning);
}

QString MeetingDetailViewModel::shareText() const {
    if (!meeting_)
        return {};
    // Date and time go in as stored, not formatted as in dateLine(). The last line break is added
    // even without an address.
    return text(meeting_->emoji) + u' ' + text(meeting_->title) + u'\n' + text(meeting_->date) +
           u' ' + text(meeting_->time) + QStringLiteral(" (UTC+7)") + u'\n' +
           text(meeting_->venueAddress);
}

void MeetingDetailViewModel::join() {
    runDetached(store(), runAction(api::Route::joinPublicMeeting));
}

void MeetingDetailViewModel::accept() {
    runDetached(store(), runRespond(MemberStatus::Accepted));
}

void MeetingDetailViewModel::decline() {
    runDetached(store(), runRespond(MemberStatus::Declined));
}

void MeetingDetailViewModel::changeAnswer() {
    // Leaves only accepted or declined for the choice below; without it, a pending invitation
    // would be sent as accepted.
    if (!canChangeAnswer())
        return;
    runDetached(store(),
                runRespond(hasAcceptedSeat() ? MemberStatus::Declined : MemberStatus::Accepted));
}

void MeetingDetailViewModel::cancelMeeting() {
    runDetached(store(), runAction(api::Route::cancelMeeting));
}

void MeetingDetailViewModel::leave() {
    runDetached(store(), runAction(api::Route::leaveMeeting));
}

void MeetingDetailViewModel::share() {
    if (!meeting_)
        return;
    QGuiApplication::clipboard()->setText(shareText());
    emit shared();
}

QCoro::Task<> MeetingDetailViewModel::runAction(api::Route route) {
    const QString path = APIClient::path(route, {meetingID_}); // not inside co_await: g++ 12
    co_await runWrite(path, "POST", QJsonObject());
}

QCoro::Task<> MeetingDetailViewModel::runRespond(MemberStatus status) {
    const QJsonObject body{{QStringLiteral("status"), QString::fromUtf8(wireName(status))}};
    const QString path = APIClient::path(api::Route::respondToMeeting, {meetingID_});
    co_await runWrite(path, "PATCH", body);
}

// The parameters are taken by value because a coroutine keeps them in its frame; references could
// dangle once it suspends.
QCoro::Task<> MeetingDetailViewModel::runWrite(QString path, QByteArray method, QJsonObject body) {
    const QPointer<AppState> store = this->store();
    // Captures copies and the store pointer, not this model.
    Operation operation = [store, path, method, body] { return store->mutate(path, method, body); };
    co_await write(std::move(operation));
}

} // namespace rondevo
