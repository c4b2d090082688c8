#pragma once

#include "http/Request.h"
#include "http/Response.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rondevo::server {

// Values of the {placeholders} of a route pattern, percent-decoded.
class RouteParams {
public:
    void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    const std::string& operator[](const std::string& name) const; // throws std::out_of_range

private:
    std::map<std::string, std::string> values_;
};

using Handler = std::function<Response(const Request&, const RouteParams&)>;

// Maps method + path pattern ("/api/rondevo/meetings/{id}/respond") to handlers.
// dispatch() answers 404 for an unknown path, 405 (with Allow) for a known path with another
// method, 400 for a body that fails to decode (rondevo::DecodeError), the HttpError's status
// for an HttpError, and 500 "Internal server error" for anything else — always with the
// {"error": …} body.
class Router {
public:
    // Wraps every call of a matched route's handler (`apply`), e.g. to answer a repeated
    // request without running it again.
    using Guard = std::function<Response(const Request&, const std::function<Response()>& apply)>;

    void add(std::string method, std::string pattern, Handler handler);
    void setGuard(Guard guard) { guard_ = std::move(guard); }
    Response dispatch(const Request& request) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments; // "{name}" marks a placeholder
        Handler handler;
    };
    std::vector<Route> routes_;
    Guard guard_;
};

} // namespace rondevo::server
