#pragma once

#include "records/Account.h"
#include "records/Meeting.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace rondevo {

// Records as the plain maps QML delegates and shared components read. Keys are the records'
// own field names, plus the few derived values a component shows.
namespace RecordValues {

// id, name, initials, email, avatar (empty when none)
QVariantMap profile(const Profile& profile);
// id, title, emoji, date, time, type, status, statusTitle, acceptedCount, capacity (-1 when
// none), venueName, venueAddress
QVariantMap meeting(const Meeting& meeting);

// "PLANNING" → "Planning", "meeting invite" → "Meeting Invite": each word's first letter upper
// case and the rest lower case, as rows, the detail and notification lines show record values.
QString titleCase(const QString& text);

// The translation context of record values. The values the server is known to send (meeting
// and member status, meeting type, notification type), in their title-case form, have
// translations there; QML shows a value as qsTranslate(context, titleCase form), so a value
// no table knows appears as the record gives it, in the title-case form.
inline constexpr const char* translationContext = "RecordValue";

inline QString text(const std::string& value) {
    return QString::fromStdString(value);
}
inline QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}
// A status as the record gives it, known to this build or not.
template <class E>
QString text(const Wire<E>& value) {
    return QString::fromStdString(value.wire());
}

} // namespace RecordValues
} // namespace rondevo
