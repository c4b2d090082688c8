#include "routes/EventRoutes.h"

#include "auth/Authenticator.h"
#include "base/Random.h"
#include "http/ConnectionRegistry.h"
#include "http/Router.h"
#include "live/EventHub.h"
#include "routes/ServerContext.h"
#include "storage/RondevoStorage.h"

#include <boost/asio/ip/address.hpp>

namespace rondevo::server {

namespace {

// What a refused client waits before it tries again: long enough not to hammer, short enough
// that a freed place is used soon.
constexpr const char* retryAfterSeconds = "30";

Response refusal(EventHub::Refusal why) {
    Response response;
    switch (why) {
    case EventHub::Refusal::userLimit:
        response = Response::error(
            429, "Too many live connections for this account. Close the app on another device.");
        break;
    case EventHub::Refusal::addressLimit:
        response =
            Response::error(429, "Too many live connections from this address. Try again later.");
        break;
    case EventHub::Refusal::full:
    case EventHub::Refusal::stopping:
        response = Response::error(503, "Server busy");
        break;
    }
    response.headers.emplace_back("Retry-After", retryAfterSeconds);
    return response;
}

// The network the client counts under, as the connection limits count it.
std::string networkOf(const Request& request) {
    boost::system::error_code invalid;
    const auto address = boost::asio::ip::make_address(request.remoteAddress, invalid);
    return invalid ? request.remoteAddress : ConnectionRegistry::networkOf(address);
}

} // namespace

std::vector<std::string> audienceOf(RondevoStorage& storage, const Change& change) {
    std::vector<std::string> users;
    switch (change.kind) {
    case Change::Kind::squad:
        if (const auto squad = storage.squad(change.id))
            users = squad->members;
        break;
    case Change::Kind::meeting:
    case Change::Kind::position:
        if (const auto meeting = storage.meeting(change.id)) {
            users.push_back(meeting->createdBy);
            for (const MeetingMember& member : meeting->participants())
                users.push_back(member.userId);
        }
        break;
    case Change::Kind::notification:
    case Change::Kind::profile:
    case Change::Kind::signedOut:
        users.push_back(change.user);
        break;
    }
    return users;
}

void registerEventRoutes(Router& router, ServerContext& context, EventHub& hub) {
    router.add(api::Route::events, [&context, &hub](const Request& request, const RouteParams&) {
        // The token comes in the Authorization header only: one in the address would end up
        // in logs and proxies, so none is looked for there.
        const std::string userId = context.authenticator.requireUser(request);
        // requireUser accepted the header: it reads "Bearer <token>".
        const std::string_view token = request.header("authorization")->substr(7);
        EventHub::Opened opened =
            hub.open(userId, Change::sessionKey(sha256Hex(token)), networkOf(request));
        if (!opened.stream)
            return refusal(opened.refusal);
        Response response;
        response.contentType = "text/event-stream";
        response.headers.emplace_back("Cache-Control", "no-store");
        response.headers.emplace_back("X-Accel-Buffering", "no");
        response.events = std::move(opened.stream);
        return response;
    });
}

} // namespace rondevo::server
