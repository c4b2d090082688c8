#include "http/RequestLog.h"

#include "base/Clock.h"

#include <charconv>
#include <cstdio>
#include <mutex>

namespace rondevo::server {

namespace {

void appendPrintable(std::string& out, std::string_view text) {
    for (const char c : text)
        out.push_back(c > 0x20 && c < 0x7f ? c : '?');
}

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

std::string requestLogLine(std::string_view method, std::string_view target, int status,
                           std::chrono::steady_clock::duration duration) {
    std::string line;
    appendPrintable(line, method.empty() ? "-" : method);
    line.push_back(' ');

    const std::size_t mark = target.find('?');
    std::string_view path = target.substr(0, mark);
    // A calendar feed's address is its only credential: the log keeps the route, not the token.
    constexpr std::string_view feedRoute = "/api/rondevo/calendar/";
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

} // namespace rondevo::server
