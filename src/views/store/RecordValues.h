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

inline QString text(const std::string& value) { return QString::fromStdString(value); }
inline QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace RecordValues
} // namespace rondevo
