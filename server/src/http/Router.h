#pragma once

#include "api/Endpoints.h"
#include "http/Request.h"
#include "http/Response.h"

#include <functional>
#include <map>
#include <optional>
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

// What a route asks of the server beyond its row in the endpoint table.
struct RouteOptions {
    // Left out of checkHeadersUnder's checks: e.g. a link that carries its own secret.
    bool uncheckedHeader = false;
};

// The request body limit for each kind of body the endpoint table names; the operator may
// raise or lower them.
struct BodyLimits {
    std::size_t json = api::defaultJsonBodyBytes;
    std::size_t picture = api::defaultPictureBodyBytes;

    std::size_t of(api::Body body) const { return body == api::Body::picture ? picture : json; }
};

// Maps method + path pattern (a row of the endpoint table, "{id}" for a segment) to handlers; HEAD
// is answered wherever GET is. dispatch() answers 404 for an unknown path, 405 (with Allow) for a
// known path with another method, 400 for a body that fails to decode (rondevo::DecodeError), the
// HttpError's status for an HttpError, and 500 "Internal server error" for anything else — always
// with the
// {"error": …} body.
class Router {
public:
    // Wraps every call of a matched route's handler (`apply`), e.g. to answer a repeated
    // request without running it again.
    using Guard = std::function<Response(const Request&, const std::function<Response()>& apply)>;

    // Looks at a request's header before its body is read; throws HttpError to refuse it.
    using HeaderCheck = std::function<void(const Request&)>;

    // What the header of a request decides: how large a body the route takes and whether it
    // is text, or the answer (404, 405) when no route takes it.
    struct Match {
        std::size_t maxBodyBytes = 0;
        bool binaryBody = false; // the body is not UTF-8 text (a picture)
        std::optional<Response> refusal;
        std::string pattern; // the route's, for logs and metrics; empty when none takes it
    };

    // The route's method, pattern and kind of body come from its row in the endpoint table.
    void add(api::Route route, Handler handler, RouteOptions options = {});
    // A route outside the table, with a JSON body: for stand-ins of other services.
    void add(std::string method, std::string pattern, Handler handler, RouteOptions options = {});
    void setBodyLimits(BodyLimits limits) { bodyLimits_ = limits; }
    // Whether a route was added under the entry's method and pattern.
    bool serves(const api::Endpoint& entry) const;
    void setGuard(Guard guard) { guard_ = std::move(guard); }
    // Every route whose pattern starts with `prefix` (added before or after) runs `check` on
    // the request's header before its body is read, e.g. to refuse a request without a valid
    // token before it can make the server hold a large body.
    void checkHeadersUnder(std::string prefix, HeaderCheck check);

    // HEAD goes wherever GET goes. `request` needs no body for match() and checkHeader().
    Match match(const Request& request) const;
    // The refusal of the first header check that refuses the request, or none.
    std::optional<Response> checkHeader(const Request& request) const;
    Response dispatch(const Request& request) const;
    // A refusal worded in the language the request asks for, when the catalogue has it.
    static Response localize(Response response, const Request& request);

private:
    struct Route {
        std::string method;
        std::string pattern;
        Handler handler;
        RouteOptions options;
        api::Body body;
    };
    struct Check {
        std::string prefix;
        HeaderCheck check;
    };
    // The route for the request, or null with `refusal` set.
    const Route* find(const Request& request, std::optional<Response>& refusal,
                      RouteParams* params) const;

    std::vector<Route> routes_;
    std::vector<Check> checks_;
    Guard guard_;
    BodyLimits bodyLimits_;
};

} // namespace rondevo::server
