#include "geocoding/NominatimGeocoder.h"

#include "api/Endpoints.h"
#include "config/BuildSettings.h"
#include "config/UserAgent.h"
#include "records/Geocoding.h"
#include "store/AppState.h"

#include <charconv>
#include <cmath>

namespace rondevo {

namespace {

// A Nominatim run by someone else asks every client to name itself (Qt's default
// "Mozilla/5.0" would pass for a browser): each request leaves with the app's User-Agent.
class IdentifiedNetwork final : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& original,
                                 QIODevice* body) override {
        QNetworkRequest request(original);
        request.setHeader(QNetworkRequest::UserAgentHeader, appUserAgent());
        return QNetworkAccessManager::createRequest(operation, request, body);
    }
};

QUrl asRoot(QUrl url) {
    // The endpoints resolve against the root as a folder.
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(443) == b.port(443);
}

QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

// Nominatim sends coordinates as decimal texts; one that does not read as a finite number
// makes the reply unusable, as any other malformed reply is.
double coordinate(const std::string& value) {
    double number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc() || stop != end || !std::isfinite(number))
        throw APIError(0, APIClient::unexpectedResponse());
    return number;
}

QString part(const std::optional<std::map<std::string, std::string>>& address,
             std::initializer_list<const char*> keys) {
    if (!address)
        return {};
    for (const char* key : keys) {
        const auto found = address->find(key);
        if (found != address->end() && !found->second.empty())
            return QString::fromStdString(found->second);
    }
    return {};
}

GeocodedPlace placeOf(const std::optional<std::string>& name,
                      const std::optional<std::string>& title, const std::string& lat,
                      const std::string& lon,
                      const std::optional<std::map<std::string, std::string>>& address) {
    GeocodedPlace place;
    place.name = text(name);
    place.title = text(title);
    place.latitude = coordinate(lat);
    place.longitude = coordinate(lon);
    // Nominatim names a city's districts "city_district" and the towns of a province "town" or
    // "village"; the area above them is the state or, for a city run as a province, the city.
    place.locality = part(address, {"city_district", "town", "village", "municipality", "city"});
    place.administrativeArea = part(address, {"state", "province", "city"});
    if (place.administrativeArea == place.locality)
        place.administrativeArea.clear();
    return place;
}

QString number(double value) {
    return QString::number(value, 'f', 7);
}

} // namespace

NominatimGeocoder::NominatimGeocoder(AppState& store, QUrl root)
    : store_(&store)
    , root_(asRoot(std::move(root))) {
    if (!sameOrigin(root_, store.api().baseURL())) {
        network_ = std::make_unique<IdentifiedNetwork>();
        foreign_.emplace(root_, network_.get());
    }
}

NominatimGeocoder::~NominatimGeocoder() = default;

QUrl NominatimGeocoder::serverRoot(const QUrl& apiBase) {
    // Search and reverse sit side by side under the server's own root, as a Nominatim's do.
    const std::string_view search = api::endpoint(api::Route::geocodeSearch).pattern;
    const std::string_view folder = search.substr(1, search.rfind('/'));
    return asRoot(apiBase).resolved(QUrl(QString::fromLatin1(folder.data(), folder.size())));
}

QUrl NominatimGeocoder::configuredRoot(const QUrl& apiBase) {
    QString configured = qEnvironmentVariable("RONDEVO_GEOCODER_URL");
    if (configured.isEmpty())
        configured = QString::fromUtf8(buildSettings::geocoderUrl);
    const QUrl url(configured, QUrl::StrictMode);
    if (configured.isEmpty() || !url.isValid() || url.scheme() != QStringLiteral("https") ||
        url.host().isEmpty())
        return serverRoot(apiBase);
    return asRoot(url);
}

template <class T>
QCoro::Task<T> NominatimGeocoder::get(QString endpointAndQuery) {
    if (foreign_)
        co_return co_await foreign_->request<T>(std::move(endpointAndQuery), "GET");
    const QPointer<AppState> store = store_;
    if (!store)
        throw CancelledError();
    co_return co_await store->authorized<T>(root_.path() + endpointAndQuery, "GET");
}

QCoro::Task<std::vector<GeocodedPlace>> NominatimGeocoder::search(QString query, int limit) {
    // Every byte outside the unreserved set is escaped, "+", "&" and "#" included, so the
    // query reaches the geocoder as typed.
    const QString target =
        QStringLiteral("search?q=") + QString::fromLatin1(QUrl::toPercentEncoding(query)) +
        QStringLiteral("&format=jsonv2&limit=") + QString::number(std::max(1, limit));
    const GeocodeSearchReply reply = co_await get<GeocodeSearchReply>(target);
    std::vector<GeocodedPlace> places;
    for (const GeocodePlace& place : reply.places) {
        if (int(places.size()) >= limit)
            break;
        places.push_back(
            placeOf(place.name, place.display_name, place.lat, place.lon, place.address));
    }
    co_return places;
}

QCoro::Task<std::vector<GeocodedPlace>> NominatimGeocoder::reverse(double latitude,
                                                                   double longitude) {
    const QString target = QStringLiteral("reverse?lat=") + number(latitude) +
                           QStringLiteral("&lon=") + number(longitude) +
                           QStringLiteral("&format=jsonv2");
    const GeocodeReverseReply reply = co_await get<GeocodeReverseReply>(target);
    std::vector<GeocodedPlace> places;
    // Nominatim answers a point where it knows nothing with {"error": "Unable to geocode"}.
    if (!reply.error && reply.lat && reply.lon)
        places.push_back(
            placeOf(reply.name, reply.display_name, *reply.lat, *reply.lon, reply.address));
    co_return places;
}

} // namespace rondevo
