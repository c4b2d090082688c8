#pragma once

#include <atomic>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace rondevo::server {

// In order of importance: an operator who asks for one level sees it and those above it.
enum class LogLevel { error, warn, info, debug };
enum class LogFormat { text, json };

std::optional<LogLevel> logLevelNamed(std::string_view name); // "error", "warn", "info", "debug"
std::string_view logLevelName(LogLevel level);

// One line of the log. A request's lines carry its id and, once answered, what it was answered
// with, so that a JSON reader need not take the text apart.
struct LogEntry {
    LogLevel level = LogLevel::info;
    std::string_view message;
    std::string_view requestId;
    std::string_view clientAddress;
    std::string_view method;
    std::string_view route; // the route's pattern ("/api/rondevo/meetings/{id}"), no ids
    int status = 0;         // 0: not a request's answer
    std::optional<std::chrono::steady_clock::duration> duration;
};

// Receives every line the server logs. Built from a function of the text alone (tests capture
// lines so) or of the whole entry (the process's own output).
class LogSink {
public:
    LogSink() = default;
    template <class Write>
    requires std::invocable<Write, const LogEntry&> LogSink(Write write) {
        if (present(write))
            write_ = std::move(write);
    }
    template <class Write>
    requires(std::invocable<Write, std::string_view> && !std::invocable<Write, const LogEntry&>)
        LogSink(Write write) {
        if (present(write))
            write_ = [write = std::move(write)](const LogEntry& entry) { write(entry.message); };
    }

    void operator()(const LogEntry& entry) const {
        if (write_)
            write_(entry);
    }
    // The server's own messages, at level info unless said otherwise.
    void operator()(std::string_view message, LogLevel level = LogLevel::info) const {
        LogEntry entry;
        entry.level = level;
        entry.message = message;
        operator()(entry);
    }
    explicit operator bool() const { return bool(write_); }

private:
    // An empty std::function stays an empty sink, which logs nothing instead of throwing.
    template <class Write>
    static bool present(const Write& write) {
        if constexpr (std::is_constructible_v<bool, const Write&>)
            return static_cast<bool>(write);
        else
            return true;
    }

    std::function<void(const LogEntry&)> write_;
};

// What the process's log shows and how: changed by a reload while the server runs.
struct LogOutput {
    std::atomic<LogLevel> level = LogLevel::info;
    std::atomic<LogFormat> format = LogFormat::text;
};

// Writes each entry at `output`'s level or above to stderr, one line each: in text, the UTC time
// and the message; in JSON, one object with time, level, message and the request's fields.
LogSink standardErrorLog(std::shared_ptr<const LogOutput> output = std::make_shared<LogOutput>());

// The line standardErrorLog writes for `entry` at `time` (formatTimestamp's form), without its
// line break.
std::string formattedLogLine(const LogEntry& entry, LogFormat format, std::string_view time);

// A new request id: 16 random lower-case hexadecimal digits.
std::string newRequestId();

// "3f9a0c1b2d4e5f60 192.0.2.7 GET /api/rondevo/app-data?includeLocations= 200 3.1 ms": the
// request's id, the client's address, the method, the raw path with every query value dropped
// (values may be codes, e-mail addresses or tokens; keys are not), the status and the time
// taken. Headers and bodies never reach the log. Bytes outside printable ASCII are shown as '?'
// so that a request cannot forge log lines.
std::string requestLogLine(std::string_view requestId, std::string_view clientAddress,
                           std::string_view method, std::string_view target, int status,
                           std::chrono::steady_clock::duration duration);

// "3f9a0c1b2d4e5f60 failed: no such table: squads": why the request with that id failed. Only
// the cause's first line is kept (a database's detail lines quote the values of the row), and
// what could be personal or a secret is hidden: words with an '@' (e-mail addresses), runs of
// six digits or more (codes) and long runs of letters and digits (tokens, keys).
std::string failureLogLine(std::string_view requestId, std::string_view cause);

} // namespace rondevo::server
