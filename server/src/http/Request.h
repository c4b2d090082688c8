#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// One HTTP request as the routes see it: already within every size and time limit.
struct Request {
    std::string method;                            // "GET", "POST", …, as received
    std::string path;                              // percent-decoded path, without the query
    std::multimap<std::string, std::string> query; // percent-decoded query parameters
    std::map<std::string, std::string> headers;    // names in lower case
    std::string body;
    std::string remoteAddress; // client IP address as text
    bool fromLoopback = false; // the client connected from 127.0.0.0/8 or ::1
    // Writes a failure that the reply does not tell into the log, under the request's id (the
    // one its reply's X-Request-Id names).
    std::function<void(std::string_view cause)> failureLog;

    // For failures the request survives (a clean-up that did not happen, say); the text must
    // hold no personal data. Nothing happens while no log is attached.
    void logFailure(std::string_view cause) const {
        if (failureLog)
            failureLog(cause);
    }

    // The header's value, or none; `name` in lower case.
    std::optional<std::string_view> header(std::string_view name) const;
    // The first value of a query parameter, or none.
    std::optional<std::string_view> queryValue(std::string_view name) const;
};

} // namespace rondevo::server
