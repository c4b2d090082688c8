#pragma once

#include "http/Response.h"

#include <exception>
#include <string>

namespace rondevo::server {

// Thrown by a route to answer with {"error": message} and the status. The router turns it into
// the reply; the connection goes on serving. `cause`, when a failure underneath made the
// answer, goes to the log with the request's id and never to the client.
class HttpError : public std::exception {
public:
    HttpError(int status, std::string message, std::string cause = {})
        : status_(status)
        , message_(std::move(message))
        , cause_(std::move(cause)) {}
    int status() const { return status_; }
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& cause() const { return cause_; }
    // The reply it stands for.
    Response response() const {
        Response reply = Response::error(status_, message_);
        reply.cause = cause_;
        return reply;
    }

private:
    int status_;
    std::string message_;
    std::string cause_;
};

} // namespace rondevo::server
