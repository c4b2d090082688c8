/*
 * Turns one meeting into iCalendar text and writes it to a chosen file or to the cache for the
 * desktop to open. Only the meeting's ID is kept here; title, start and place are looked up in the
 * store on each read, and contentChanged tells bindings to read again. saveTo and openInCalendar
 * both go through write, which takes its bytes from calendarText and emits saved on success.
 */
#include "MeetingCalendarExport.h"

#include "calendar/ICalendar.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace rondevo {

MeetingCalendarExport::MeetingCalendarExport(QObject* parent)
    : ScreenModel(parent) {}

void MeetingCalendarExport::watch(AppState& store) {
    connect(&store, &AppState::dataChanged, this, &MeetingCalendarExport::contentChanged);
}

void MeetingCalendarExport::setMeetingID(const QString& id) {
    if (id == meetingID_)
        return;
    meetingID_ = id;
    emit meetingIDChanged();
    // The available, fileName and suggestedFile properties notify through this signal, so without
    // it they would keep showing the previous meeting.
    emit contentChanged();
}

std::optional<Meeting> MeetingCalendarExport::meeting() const {
    // No store counts as no meeting, so calendarText may use store() unchecked once a meeting was
    // found.
    return store() ? store()->meeting(meetingID_) : std::nullopt;
}

bool MeetingCalendarExport::available() const {
    const auto found = meeting();
    return found && found->start().has_value();
}

QString MeetingCalendarExport::fileName() const {
    const auto found = meeting();
    // Without a meeting the empty title falls back, giving "Rondevo.ics". The extension comes on
    // top of the title's 80-character limit.
    return safeFileName(found ? QString::fromStdString(found->title) : QString()) +
           QStringLiteral(".ics");
}

QUrl MeetingCalendarExport::suggestedFile() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder + u'/' + fileName());
}

QByteArray MeetingCalendarExport::calendarText() const {
    const auto found = meeting();
    if (!found)
        return {};
    // The place the poll settled on names the meeting's whereabouts best.
    std::optional<Place> place;
    // A confirmed place missing from the store's locations leaves place empty, and the event is
    // then made without one.
    if (found->confirmedLocationId)
        for (const Place& candidate : store()->data().locations)
            if (candidate.id == *found->confirmedLocationId)
                place = candidate;
    const auto event = ICalendar::meetingEvent(*found, place ? &*place : nullptr);
    if (!event)
        return {};
    return QByteArray::fromStdString(
        ICalendar::file(std::span(&*event, 1), store()->clock().now()));
}

QString MeetingCalendarExport::safeFileName(const QString& title) {
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (const QChar c : title) {
        const char16_t unit = c.unicode();
        // Refused characters become blanks instead of vanishing, so "Lunch/Dinner" turns into
        // "Lunch Dinner" and not "LunchDinner".
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || refused.contains(c))
            name += u' ';
        else
            name += c;
    }
    name = name.simplified();
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    // Sizes count UTF-16 units. When the 80th unit opens a surrogate pair, the cut moves to 79 so
    // that the pair is not split.
    if (name.size() > 80)
        name.truncate(name.at(79).isHighSurrogate() ? 79 : 80);
    // Runs after the cut, which can itself leave a blank or dot at the end.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Rondevo") : name;
}

bool MeetingCalendarExport::saveTo(const QUrl& file) {
    if (!file.isLocalFile()) {
        fail(tr("Choose a folder on this computer to save the calendar file in."));
        return false;
    }
    return write(file.toLocalFile());
}

bool MeetingCalendarExport::openInCalendar() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder += QStringLiteral("/calendar");
    // QSaveFile does not create missing folders, so this one has to exist before write.
    if (!QDir().mkpath(folder)) {
        fail(tr("Could not save the calendar file in %1.").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QString path = folder + u'/' + fileName();
    if (!write(path))
        return false;
    // By now write has emitted saved, and the file stays on disk if opening fails, which is why
    // the message gives its path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        fail(tr("No calendar application could open the file. It was saved as %1.")
                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

bool MeetingCalendarExport::write(const QString& path) {
    const QByteArray text = calendarText();
    if (text.isEmpty()) {
        fail(tr("This meet has no start time, so it cannot be added to a calendar."));
        return false;
    }
    // Written beside the target and renamed over it: a failed write leaves no half file and
    // keeps what was there.
    QSaveFile out(path);
    // The order matters: commit runs only after every byte was accepted.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        fail(tr("Could not save the calendar file %1: %2")
                 .arg(QDir::toNativeSeparators(path), out.errorString()));
        return false;
    }
    emit saved(path);
    return true;
}

void MeetingCalendarExport::fail(const QString& message) {
    if (store())
        store()->setError(message);
}

} // namespace rondevo
