/*
 * Turns log entries into single lines of text or JSON and writes them to stderr, dropping those
 * below the level in force. requestLogLine and failureLogLine build message texts for a request
 * and cut out values that should not be logged; they return strings and write nothing themselves.
 * The sink from standardErrorLog passes each entry through formattedLogLine, which adds the time
 * and, in JSON, the entry's other fields. Level and format are read from a shared LogOutput for
 * each entry, so a change applies without a new sink.
 */
#include "http/RequestLog.h"

#include "api/Endpoints.h"
#include "base/Clock.h"
#include "base/Random.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace rondevo::server {

namespace {

// One character out for each byte in. A space becomes '?' too, so a value cannot add a field to a
// line whose fields are separated by spaces.
void appendPrintable(std::string& out, std::string_view text) {
    for (const char c : text)
        out.push_back(c > 0x20 && c < 0x7f ? c : '?');
}

// Hyphen and underscore count as well, so a token or UUID that contains them is measured as one
// long run instead of several short ones that would be shown.
bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
}

// Long enough for no word of a message, short enough for any token or key the server makes.
constexpr std::size_t longestShownRun = 24;
// Holds only for runs made of digits alone: 12345 is shown and 123456 hidden, while a run with a
// letter or hyphen in it is measured against longestShownRun.
constexpr std::size_t longestShownNumber = 5;

// Indexed by LogLevel's numeric value in both directions, so the order must match the enumeration.
constexpr std::array levelNames{"error", "warn", "info", "debug"};

