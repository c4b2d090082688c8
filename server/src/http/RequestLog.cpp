#include "http/RequestLog.h"

#include "api/Endpoints.h"
#include "base/Clock.h"
#include "base/Random.h"

#include <charconv>
#include <cstdio>
#include <mutex>

namespace rondevo::server {

namespace {

void appendPrintable(std::string& out, std::string_view text) {
    for (const char c : text)
        out.push_back(c > 0x20 && c < 0x7f ? c : '?');
}

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
}

// Long enough for no word of a message, short enough for any token or key the server makes.
constexpr std::size_t longestShownRun = 24;
constexpr std::size_t longestShownNumber = 5;

} // namespace

LogSink standardErrorLog() {
    return [](std::string_view line) {
        // One write per line, so that lines from several threads never interleave.
        std::string text = formatTimestamp(currentInstant());
        text.reserve(text.size() + line.size() + 2);
        text.append(" ").append(line).append("\n");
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
    if (path.starts_with(feedRoute) && path.size() > feedRoute.size()) {
        appendPrintable(line, feedRoute);
        line.push_back('-');
        path = {};
    }
    appendPrintable(line, target.empty() ? "-" : path);
    if (mark != std::string_view::npos) {
        std::string_view query = target.substr(mark + 1);
        char separator = '?';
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

std::string failureLogLine(std::string_view requestId, std::string_view cause) {
    std::string line;
    appendPrintable(line, requestId.empty() ? "-" : requestId);
    line.append(" failed:");
    cause = cause.substr(0, cause.find_first_of("\r\n"));
    if (cause.empty())
        cause = "no cause given";
    // Word by word (words end at spaces); within a word, run by run of letters and digits.
    while (!cause.empty()) {
        const std::size_t end = std::min(cause.find(' '), cause.size());
        const std::string_view word = cause.substr(0, end);
        cause.remove_prefix(std::min(end + 1, cause.size()));
        if (word.empty())
            continue;
        line.push_back(' ');
        if (word.find('@') != std::string_view::npos) {
            line.append("[hidden]");
            continue;
        }
        for (std::size_t at = 0; at < word.size();) {
            std::size_t runEnd = at;
            while (runEnd < word.size() && isAlphanumeric(word[runEnd]))
                ++runEnd;
            if (runEnd == at) {
                appendPrintable(line, word.substr(at, 1));
                ++at;
                continue;
            }
            const std::string_view run = word.substr(at, runEnd - at);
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
