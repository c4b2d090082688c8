#include "api/Endpoints.h"
#include "auth/ClientNetwork.h"
#include "auth/RateLimiter.h"
#include "auth/SecretCompare.h"
#include "base/Random.h"
#include "calendar/ICalendar.h"
#include "domain/MeetingLifecycle.h"
#include "http/HttpError.h"
#include "http/Router.h"
#include "records/CalendarFeed.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "rules/MeetingRules.h"
#include "storage/RondevoStorage.h"

#include <algorithm>
#include <map>
#include <memory>

namespace rondevo::server {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view feedSuffix = ".ics";
constexpr std::size_t tokenLength = 64; // 256 bits in hexadecimal

// Calendar applications fetch a feed every hour or so; a feed fetched more often than this is
// being misused, and an address that keeps naming feeds that do not exist is guessing.
constexpr std::chrono::seconds limitWindow = 10min;
constexpr std::size_t fetchesPerFeed = 60;
constexpr std::size_t missesPerNetwork = 30;
constexpr std::chrono::minutes feedRefresh = 60min;

// A feed's token, made from its seed under the server's secret: the database alone cannot
// give it away, and the owner can be shown the same address again.
std::string feedToken(std::string_view secret, const CalendarFeedKey& key) {
    return hmacSha256Hex(secret, "calendar-feed\n" + key.userId + "\n" + key.seed);
}

std::string feedUrl(const ServerContext& context, std::string_view secret,
                    const CalendarFeedKey& key) {
    return context.settings.baseUrl +
           api::path(api::Route::calendarFile, {feedToken(secret, key) + std::string(feedSuffix)});
}

Response feedReply(const ServerContext& context, std::string_view secret,
                   const std::optional<CalendarFeedKey>& key) {
    CalendarFeedResponse reply;
    if (key)
        reply.url = feedUrl(context, secret, *key);
    return Response::json(200, reply.toJson());
}

std::string feedText(ServerContext& context, std::string_view userId, Instant now) {
    RondevoStorage& storage = context.storage.rondevo;
    std::map<std::string, std::optional<Place>> places;
    std::vector<CalendarEvent> events;
    for (const Meeting& meeting : storage.meetingsOf(userId)) {
        // What they plan to attend: invitations not yet answered and declined ones stay out.
        if (!takesPart(meeting, userId))
            continue;
        const Place* place = nullptr;
        if (meeting.confirmedLocationId) {
            auto [at, added] = places.try_emplace(*meeting.confirmedLocationId);
            if (added)
                at->second = storage.place(*meeting.confirmedLocationId);
            place = at->second ? &*at->second : nullptr;
        }
        // A meeting whose date and time name no moment cannot be placed in a calendar.
        if (auto event = ICalendar::meetingEvent(meeting, place))
            events.push_back(std::move(*event));
    }
    std::sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        return a.start != b.start ? a.start < b.start : a.uid < b.uid;
    });
    return ICalendar::feed(events, now, "Rondevo", feedRefresh);
}

struct FeedRoutes {
    explicit FeedRoutes(ServerContext& context)
        : context(context)
        , secret(context.settings.serverSecret)
        , limiter(context.storage.database, "calendar-feeds", context.now, limitWindow) {}

    ServerContext& context;
    std::string secret;
    RateLimiter limiter;

    Response show(const Request& request) {
        const Caller caller = authenticate(context, request);
        return feedReply(context, secret, context.storage.rondevo.calendarFeedOf(caller.userId));
    }

    // Answers the existing feed's address, so that asking twice does not break the calendars
    // already subscribed; a new address comes only after a revocation.
    Response create(const Request& request) {
        const Caller caller = authenticate(context, request);
        RondevoStorage& storage = context.storage.rondevo;
        std::optional<CalendarFeedKey> key;
        storage.atomically([&] {
            key = storage.calendarFeedOf(caller.userId);
            if (key)
                return;
            key = CalendarFeedKey{caller.userId, randomHex(32), {}, caller.timestamp};
            key->tokenHash = sha256Hex(feedToken(secret, *key));
            storage.setCalendarFeed(caller.userId, key);
        });
        return feedReply(context, secret, key);
    }

    Response revoke(const Request& request) {
        const Caller caller = authenticate(context, request);
        context.storage.rondevo.setCalendarFeed(caller.userId, std::nullopt);
        return Response::ok();
    }

    // No bearer token: calendar applications fetch the address as it is, so the token in it is
    // the only credential.
    Response fetch(const Request& request, const std::string& file) {
        const std::optional<CalendarFeedKey> key = find(file);
        if (!key) {
            // Misses are counted per network, hits per feed: a calendar service that fetches
            // many users' feeds from one network keeps serving the live ones however many
            // revoked addresses it still asks for.
            const std::string missKey = "calendar\nmiss\n" + clientNetwork(request.remoteAddress);
            if (!limiter.allow({{missKey, missesPerNetwork}}))
                throw HttpError(429, "Too many requests. Wait a few minutes and try again.");
            notFound();
        }
        if (!limiter.allow({{"calendar\nfeed\n" + key->userId, fetchesPerFeed}}))
            throw HttpError(429, "Too many requests. Wait a few minutes and try again.");
        const Instant now = context.now();
        context.meetings.settle(context.storage.rondevo, now);
        Response response;
        response.contentType = "text/calendar; charset=utf-8";
        response.body = feedText(context, key->userId, now);
        response.headers.emplace_back("Cache-Control", "private, no-store");
        return response;
    }

    std::optional<CalendarFeedKey> find(std::string_view file) const {
        if (!file.ends_with(feedSuffix))
            return std::nullopt;
        const std::string_view token = file.substr(0, file.size() - feedSuffix.size());
        if (token.size() != tokenLength ||
            token.find_first_not_of("0123456789abcdef") != std::string_view::npos)
            return std::nullopt;
        const std::string hash = sha256Hex(token);
        std::optional<CalendarFeedKey> key = context.storage.rondevo.calendarFeedByHash(hash);
        // The lookup went by hash; the comparison that admits the caller takes the same time
        // whatever the stored hash holds.
        if (!key || !secretsEqual(key->tokenHash, hash))
            return std::nullopt;
        return key;
    }
};

} // namespace

void registerCalendarRoutes(Router& router, ServerContext& context) {
    auto routes = std::make_shared<FeedRoutes>(context);
    router.add(api::Route::showCalendarFeed, [routes](const Request& request, const RouteParams&) {
        return routes->show(request);
    });
    router.add(
        api::Route::createCalendarFeed,
        [routes](const Request& request, const RouteParams&) { return routes->create(request); });
    router.add(
        api::Route::revokeCalendarFeed,
        [routes](const Request& request, const RouteParams&) { return routes->revoke(request); });
    // Calendar apps hold no token: the feed's name is its secret.
    router.add(api::Route::calendarFile,
               [routes](const Request& request, const RouteParams& params) {
                   return routes->fetch(request, params["file"]);
               },
               {.uncheckedHeader = true});
}

} // namespace rondevo::server
