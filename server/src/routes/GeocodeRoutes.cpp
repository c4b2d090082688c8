/*
 * Answers address searches and reverse lookups for signed-in users, through a forwarding geocoder
 * when a geocoder URL is configured and otherwise from the server's own places and gazetteer. Both
 * routes share one object and so one allowance per user. A request is first admitted, then its
 * parameters are checked, and only then is a geocoder asked. Forwarded answers arrive later
 * through a coroutine that turns geocoder failures into 503 or 502; local ones are computed within
 * the call.
 */
#include "auth/RateLimiter.h"
#include "geocoding/ForwardingGeocoder.h"
#include "geocoding/LocalGeocoder.h"
#include "http/Deferred.h"
#include "http/HttpError.h"
#include "http/Router.h"
#include "json/Codec.h"
#include "records/Fields.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace rondevo::server {

namespace {

// Searches a user may make in searchWindow: far more than anyone types, few enough that the
// routes cannot be used to walk the catalogue or, when forwarding, to spend the server's
// allowance at the geocoding service.
constexpr std::size_t searchesPerUser = 60;
constexpr std::chrono::seconds searchWindow = std::chrono::minutes(1);
constexpr std::size_t defaultLimit = 10;
constexpr std::size_t largestLimit = 40;
constexpr std::size_t longestQuery = 256;

// The constructor settles the backend for good: once forwarding_ is filled, both lookups go
// through it and the local geocoder is never built. mutex_ guards catalogue_ and local_ only.
class Geocoding {
public:
    explicit Geocoding(ServerContext& context)
        : context_(context)
        , limiter_(context.storage.database, "address-searches", context.now, searchWindow) {
        if (!context.settings.geocoderUrl.empty()) {
            ForwardingGeocoder::Settings settings;
            settings.baseUrl = context.settings.geocoderUrl;
            settings.fetch.extraCaFile = context.settings.providerCaFile;
            settings.fetch.timeout = context.settings.providerTimeout;
            settings.fetch.userAgent = "rondevo-server (+" + context.settings.baseUrl + ")";
            forwarding_.emplace(std::move(settings), context.outbound);
        }
    }

    Response search(const Request& request) {
        // Admission comes before validation, so a malformed request also uses up allowance.
        const std::string caller = admit(request);
        std::string_view query = request.queryValue("q").value_or("");
        while (!query.empty() && (query.front() == ' ' || query.front() == '\t'))
            query.remove_prefix(1);
        if (query.empty() || query.find_first_not_of(" \t") == std::string_view::npos)
            throw HttpError(400, "Enter an address to search for.");
        // Counts bytes, not characters: in UTF-8 an accented letter takes two or more. Leading
        // blanks are gone by now, trailing ones still count.
        if (query.size() > longestQuery)
            throw HttpError(400, "This address is too long to search for.");
        const std::size_t limit = limitOf(request);
        if (forwarding_) {
            // The query is copied because the view points into the request, while this closure
            // runs later. The geocoder pointer is valid only as long as this object, which the
            // route handlers keep alive.
            return forwarded([geocoder = &*forwarding_, query = std::string(query), limit, caller] {
                return geocoder->search(query, limit, caller);
            });
        }
        return Response::json(200, GeocodeSearchReply{local()->search(query, limit)}.toJson());
    }

    Response reverse(const Request& request) {
        const std::string caller = admit(request);
        const std::optional<double> lat = number(request.queryValue("lat"));
        const std::optional<double> lng = number(request.queryValue("lon"));
        // The bounds themselves are accepted: 90 and -180 pass, 90.1 does not.
        if (!lat || !lng || std::abs(*lat) > 90 || std::abs(*lng) > 180)
            throw HttpError(400, "Give a latitude (lat) and a longitude (lon) in degrees.");
        if (forwarding_) {
            return forwarded([geocoder = &*forwarding_, lat = *lat, lng = *lng, caller] {
                return geocoder->reverse(lat, lng, caller);
            });
        }
        return Response::json(200, local()->reverse(*lat, *lng).toJson());
    }

private:
    // The user who asks.
    std::string admit(const Request& request) {
        const Caller caller = authenticate(context_, request);
        // The key is the user alone, so 40 searches and 20 reverse lookups within one window
        // together reach the limit of 60.
        if (!limiter_.allow({{caller.userId, searchesPerUser}}))
            throw HttpError(429, "Too many address searches. Wait a minute and try again.");
        return caller.userId;
    }