// As a JSON string. Text that is not UTF-8 keeps only its ASCII, so that every line parses.
void appendJsonString(std::string& out, std::string_view text) {
    // Judged once for the whole text: a single bad byte turns every non-ASCII byte into '?',
    // including those of characters that were well formed.
    const bool utf8 = simdjson::validate_utf8(text.data(), text.size());
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out.append(escaped);
        } else if (byte >= 0x80 && !utf8) {
            out.push_back('?');
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

double milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

// The match is exact and case-sensitive; any other name gives nullopt.
std::optional<LogLevel> logLevelNamed(std::string_view name) {
    for (std::size_t i = 0; i < levelNames.size(); ++i)
        if (name == levelNames[i])
            return LogLevel(i);
    return std::nullopt;
}

std::string_view logLevelName(LogLevel level) {
    return levelNames[std::size_t(level)];
}

std::string formattedLogLine(const LogEntry& entry, LogFormat format, std::string_view time) {
    std::string line;
    if (format == LogFormat::text) {
        line.reserve(time.size() + entry.message.size() + 1);
        line.append(time).append(" ").append(entry.message);
        return line;
    }
    // Each field brings its own leading comma, so the time, written without one, has to come
    // first.
    const auto field = [&](std::string_view name, std::string_view value) {
        line.append(",\"").append(name).append("\":");
        appendJsonString(line, value);
    };
    line.append("{\"time\":");
    appendJsonString(line, time);
    field("level", logLevelName(entry.level));
    field("message", entry.message);
    if (!entry.requestId.empty())
        field("requestId", entry.requestId);
    if (!entry.clientAddress.empty())
        field("clientAddress", entry.clientAddress);
    if (!entry.method.empty())
        field("method", entry.method);
    if (!entry.route.empty())
        field("route", entry.route);
    if (entry.status != 0)
        line.append(",\"status\":").append(std::to_string(entry.status));
    if (entry.duration) {
        // Three decimals, so 3.1 ms reads 3.100. to_chars ignores the locale and keeps the decimal
        // point a dot, as JSON requires.
        char number[32];
        const auto end = std::to_chars(number, number + sizeof number,
                                       milliseconds(*entry.duration), std::chars_format::fixed, 3)
                             .ptr;
        line.append(",\"durationMs\":").append(number, end);
    }
    line.push_back('}');
    return line;
}

LogSink standardErrorLog(std::shared_ptr<const LogOutput> output) {
    return [output = std::move(output)](const LogEntry& entry) {
        // A higher number is less important: with the level at warn (1), info (2) is dropped and
        // error (0) written.
        if (entry.level > output->level.load())
            return;
        // One write per line, so that lines from several threads never interleave.
        std::string text =
            formattedLogLine(entry, output->format.load(), formatTimestamp(currentInstant()));
        text.push_back('\n');
        // Shared by all sinks this function makes. The line is already built by now, so the lock
        // covers just the write.
        static std::mutex mutex;
        const std::lock_guard lock(mutex);
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
}

std::string newRequestId() {
    return randomHex(8);
}

std::string requestLogLine(std::string_view requestId, std::string_view clientAddress,
                           std::string_view method, std::string_view target, int status,
                           std::chrono::steady_clock::duration duration) {
    std::string line;
    appendPrintable(line, requestId.empty() ? "-" : requestId);
    line.push_back(' ');
    appendPrintable(line, clientAddress.empty() ? "-" : clientAddress);
    line.push_back(' ');
    appendPrintable(line, method.empty() ? "-" : method);
    line.push_back(' ');

    const std::size_t mark = target.find('?');
    std::string_view path = target.substr(0, mark);
    // A calendar feed's address is its only credential: the log keeps the route, not the token.
    const std::string_view feedRoute = api::endpoint(api::Route::calendarFile).prefix();
    // Only a path longer than the prefix is shortened. Emptying it makes the append below add
    // nothing, which leaves the prefix and a '-' in the log.
    if (path.starts_with(feedRoute) && path.size() > feedRoute.size()) {
        appendPrintable(line, feedRoute);
        line.push_back('-');
        path = {};
    }
    // Tests target, not path, because path may have been emptied on purpose just above.
    appendPrintable(line, target.empty() ? "-" : path);
    if (mark != std::string_view::npos) {
        std::string_view query = target.substr(mark + 1);
        char separator = '?';
        // Keeps the keys and drops the values: "a=1&b=2" is logged as "?a=&b=". A key without '='
        // still gets one, and the second min keeps the cut within the text at the last pair.
        while (!query.empty()) {
            const std::size_t end = std::min(query.find('&'), query.size());
            const std::string_view pair = query.substr(0, end);
            query.remove_prefix(std::min(end + 1, query.size()));
            line.push_back(separator);
            separator = '&';
            appendPrintable(line, pair.substr(0, pair.find('=')));
            line.push_back('=');
        }
    }

    const double millis = std::chrono::duration<double, std::milli>(duration).count();
    char tail[48];
    char* end = tail;
    *end++ = ' ';
    end = std::to_chars(end, tail + sizeof tail, status).ptr;
    *end++ = ' ';
    end = std::to_chars(end, tail + sizeof tail, millis, std::chars_format::fixed, 1).ptr;
    line.append(tail, end).append(" ms");
    return line;
}

// For example, the cause "code=123456 for name@host" ends up as "code=[hidden] for [hidden]".
std::string failureLogLine(std::string_view requestId, std::string_view cause) {
    std::string line;
    appendPrintable(line, requestId.empty() ? "-" : requestId);
    line.append(" failed:");
    // A cause that begins with a line break is empty after this cut and gets the substitute text
    // below.
    cause = cause.substr(0, cause.find_first_of("\r\n"));
    if (cause.empty())
        cause = "no cause given";
    // Word by word (words end at spaces); within a word, run by run of letters and digits.
    while (!cause.empty()) {
        const std::size_t end = std::min(cause.find(' '), cause.size());
        const std::string_view word = cause.substr(0, end);
        cause.remove_prefix(std::min(end + 1, cause.size()));
        // Repeated spaces give empty words; skipping them leaves one space between the words
        // shown.
        if (word.empty())
            continue;
        line.push_back(' ');
        // The whole word goes, since both sides of the '@' could identify someone.
        if (word.find('@') != std::string_view::npos) {
            line.append("[hidden]");
            continue;
        }
        for (std::size_t at = 0; at < word.size();) {
            std::size_t runEnd = at;
            while (runEnd < word.size() && isAlphanumeric(word[runEnd]))
                ++runEnd;
            // Not a run character: it is copied alone, or as '?' if unprintable, and at must move
            // on or the loop would never end.
            if (runEnd == at) {
                appendPrintable(line, word.substr(at, 1));
                ++at;
                continue;
            }
            const std::string_view run = word.substr(at, runEnd - at);
            // The run holds at least one character here, so finding no non-digit means it is all
            // digits.
            const bool number = run.find_first_not_of("0123456789") == std::string_view::npos;
            if (run.size() > longestShownRun || (number && run.size() > longestShownNumber))
                line.append("[hidden]");
            else
                appendPrintable(line, run);
            at = runEnd;
        }
    }
    return line;
}

} // namespace rondevo::server
