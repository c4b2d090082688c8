#pragma once

#include "meetings/MeetingRows.h"
#include "rules/MeetingRules.h"
#include "rules/Statuses.h"
#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"

#include <optional>

namespace rondevo {

namespace api {
enum class Route;
}

// One meeting, looked up in the store by id on every change, so it always shows the latest
// snapshot: its summary, joining a public event, answering an invitation, what members can do
// together, and the members.
class MeetingDetailViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    // The interface language the date line is written in.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY contentChanged)
    Q_PROPERTY(bool available READ available NOTIFY contentChanged)
    Q_PROPERTY(QString emoji READ emoji NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString description READ description NOTIFY contentChanged)
    Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY contentChanged)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY contentChanged)
    // The meeting's type and status in their title-case form; the screen translates them.
    Q_PROPERTY(QString typeTitle READ typeTitle NOTIFY contentChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY contentChanged)
    Q_PROPERTY(bool hasVenueName READ hasVenueName NOTIFY contentChanged)
    Q_PROPERTY(QString venueName READ venueName NOTIFY contentChanged)
    Q_PROPERTY(bool hasVenueAddress READ hasVenueAddress NOTIFY contentChanged)
    Q_PROPERTY(QString venueAddress READ venueAddress NOTIFY contentChanged)
    Q_PROPERTY(bool showJoin READ showJoin NOTIFY contentChanged)
    Q_PROPERTY(bool joinEnabled READ joinEnabled NOTIFY contentChanged)
    Q_PROPERTY(bool showInvitation READ showInvitation NOTIFY contentChanged)
    Q_PROPERTY(bool showTogether READ showTogether NOTIFY contentChanged)
    Q_PROPERTY(bool pollOffered READ pollOffered NOTIFY contentChanged)
    Q_PROPERTY(QString shareText READ shareText NOTIFY contentChanged)
    Q_PROPERTY(int acceptedCount READ acceptedCount NOTIFY contentChanged)
    Q_PROPERTY(QString organiserName READ organiserName NOTIFY contentChanged)
    Q_PROPERTY(bool isOrganiser READ isOrganiser NOTIFY contentChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY contentChanged)
    Q_PROPERTY(bool hasSeats READ hasSeats NOTIFY contentChanged)
    Q_PROPERTY(int seatsLeft READ seatsLeft NOTIFY contentChanged)
    Q_PROPERTY(QString joinNote READ joinNote NOTIFY contentChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY contentChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY contentChanged)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY contentChanged)
    Q_PROPERTY(bool canChangeAnswer READ canChangeAnswer NOTIFY contentChanged)
    Q_PROPERTY(bool hasAccepted READ hasAcceptedSeat NOTIFY contentChanged)
    Q_PROPERTY(QAbstractListModel* members READ members CONSTANT)

public:
    // A public meeting without a capacity seats this many.
    static constexpr std::int64_t defaultCapacity = 1000;

    explicit MeetingDetailViewModel(QObject* parent = nullptr);

    QString meetingID() const { return meetingID_; }
    QString language() const { return language_; }
    void setLanguage(const QString& language);
    void setMeetingID(const QString& id);
    // A join or an answer is on its way; only one runs at a time from this screen.

    // False when the snapshot holds no meeting with this id: the screen says so and offers
    // refreshing.
    bool available() const { return meeting_.has_value(); }
    QString emoji() const;
    QString title() const;
    QString description() const;
    bool hasDescription() const { return !description().isEmpty(); }
    // "2025-03-07 · 19:30 (UTC+7)": the texts as stored.
    QString dateLine() const;
    // The start in the device's zone where it is not Vietnam's (LocalDates::deviceDayAndTime).
    Q_INVOKABLE QString deviceDateLine(const QString& language) const;
    // "Public · Planning".
    QString typeTitle() const;
    QString statusTitle() const;
    bool hasVenueName() const { return meeting_ && meeting_->venueName.has_value(); }
    QString venueName() const;
    bool hasVenueAddress() const { return meeting_ && meeting_->venueAddress.has_value(); }
    QString venueAddress() const;

    // A public meeting the signed-in user has not accepted a seat in.
    bool showJoin() const;
    // Not once the meeting is completed or cancelled, or every seat is taken.
    bool joinEnabled() const;
    // The user was invited by someone else and has not answered yet.
    bool showInvitation() const;
    // The organiser, or a member who has not declined.
    bool showTogether() const;
    // The place poll is offered while planning, and whenever the meeting has a poll.
    bool pollOffered() const;
    // emoji title ⏎ date time (UTC+7) ⏎ venue address (nothing when there is none).
    QString shareText() const;
    int acceptedCount() const { return meeting_ ? meeting_->acceptedCount() : 0; }
    // Whoever organises it, by name.
    QString organiserName() const;
    bool isOrganiser() const;
    bool isCancelled() const { return meeting_ && rondevo::isCancelled(*meeting_); }
    // A public event counts its seats: how many are still free (never below zero).
    bool hasSeats() const { return meeting_ && meeting_->type == MeetingType::Public; }
    int seatsLeft() const;
    // Why the join button is off, in the interface language; empty while it is on.
    QString joinNote() const;
    // What the meeting rules let the signed-in user do from here.
    bool canEdit() const { return permitted(MeetingAction::Edit); }
    bool canCancel() const { return permitted(MeetingAction::Cancel); }
    bool canLeave() const { return permitted(MeetingAction::Leave); }
    // An answer already given (accepted or declined) may be turned into the other.
    bool canChangeAnswer() const;
    bool hasAcceptedSeat() const;
    // Every participant in record order. Roles: id (the user id), name, status, statusTitle.
    GadgetRowModel<MeetingMemberRow>* members() const { return members_; }

    Q_INVOKABLE void join();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();
    // Accepted becomes declined and declined accepted.
    Q_INVOKABLE void changeAnswer();
    // The organiser calls the meeting off (the screen asks first).
    Q_INVOKABLE void cancelMeeting();
    Q_INVOKABLE void leave();
    // Puts the share text on the clipboard: the desktop has no share sheet.
    Q_INVOKABLE void share();

    // The operations behind the buttons, for callers that wait. Failures go to the store's
    // error; busy is cleared however they end.
    QCoro::Task<> runAction(api::Route route);
    QCoro::Task<> runRespond(MemberStatus status);

signals:
    void meetingIDChanged();
    void contentChanged();
    // The share text is on the clipboard.
    void shared();

protected:
    void rebuild() override;

private:
    QCoro::Task<> runWrite(QString path, QByteArray method, QJsonObject body);
    std::string userID() const;
    bool permitted(MeetingAction action) const;

    QString meetingID_;
    QString language_ = QStringLiteral("vi");
    std::optional<Meeting> meeting_;
    GadgetRowModel<MeetingMemberRow>* members_;
};

} // namespace rondevo
