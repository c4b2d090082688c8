#pragma once

#include "screen/ScreenModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

namespace rondevo {

// "Add to calendar" on a meeting: the meeting as an iCalendar file, saved where the user
// chooses or handed to the desktop's calendar application. Failures go to the store's error,
// which the root view shows.
class MeetingCalendarExport : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool available READ available NOTIFY contentChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY contentChanged)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY contentChanged)

public:
    explicit MeetingCalendarExport(QObject* parent = nullptr);

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& id);

    // The meeting exists and has a start: a calendar can hold it.
    bool available() const;
    // "<title>.ics", the title made safe as a file name.
    QString fileName() const;
    // Where the save dialog proposes to write: the documents folder (home when there is
    // none) and fileName.
    QUrl suggestedFile() const;
    // The file's text; empty when the meeting cannot be exported.
    QByteArray calendarText() const;

    // Writes the file (replacing one the user chose to overwrite). False, with the reason in
    // the store's error, when the meeting cannot be exported or the file cannot be written.
    Q_INVOKABLE bool saveTo(const QUrl& file);
    // Writes the file to the app's cache and asks the desktop to open it, which hands it to
    // the calendar application that handles .ics files.
    Q_INVOKABLE bool openInCalendar();

    // A title as a file name: no path separators, control characters or characters other
    // systems refuse; no leading or trailing dots and blanks (a hidden file, ".."); at most 80
    // characters; "Rondevo" when nothing is left.
    static QString safeFileName(const QString& title);

signals:
    void meetingIDChanged();
    void contentChanged();
    // The file was written to this local path.
    void saved(const QString& path);

protected:
    void watch(AppState& store) override;
    void rebuild() override { emit contentChanged(); }

private:
    std::optional<Meeting> meeting() const;
    bool write(const QString& path);
    void fail(const QString& message);

    QString meetingID_;
};

} // namespace rondevo
