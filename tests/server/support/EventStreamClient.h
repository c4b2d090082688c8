#pragma once

#include "support/HttpsConnection.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rondevo::server::testing {

// One Server-Sent Events frame as a client reads it: an event (id, kind, data) or a comment.
struct EventFrame {
    std::string id;
    std::string event;
    std::string data;
    std::string comment;
    std::string retry;
};

// A push-channel client over one HTTPS connection: sends GET /api/events with the headers
// given, reads the reply's header, then undoes the chunked framing and splits the frames.
class EventStreamClient {
public:
    EventStreamClient(std::unique_ptr<HttpsConnection> connection,
                      const std::map<std::string, std::string>& headers,
                      const std::string& target = "/api/events");

    int status() const { return status_; }
    const std::map<std::string, std::string>& headers() const { return headers_; }
    // The body of a reply that is not a stream.
    const std::string& body() const { return body_; }

    // The next frame; none once the stream has ended. Throws std::runtime_error when nothing
    // comes within `timeout`.
    std::optional<EventFrame> next(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The next event, comments (heartbeats) passed over.
    std::optional<EventFrame>
    nextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Whether the server ended the chunked body in order (the last chunk came).
    bool endedCleanly() const { return cleanEnd_; }
    HttpsConnection& connection() { return *connection_; }

private:
    // Moves what arrived through the chunked framing into `decoded_`; false once closed.
    bool fill(std::chrono::milliseconds timeout);

    std::unique_ptr<HttpsConnection> connection_;
    int status_ = 0;
    std::map<std::string, std::string> headers_;
    std::string body_;
    bool chunked_ = false;
    std::string raw_;     // received, not yet through the framing
    std::string decoded_; // the body's bytes, not yet split into frames
    bool closed_ = false;
    bool cleanEnd_ = false;
};

} // namespace rondevo::server::testing
