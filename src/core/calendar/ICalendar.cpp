#include "calendar/ICalendar.h"

#include <cstdio>

namespace rondevo::ICalendar {

namespace {

using namespace std::chrono;

// UTF-8 bytes after the first of a character have the form 10xxxxxx, so the top two bits tell them
// apart.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// name is only a view, so its text must outlive the call to calendar.
struct Header {
    std::string_view name; // X-WR-CALNAME; none for a file
    minutes refresh{0};
};

// The value is written as it stands, so it must already be valid for its property. The name may
// carry parameters, as REFRESH-INTERVAL does below. Name, colon and value are joined before
// folding because the octet limit counts all of them.
void line(std::string& out, std::string_view name, std::string_view value) {
    std::string content;
    content.reserve(name.size() + 1 + value.size());
    content.append(name).append(":").append(value);
    out += foldLine(content);
}

// Escaping has to come before folding: it lengthens the text, and it would turn the line breaks
// that folding inserts into literal "\n".
void textLine(std::string& out, std::string_view name, std::string_view text) {
    line(out, name, escapeText(text));
}

// "PT2H", "PT90M", "PT45M": the length as a duration value of whole minutes.
std::string durationValue(minutes length) {
    // Hours are used only when nothing is left over: 120 gives PT2H, 90 gives PT90M, 0 gives PT0H.
    // The length must not be negative; a caller puts the sign in front.
    if (length.count() % 60 == 0)
        return "PT" + std::to_string(length.count() / 60) + "H";
    return "PT" + std::to_string(length.count()) + "M";
}

void event(std::string& out, const CalendarEvent& event, const std::string& stamp) {
    line(out, "BEGIN", "VEVENT");
    textLine(out, "UID", event.uid);
    line(out, "DTSTAMP", stamp);
    // Zero is what a calendar assumes without the property.
    if (event.sequence > 0)
        line(out, "SEQUENCE", std::to_string(event.sequence));
    line(out, "DTSTART", utcDateTime(event.start));
    line(out, "DTEND", utcDateTime(event.end));
    textLine(out, "SUMMARY", event.summary);
    if (!event.location.empty())
        textLine(out, "LOCATION", event.location);
    if (!event.description.empty())
        textLine(out, "DESCRIPTION", event.description);
    line(out, "STATUS",
         event.cancelled ? "CANCELLED" : (event.tentative ? "TENTATIVE" : "CONFIRMED"));
    if (event.cancelled) {
        // Nobody is to be called to a meeting that will not happen.
        line(out, "END", "VEVENT");
        return;
    }
    line(out, "BEGIN", "VALARM");
    line(out, "ACTION", "DISPLAY");
    // A display alarm must say something; the event's own title is what the user looks for.
    textLine(out, "DESCRIPTION", event.summary);
    line(out, "TRIGGER", "-" + durationValue(alarmLead));
    line(out, "END", "VALARM");
    line(out, "END", "VEVENT");
}

std::string calendar(std::span<const CalendarEvent> events, Instant stamp, const Header& header) {
    std::string out;
    line(out, "BEGIN", "VCALENDAR");
    line(out, "VERSION", "2.0");
    line(out, "PRODID", "-//Tessiva//Rondevo//EN");
    line(out, "CALSCALE", "GREGORIAN");
    line(out, "METHOD", "PUBLISH");
    // An empty name marks a plain file, and then the refresh interval is left out too, whatever it
    // holds.
    if (!header.name.empty()) {
        textLine(out, "X-WR-CALNAME", header.name);
        // The standard property (RFC 7986) and the one older clients read.
        line(out, "REFRESH-INTERVAL;VALUE=DURATION", durationValue(header.refresh));
        line(out, "X-PUBLISHED-TTL", durationValue(header.refresh));
    }
    // Formatted once, so all events of one document carry the same DTSTAMP.
    const std::string stampText = utcDateTime(stamp);
    for (const CalendarEvent& each : events)
        event(out, each, stampText);
    line(out, "END", "VCALENDAR");
    return out;
}

// The separator appears only between two non-empty parts. Its comma is still raw here and is
// escaped when textLine writes the location.
std::string joined(std::string_view first, std::string_view second) {
    if (first.empty())
        return std::string(second);
    if (second.empty())
        return std::string(first);
    std::string out(first);
    out.append(", ").append(second);
    return out;
}

} // namespace

std::string escapeText(std::string_view text) {
    std::string out;
    // The extra eighth is only a guess at the room for backslashes; the string grows if more are
    // needed.
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\r':
            // CR LF is one line break, and so is a lone CR.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        // Tab is below 0x20, so without its own case the default branch would drop it.
        case '\t':
            out += c;
            break;
        default:
            // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would
            // be negative, compare as below 0x20 and be lost.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                break; // a TEXT value cannot hold it, and a raw one would break the file
            out += c;
        }
    }
    return out;
}

std::string foldLine(std::string_view line) {
    std::string out;
    // Each fold adds three octets: CR, LF and the blank.
    out.reserve(line.size() + 3 * (line.size() / (maxLineOctets - 1) + 1));
    std::size_t limit = maxLineOctets;
    // A 160-octet line is cut into 75, 74 and 11. Since the line is longer than limit here,
    // line[cut] below stays in range.
    while (line.size() > limit) {
        // If a three-byte character starts at index 73, indexes 75 and 74 are continuation bytes,
        // so cut moves back to 73 and the character goes whole to the next line.
        std::size_t cut = limit;
        // Back up to the first byte of the character that would be cut in two.
        while (cut > 0 && isContinuationByte(line[cut]))
            --cut;
        if (cut == 0) // not UTF-8 at all: octets are all the rule counts
            cut = limit;
        out.append(line.substr(0, cut)).append("\r\n ");
        // cut is at least 1 by now, so each pass shortens the line and the loop ends.
        line.remove_prefix(cut);
        limit = maxLineOctets - 1; // the leading blank counts
    }
    out.append(line).append("\r\n");
    return out;
}

std::string utcDateTime(Instant instant) {
    // floor rounds towards the past, so even an instant before 1970 gets a time of day that is not
    // negative. Fractions of a second are dropped.
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(instant - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<CalendarEvent> meetingEvent(const Meeting& meeting, const Place* place) {
    const std::optional<Instant> start = meeting.start();
    if (!start)
        return std::nullopt;
    CalendarEvent event;
    event.uid = meeting.id + "@rondevo";
    event.start = *start;
    event.end = *start + meetingLength;
    event.summary = meeting.title;
    event.location = place ? joined(place->name, place->address)
                           : joined(meeting.venueName.value_or(std::string()),
                                    meeting.venueAddress.value_or(std::string()));
    event.description = meeting.description;
    event.tentative = meeting.status == MeetingStatus::Planning;
    event.cancelled = meeting.status == MeetingStatus::Cancelled;
    event.sequence = meeting.revision.value_or(0);
    return event;
}

std::string file(std::span<const CalendarEvent> events, Instant stamp) {
    return calendar(events, stamp, Header{});
}

std::string feed(std::span<const CalendarEvent> events, Instant stamp, std::string_view name,
                 std::chrono::minutes refresh) {
    return calendar(events, stamp, Header{name, refresh});
}

} // namespace rondevo::ICalendar
