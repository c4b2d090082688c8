#pragma once

#include "api/APIClient.h"
#include "geocoding/Geocoder.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

namespace rondevo {

class AppState;

// Speaks Nominatim's search and reverse API (format "jsonv2") to the service found at `root`,
// which holds the endpoints "search" and "reverse". By default that is the app's own server
// (its geocoding routes under "api/geocode/"), asked through the store's authorized path, so
// the session's token and its rules apply (a 401 for the current token signs out). Any other
// origin (a Nominatim of the operator's choice) is asked without the token: the session never
// leaves the app's server; it is told the app's User-Agent, as the tile servers are.
class NominatimGeocoder final : public Geocoder {
public:
    NominatimGeocoder(AppState& store, QUrl root);
    ~NominatimGeocoder() override;

    // The geocoder this build uses: RONDEVO_GEOCODER_URL from the environment, else the build
    // setting of that name, else the app's own server. Only https is used: any other setting
    // falls back to the app's server.
    static QUrl configuredRoot(const QUrl& apiBase);
    static QUrl serverRoot(const QUrl& apiBase);

    const QUrl& root() const { return root_; }
    bool usesStoreSession() const { return !foreign_; }

    QCoro::Task<std::vector<GeocodedPlace>> search(QString query, int limit) override;
    QCoro::Task<std::vector<GeocodedPlace>> reverse(double latitude, double longitude) override;

private:
    template <class T>
    QCoro::Task<T> get(QString endpointAndQuery);

    QPointer<AppState> store_;
    QUrl root_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::optional<APIClient> foreign_;
};

} // namespace rondevo
