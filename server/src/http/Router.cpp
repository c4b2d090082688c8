/*
 * Keeps the routes in a list and takes the first, in the order they were added, whose pattern and
 * method fit the request. match() and checkHeader() need the header alone, dispatch() runs the
 * handler, and all three look the route up through find(), so they agree on it. Standard
 * exceptions from handlers, checks and the guard become responses here, and a failure is worded in
 * the client's language as the last step. No lock protects the members, so routes, checks, guard
 * and limits have to be set before requests arrive on other threads.
 */
#include "http/Router.h"

#include "http/Deferred.h"
#include "http/HttpError.h"
#include "http/MessageCatalogue.h"
#include "json/DecodeError.h"
#include "json/JsonWriter.h"
#include "records/Replies.h"

#include <algorithm>
#include <stdexcept>

namespace rondevo::server {

namespace {

// A refusal answered in the language the request asks for, when the catalogue has its message;
// the English message travels along as "errorKey", the key clients recognise it by. Done here,
// after every route and the repeated-write guard, so a replayed refusal is worded for the
// request that gets it.
Response localized(Response response, std::optional<std::string_view> acceptLanguage) {
    if (response.status < 400 || response.contentType != "application/json")
        return response;
    const Language language = preferredLanguage(acceptLanguage);
    if (language == Language::English)
        return response;
    std::string english;
    try {
        english = Failure::fromJson(response.body).error;
    } catch (const std::exception&) {
        // A failure body that doesn't parse goes out as it came, so wording can't turn one failure
        // into another.
        return response;
    }
    const std::optional<std::string> shown = translateMessage(english, language);
    if (!shown)
        return response;
    JsonWriter writer;
    writer.beginObject();
    writer.key("error");
    writer.string(*shown);
    writer.key("errorKey");
    writer.string(english);
    writer.endObject();
    // The new body holds these two keys and nothing else of the old one.
    response.body = writer.take();
    // A fixed value: whatever language other than English gets this far is labelled "vi", so a
    // further language needs a change here.
    response.headers.emplace_back("Content-Language", "vi");
    return response;
}

} // namespace

const std::string& RouteParams::operator[](const std::string& name) const {
    // at() throws for a name the pattern lacks; in a handler that becomes a 500 rather than an
    // empty value.
    return values_.at(name);
}

void Router::add(api::Route route, Handler handler, RouteOptions options) {
    const api::Endpoint& entry = api::endpoint(route);
    routes_.push_back({std::string(entry.method), std::string(entry.pattern), std::move(handler),
                       options, entry.body});
}

void Router::add(std::string method, std::string pattern, Handler handler, RouteOptions options) {
    routes_.push_back(
        {std::move(method), std::move(pattern), std::move(handler), options, api::Body::json});
}

bool Router::serves(const api::Endpoint& entry) const {
    // Compares the pattern's text, not paths it would match: "/a/{id}" and "/a/{name}" count as
    // different.
    return std::any_of(routes_.begin(), routes_.end(), [&](const Route& route) {
        return route.method == entry.method && route.pattern == entry.pattern;
    });
}

void Router::checkHeadersUnder(std::string prefix, HeaderCheck check) {
    checks_.push_back({std::move(prefix), std::move(check)});
}

const Router::Route* Router::find(const Request& request, std::optional<Response>& refusal,
                                  RouteParams* params) const {
    // The empty test has to come first, as front() on an empty string is undefined.
    if (request.path.empty() || request.path.front() != '/') {
        refusal = Response::error(400, "Malformed request target");
        return nullptr;
    }
    // A HEAD request is a GET whose reply goes without its body.
    const std::string_view method =
        request.method == "HEAD" ? std::string_view("GET") : std::string_view(request.method);
    std::string allowed;
    for (const Route& route : routes_) {
        if (!api::matchPath(route.pattern, request.path))
            continue;
        if (route.method != method) {
            // The search goes on, since a later route may have the same path with the right
            // method. With GET and POST routes on one path, a DELETE gathers "GET", then "GET,
            // HEAD", then "GET, HEAD, POST".
            allowed += (allowed.empty() ? "" : ", ") + route.method;
            if (route.method == "GET")
                allowed += ", HEAD";
            continue;
        }
        // Filled only once the method fits too, so no values are left over from a route passed by.
        if (params)
            api::matchPath(route.pattern, request.path,
                           [params](std::string_view name, std::string_view value) {
                               params->set(std::string(name), std::string(value));
                           });
        // Points into routes_, so a later add() may leave it dangling.
        return &route;
    }
    if (!allowed.empty()) {
        Response response = Response::error(405, "Method not allowed");
        response.headers.emplace_back("Allow", allowed);
        refusal = std::move(response);
    } else {
        refusal = Response::error(404, "Not found");
    }
    return nullptr;
}

Router::Match Router::match(const Request& request) const {
    Match result;
    // This limit also stands when the request is refused.
    result.maxBodyBytes = bodyLimits_.json;
    if (const Route* route = find(request, result.refusal, nullptr)) {
        result.maxBodyBytes = bodyLimits_.of(route->body);
        result.binaryBody = route->body == api::Body::picture;
        result.pattern = route->pattern;
    } else {
        // find() sets the refusal whenever it returns null, which makes the dereference valid.
        result.refusal = localized(std::move(*result.refusal), request.header("accept-language"));
    }
    return result;
}

std::optional<Response> Router::checkHeader(const Request& request) const {
    std::optional<Response> refusal;
    const Route* route = find(request, refusal, nullptr);
    if (!route || route->options.uncheckedHeader)
        return std::nullopt; // match() answers for a request without a route
    try {
        for (const Check& check : checks_)
            if (route->pattern.starts_with(check.prefix))
                check.check(request);
    } catch (const HttpError& error) {
        refusal = error.response();
    } catch (const std::exception& error) {
        // A check that breaks down refuses the request too, instead of letting it through
        // unchecked.
        refusal = Response::internalError(error.what());
    }
    if (refusal)
        return localized(std::move(*refusal), request.header("accept-language"));
    return std::nullopt;
}

Response Router::localize(Response response, const Request& request) {
    return localized(std::move(response), request.header("accept-language"));
}

Response Router::dispatch(const Request& request) const {
    const auto routed = [&]() -> Response {
        std::optional<Response> refusal;
        RouteParams params;
        const Route* route = find(request, refusal, &params);
        if (!route)
            return std::move(*refusal);
        // Turns the handler's standard exceptions into responses itself, so the guard gets a
        // failure as an ordinary return value. The general catch stands last because the first one
        // that fits is taken.
        const auto apply = [&]() -> Response {
            try {
                return route->handler(request, params);
            } catch (const HttpError& error) {
                return error.response();
            } catch (const DecodeError& error) {
                return Response::error(400, std::string("Invalid request body: ") + error.what());
            } catch (const std::exception& error) {
                return Response::internalError(error.what());
            }
        };
        if (!guard_)
            return apply();
        // Covers failures of the guard's own code, outside the handler.
        try {
            return guard_(request, apply);
        } catch (const std::exception& error) {
            return Response::internalError(error.what());
        }
    };
    Response response = routed();
    const auto acceptLanguage = request.header("accept-language");
    // The lambda runs after dispatch() has returned, so it owns a copy of the language instead of
    // a view into the request.
    if (response.deferred) {
        // Worded once the answer is there, for the request that waits for it.
        return thenDeferred(std::move(response), [language = std::optional<std::string>(
                                                      acceptLanguage)](Response answer) {
            return localized(std::move(answer), language);
        });
    }
    return localized(std::move(response), acceptLanguage);
}

} // namespace rondevo::server