    static std::size_t limitOf(const Request& request) {
        const std::optional<std::string_view> text = request.queryValue("limit");
        if (!text)
            return defaultLimit;
        std::size_t limit = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), limit);
        // Parsing must consume the whole text, so "10km" is refused, as are an empty value, "-5"
        // and a number too big for size_t.
        if (error != std::errc() || end != text->data() + text->size() || limit == 0)
            throw HttpError(400, "The limit must be a whole number from 1.");
        // Too large a limit is lowered, not refused: 100 becomes 40.
        return std::min(limit, largestLimit);
    }

    static std::optional<double> number(std::optional<std::string_view> text) {
        if (!text || text->empty())
            return std::nullopt;
        double value = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        // from_chars also reads "nan" and "inf". A NaN would slip through the range check in
        // reverse, as every comparison with it is false, so it must stop here.
        if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    // Answered once the geocoder has: the request waits in its queue, no thread does.
    template <class Ask>
    static Response forwarded(Ask ask) {
        return deferredResponse([ask] { return replyOf(ask()); });
    }

    static boost::asio::awaitable<Response> replyOf(boost::asio::awaitable<std::string> answer) {
        // Success returns from inside the try, so the last line is reached only after a handler
        // has filled this. Other exceptions pass through to the caller.
        std::optional<Response> refusal;
        try {
            co_return Response::json(200, co_await std::move(answer));
        } catch (const GeocoderBusy& busy) {
            refusal = Response::error(
                503, "Address search is busy right now. Try again in a few seconds.");
            refusal->headers.emplace_back("Retry-After", std::to_string(busy.retryAfter().count()));
        } catch (const FetchError& error) {
            refusal =
                Response::error(502, "Address search is unavailable right now. Try again later.");
            refusal->cause = error.what();
        }
        co_return std::move(*refusal);
    }

    // Built again only when the catalogue changed.
    std::shared_ptr<const LocalGeocoder> local() {
        const std::shared_ptr<const std::string> catalogue = context_.storage.rondevo.placesJson();
        const std::lock_guard lock(mutex_);
        // Compares pointers, not text. Holding the old catalogue in catalogue_ keeps its address
        // from being reused by a new one, which would make a stale geocoder look current. The lock
        // stays held during the build, so simultaneous requests wait for one build instead of each
        // doing their own.
        if (!local_ || catalogue != catalogue_) {
            const std::vector<Place> places = json::decode<std::vector<Place>>(*catalogue);
            local_ = std::make_shared<const LocalGeocoder>(places, context_.gazetteer);
            // Set last: if decoding or building throws, the old pair stays and the next request
            // tries again.
            catalogue_ = catalogue;
        }
        // The caller gets shared ownership, so a search under way keeps its geocoder even when
        // another request replaces local_.
        return local_;
    }

    ServerContext& context_;
    RateLimiter limiter_;
    std::optional<ForwardingGeocoder> forwarding_;
    std::mutex mutex_;
    std::shared_ptr<const std::string> catalogue_;
    std::shared_ptr<const LocalGeocoder> local_;
};

} // namespace

void registerGeocodeRoutes(Router& router, ServerContext& context) {
    auto geocoding = std::make_shared<Geocoding>(context);
    router.add(api::Route::geocodeSearch, [geocoding](const Request& request, const RouteParams&) {
        return geocoding->search(request);
    });
    router.add(api::Route::geocodeReverse, [geocoding](const Request& request, const RouteParams&) {
        return geocoding->reverse(request);
    });
}

} // namespace rondevo::server
