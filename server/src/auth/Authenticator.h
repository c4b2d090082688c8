#pragma once

#include "http/Request.h"

#include <string>

namespace rondevo::server {

// Who is calling. Every route except the unauthenticated account routes starts here.
class Authenticator {
public:
    virtual ~Authenticator() = default;

    // The user id behind the request's "Authorization: Bearer <token>" header. Throws
    // HttpError 401 when the header is missing or malformed, or the token is unknown, expired
    // or revoked.
    virtual std::string requireUser(const Request& request) = 0;
};

} // namespace rondevo::server
