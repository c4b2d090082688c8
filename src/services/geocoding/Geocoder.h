#pragma once

#include <QCoroTask>
#include <QString>

#include <vector>

namespace rondevo {

// One place a geocoder knows: what a search lists and what a reverse lookup names.
struct GeocodedPlace {
    QString name; // the place's own name; may be empty
    QString title; // the full line a person reads ("Chợ Bến Thành, Phường Bến Thành, ..."); may be
                   // empty
    double latitude = 0;
    double longitude = 0;
    QString locality;           // the town or city district the place lies in; may be empty
    QString administrativeArea; // the city or province above it; may be empty
    friend bool operator==(const GeocodedPlace&, const GeocodedPlace&) = default;
};

// Address search and reverse geocoding. The desktop has NominatimGeocoder (the server's
// geocoding routes, or any Nominatim); tests have ScriptedGeocoder. Failures are thrown as the
// store's requests throw them (APIError, TransportError, CancelledError). Main thread only.
class Geocoder {
public:
    virtual ~Geocoder() = default;

    // Places matching free text, best first, at most `limit`.
    virtual QCoro::Task<std::vector<GeocodedPlace>> search(QString query, int limit) = 0;
    // The places at a position, nearest first; empty when nothing is known there.
    virtual QCoro::Task<std::vector<GeocodedPlace>> reverse(double latitude, double longitude) = 0;
};

} // namespace rondevo
