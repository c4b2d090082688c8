#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rondevo::server {

struct Deferred;   // http/Deferred.h
class EventStream; // live/EventStream.h

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // extra headers, e.g. Location
    // A body kept elsewhere and shared, sent piece after piece in place of `body` without
    // being copied (the cached snapshot parts).
    std::vector<std::shared_ptr<const std::string>> pieces;
    // "gzip" when the route already encoded the body; the connection then leaves it alone.
    std::string contentEncoding;
    // Set when the answer comes later (the route waits on another service); see Deferred.
    std::shared_ptr<const Deferred> deferred;
    // Set for a push-channel stream: the connection sends the header, then the stream's frames
    // as they come, for as long as both ends last (status, type and headers come from here).
    std::shared_ptr<EventStream> events;
    // Why the request failed, for the server's log only (under the request's id); never sent.
    // Set for every 500, and wherever a failure is turned into another answer.
    std::string cause;

    static Response json(int status, std::string body);
    // {"ok":true}
    static Response ok();
    // {"error": message}, the one failure body every route uses
    static Response error(int status, std::string_view message);
    // 500 "Internal server error", with `cause` for the log.
    static Response internalError(std::string cause);
};

} // namespace rondevo::server
