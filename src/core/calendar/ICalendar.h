#pragma once

#include "records/Meeting.h"
#include "time/Instant.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rondevo {

// One event of an iCalendar (RFC 5545) file: what a calendar application imports.
struct CalendarEvent {
    std::string uid;
    Instant start;
    Instant end;
    std::string summary;
    std::string location;    // left out when empty
    std::string description; // left out when empty
    bool tentative = false;  // the meeting is still being planned
    bool cancelled = false;  // called off: calendars strike it out and ring no alarm
    // Raised with each change the organiser makes, so a calendar replaces its copy.
    std::int64_t sequence = 0;

    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

// Writing meetings as iCalendar text, for a file the user imports and for the subscribable feed
// the server serves. Times are written in UTC, so that no calendar has to know Vietnam's zone.
namespace ICalendar {

// A meeting records only its start. Most meets (a dinner, a coffee, a match) last a couple of
// hours, and a calendar needs an end to draw the event at all.
inline constexpr std::chrono::minutes meetingLength{120};
// The alarm rings as long before the start as the app's own reminders.
inline constexpr std::chrono::minutes alarmLead{30};
// Content lines longer than this many octets (line break not counted) are folded.
inline constexpr std::size_t maxLineOctets = 75;

// TEXT value escaping: backslash, semicolon, comma and line breaks (LF, CR LF or CR become
// "\n"); other control characters, which a TEXT value cannot hold, are dropped.
std::string escapeText(std::string_view text);
// The content line, folded at 75 octets without splitting a UTF-8 sequence, each physical line
// ending in CR LF; a continuation line starts with one blank.
std::string foldLine(std::string_view line);
// "20250307T123000Z": the instant in UTC, to the second.
std::string utcDateTime(Instant instant);

// The meeting as an event: uid "<id>@rondevo", its start, an end meetingLength later, the title,
// the place and the description, cancelled when the meeting was called off and in the
// sequence of its revision. `place` is the catalogue place the meeting was settled on,
// when known; otherwise its own venue name and address are used. None when the meeting has no
// start (its date and time do not name a moment), since a calendar cannot hold it.
std::optional<CalendarEvent> meetingEvent(const Meeting& meeting, const Place* place = nullptr);

// A calendar to import: the events in the order given, each with its display alarm.
std::string file(std::span<const CalendarEvent> events, Instant stamp);

// A calendar to subscribe to, under `name`, which its subscribers are asked to fetch again
// every `refresh`.
std::string feed(std::span<const CalendarEvent> events, Instant stamp, std::string_view name,
                 std::chrono::minutes refresh);

} // namespace ICalendar
} // namespace rondevo
