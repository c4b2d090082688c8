#include "http/Router.h"

#include "http/Deferred.h"
#include "http/HttpError.h"
#include "http/MessageCatalogue.h"
#include "json/DecodeError.h"
#include "json/JsonWriter.h"
#include "records/Replies.h"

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
    response.body = writer.take();
    response.headers.emplace_back("Content-Language", "vi");
    return response;
}

} // namespace

const std::string& RouteParams::operator[](const std::string& name) const {
    return values_.at(name);
}

void Router::add(std::string method, std::string pattern, Handler handler) {
    routes_.push_back({std::move(method), split(pattern), std::move(handler)});
}

Response Router::dispatch(const Request& request) const {
    const auto routed = [&]() -> Response {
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
                    return Response::error(400,
                                           std::string("Invalid request body: ") + error.what());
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
    };
    Response response = routed();
    const auto acceptLanguage = request.header("accept-language");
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
