/*
 * Converts account and meeting records into variant maps for QML and puts record words into title
 * case. The maps go through the `text` overloads, so an absent optional string arrives in QML as
 * an empty one.
 */
#include "store/RecordValues.h"

#include <QCoreApplication>

namespace rondevo::RecordValues {

namespace {

// Listed here for the translation tables; the words are the title-case forms of the values.
[[maybe_unused]] constexpr const char* known[] = {
    // Meeting status.
    QT_TRANSLATE_NOOP("RecordValue", "Planning"),
    QT_TRANSLATE_NOOP("RecordValue", "Confirmed"),
    QT_TRANSLATE_NOOP("RecordValue", "Completed"),
    QT_TRANSLATE_NOOP("RecordValue", "Cancelled"),
    // A member's answer to an invitation.
    QT_TRANSLATE_NOOP("RecordValue", "Pending"),
    QT_TRANSLATE_NOOP("RecordValue", "Accepted"),
    QT_TRANSLATE_NOOP("RecordValue", "Declined"),
    // Who can see a meeting.
    QT_TRANSLATE_NOOP("RecordValue", "Private"),
    QT_TRANSLATE_NOOP("RecordValue", "Public"),
    // Notification types, "_" read as a blank.
    QT_TRANSLATE_NOOP("RecordValue", "Meeting Invite"),
    QT_TRANSLATE_NOOP("RecordValue", "Poll Closed"),
    QT_TRANSLATE_NOOP("RecordValue", "Meeting Updated"),
    QT_TRANSLATE_NOOP("RecordValue", "Meeting Cancelled"),
    QT_TRANSLATE_NOOP("RecordValue", "Everyone Arrived"),
};

} // namespace

QVariantMap profile(const Profile& profile) {
    return {
        {QStringLiteral("id"), text(profile.id)},
        {QStringLiteral("name"), text(profile.name)},
        {QStringLiteral("initials"), text(profile.initials)},
        {QStringLiteral("email"), text(profile.email)},
        {QStringLiteral("avatar"), text(profile.avatar)},
    };
}

// The status is passed twice: as the record gives it, for comparisons, and in title case, the form
// the translation table is keyed by. A missing capacity becomes -1, so QML reads a number either
// way.
QVariantMap meeting(const Meeting& meeting) {
    return {
        {QStringLiteral("id"), text(meeting.id)},
        {QStringLiteral("title"), text(meeting.title)},
        {QStringLiteral("emoji"), text(meeting.emoji)},
        {QStringLiteral("date"), text(meeting.date)},
        {QStringLiteral("time"), text(meeting.time)},
        {QStringLiteral("type"), text(meeting.type)},
        {QStringLiteral("status"), text(meeting.status)},
        {QStringLiteral("statusTitle"), titleCase(text(meeting.status))},
        {QStringLiteral("acceptedCount"), meeting.acceptedCount()},
        {QStringLiteral("capacity"),
         meeting.capacity ? QVariant::fromValue(*meeting.capacity) : QVariant(-1)},
        {QStringLiteral("venueName"), text(meeting.venueName)},
        {QStringLiteral("venueAddress"), text(meeting.venueAddress)},
    };
}

// Only white space starts a new word: "MEETING_INVITE" would give "Meeting_invite", so underscores
// have to be blanks before the call. Runs of blanks are kept as they are.
QString titleCase(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    // Whole code points, so that letters outside the basic plane change case too.
    for (const char32_t c : text.toUcs4()) {
        const bool blank = QChar::isSpace(c);
        const char32_t mapped = blank ? c : wordStart ? QChar::toTitleCase(c) : QChar::toLower(c);
        // The length is passed because `mapped` is a single code point with no terminator; one
        // outside the basic plane appends two UTF-16 units.
        result.append(QString::fromUcs4(&mapped, 1));
        // A blank arms the next character; any other character, a digit too, ends the word start,
        // so "3RD" becomes "3rd".
        wordStart = blank;
    }
    return result;
}

} // namespace rondevo::RecordValues
