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
