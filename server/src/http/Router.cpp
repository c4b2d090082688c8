#include "http/Router.h"

#include "http/HttpError.h"
#include "json/DecodeError.h"

#include <stdexcept>

namespace rondevo::server {

namespace {

std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 1; // paths start with '/'
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

bool isPlaceholder(const std::string& segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// Placeholders match one non-empty segment; everything else must be equal.
bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& segments,
             RouteParams* params) {
    if (pattern.size() != segments.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern[i])) {
            if (segments[i].empty())
                return false;
            if (params)
                params->set(pattern[i].substr(1, pattern[i].size() - 2), segments[i]);
        } else if (pattern[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

const std::string& RouteParams::operator[](const std::string& name) const {
    return values_.at(name);
}

void Router::add(std::string method, std::string pattern, Handler handler) {
    routes_.push_back({std::move(method), split(pattern), std::move(handler)});
}

Response Router::dispatch(const Request& request) const {
    if (request.path.empty() || request.path.front() != '/')
        return Response::error(400, "Malformed request target");
    const std::vector<std::string> segments = split(request.path);

    std::string allowed;
    for (const Route& route : routes_) {
        if (!matches(route.segments, segments, nullptr))
            continue;
        if (route.method != request.method) {
            allowed += (allowed.empty() ? "" : ", ") + route.method;
            continue;
        }
        RouteParams params;
        matches(route.segments, segments, &params);
        const auto apply = [&]() -> Response {
            try {
                return route.handler(request, params);
            } catch (const HttpError& error) {
                return Response::error(error.status(), error.what());
            } catch (const DecodeError& error) {
                return Response::error(400, std::string("Invalid request body: ") + error.what());
            } catch (const std::exception&) {
                return Response::error(500, "Internal server error");
            }
        };
        if (!guard_)
            return apply();
        try {
            return guard_(request, apply);
        } catch (const std::exception&) {
            return Response::error(500, "Internal server error");
        }
    }
    if (!allowed.empty()) {
        Response response = Response::error(405, "Method not allowed");
        response.headers.emplace_back("Allow", allowed);
        return response;
    }
    return Response::error(404, "Not found");
}

} // namespace rondevo::server
