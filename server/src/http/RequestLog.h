#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace rondevo::server {

// Receives one finished line per request. The server writes to stderr; tests capture lines.
using LogSink = std::function<void(std::string_view line)>;

// Writes each line to stderr behind a UTC time stamp.
LogSink standardErrorLog();

// "GET /api/rondevo/app-data?includeLocations= 200 3.1 ms": the method, the raw path with every
// query value dropped (values may be codes, e-mail addresses or tokens; keys are not), the status
// and the time taken. Headers and bodies never reach the log. Bytes outside printable ASCII are
// shown as '?' so that a request cannot forge log lines.
std::string requestLogLine(std::string_view method, std::string_view target, int status,
                           std::chrono::steady_clock::duration duration);

} // namespace rondevo::server
