#pragma once

#include <exception>
#include <string>

namespace rondevo::server {

// Thrown by a route to answer with {"error": message} and the status. The router turns it into
// the reply; the connection goes on serving.
class HttpError : public std::exception {
public:
    HttpError(int status, std::string message)
        : status_(status)
        , message_(std::move(message)) {}
    int status() const { return status_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int status_;
    std::string message_;
};

} // namespace rondevo::server
