#pragma once

#include "records/Meeting.h"
#include "rules/Statuses.h"
#include "screen/ScreenModel.h"
#include "time/Instant.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace rondevo {

// The create-meeting form: what and when, where, who, and the create request. Its date and
// time are chosen in Vietnam time whatever zone the computer is in: the month grid and the
// hour and minute fields show Vietnam's calendar day and wall clock, and every conversion goes
// through DateTools. No past instant can be picked, and the bound is checked again when the
// form is sent, so a form left open for hours cannot create a meeting in the past. A failure
// stays on the form, above its button.
class CreateMeetingViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    Q_PROPERTY(QStringList emojiChoices READ emojiChoices CONSTANT)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool showsCapacity READ showsCapacity NOTIFY typeChanged)
    Q_PROPERTY(QString venue READ venue WRITE setVenue NOTIFY venueChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(int capacity READ capacity WRITE setCapacity NOTIFY capacityChanged)
    Q_PROPERTY(int minimumCapacity READ minimumCapacity NOTIFY editingChanged)
    // Editing an existing meeting (editMeeting) rather than creating one.
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(int maximumCapacity READ maximumCapacity CONSTANT)
    Q_PROPERTY(QStringList members READ members WRITE setMembers NOTIFY membersChanged)
    Q_PROPERTY(QStringList selectedPlaces READ selectedPlaces WRITE setSelectedPlaces NOTIFY
                   selectedPlacesChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    // The chosen instant, in Vietnam time.
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY dateChanged)
    Q_PROPERTY(int hour READ hour NOTIFY dateChanged)
    Q_PROPERTY(int minute READ minute NOTIFY dateChanged)
    Q_PROPERTY(QString whenText READ whenText NOTIFY dateChanged)
    // The month grid: six weeks from Monday, each day a map of day (number), date
    // ("yyyy-MM-dd"), inMonth, enabled (not before today in Vietnam), selected, today.
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY dateChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    Q_PROPERTY(QVariantList days READ days NOTIFY dateChanged)
    Q_PROPERTY(bool canShowPreviousMonth READ canShowPreviousMonth NOTIFY dateChanged)

public:
    static constexpr int defaultCapacity = 10;
    static constexpr int minCapacity = 2;
    static constexpr int maxCapacity = 1000;
    static constexpr std::chrono::seconds defaultLead{86400};

    explicit CreateMeetingViewModel(QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString description() const { return description_; }
    void setDescription(const QString& description);
    QString emoji() const { return emoji_; }
    void setEmoji(const QString& emoji);
    // 🎉 ☕️ 🍜 🍻 🎮 🏃 🎬: the second is the hot beverage with emoji presentation.
    static QStringList emojiChoices();
    // "private" or "public".
    QString type() const { return type_; }
    void setType(const QString& type);
    bool showsCapacity() const { return isPublic(); }
    QString venue() const { return venue_; }
    void setVenue(const QString& venue);
    QString address() const { return address_; }
    void setAddress(const QString& address);
    // Kept within 2 to 1000; a private meeting keeps the value but sends 0.
    int capacity() const { return capacity_; }
    void setCapacity(int capacity);
    // Editing, no fewer seats than the people who have taken one.
    int minimumCapacity() const;
    bool editing() const { return !editedID_.isEmpty(); }
    static int maximumCapacity() { return maxCapacity; }
    QStringList members() const { return members_; }
    void setMembers(const QStringList& members);
    // The place ids the place picker has chosen; they reopen it with the same place.
    QStringList selectedPlaces() const { return selectedPlaces_; }
    void setSelectedPlaces(const QStringList& ids);

    bool hasError() const { return error_.has_value(); }
    QString error() const { return error_.value_or(QString()); }
    // A title of blanks cannot be sent, nor a public meeting without an address (an address of
    // blanks passes); texts are sent untrimmed.
    bool canSubmit() const;

    Instant date() const { return date_; }
    void setDate(Instant date);
    QString dateText() const;
    QString timeText() const;
    int hour() const;
    int minute() const;
    QString whenText() const;
    QString monthTitle() const;
    static QStringList weekdayNames();
    QVariantList days() const;
    bool canShowPreviousMonth() const;

    // A day of the grid ("yyyy-MM-dd"), keeping the time; a time on the chosen day. Either
    // moves the instant forward to now when it would lie in the past.
    Q_INVOKABLE void selectDay(const QString& isoDate);
    Q_INVOKABLE void setTime(int hour, int minute);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();

    // What the place picker confirmed (maps with name and address, in catalogue order): the
    // first fills the venue fields; none changes nothing.
    Q_INVOKABLE void placesChosen(const QVariantList& places);

    // Fills the form from the meeting in the store and makes submit() save the changes to it:
    // the same fields, picker and lower bound as a new meeting, but the visibility and the
    // people stay as they are. A meeting the store does not hold leaves the form as it was.
    Q_INVOKABLE void editMeeting(const QString& meetingId);

    // "Create meeting": emits created() with the new meeting's id, for the sheet to close.
    // Editing, "Save changes" sends what differs from the meeting and emits saved().
    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();

signals:
    void titleChanged();
    void descriptionChanged();
    void emojiChanged();
    void typeChanged();
    void venueChanged();
    void addressChanged();
    void capacityChanged();
    void membersChanged();
    void selectedPlacesChanged();
    void errorChanged();
    void canSubmitChanged();
    void dateChanged();
    void created(const QString& meetingId);
    void saved();
    void editingChanged();

protected:
    // The form follows nothing of the store but its clock.
    void watch(AppState&) override {}
    void showFailure(const std::exception& error) override;

private:
    bool isPublic() const {
        return fromWire<MeetingType>(type_.toStdString()) == MeetingType::Public;
    }
    Instant now() const;
    QDate day() const;
    void setError(std::optional<QString> error);

    QString title_;
    QString description_;
    QString emoji_ = QStringLiteral("🎉");
    QString type_ = QString::fromUtf8(wireName(MeetingType::Private));
    QString venue_;
    QString address_;
    int capacity_ = defaultCapacity;
    QStringList members_;
    QStringList selectedPlaces_;
    std::optional<QString> error_;
    Instant date_;
    QDate shownMonth_; // the first day of the month the grid shows
    QString editedID_;
    std::optional<Meeting> edited_; // as it was when the form was filled
};

} // namespace rondevo
