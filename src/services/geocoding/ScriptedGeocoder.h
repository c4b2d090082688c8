#pragma once

#include "geocoding/Geocoder.h"

#include <QStringList>

#include <exception>
#include <utility>

namespace rondevo {

// The scripted double of the geocoder: answers at once with what the test set, and records
// what it was asked.
class ScriptedGeocoder final : public Geocoder {
public:
    std::vector<GeocodedPlace> searchAnswer;
    std::exception_ptr searchError;
    std::vector<GeocodedPlace> reverseAnswer;
    std::exception_ptr reverseError;

    QStringList queries;
    std::vector<int> limits;
    std::vector<std::pair<double, double>> reversed;

    QCoro::Task<std::vector<GeocodedPlace>> search(QString query, int limit) override;
    QCoro::Task<std::vector<GeocodedPlace>> reverse(double latitude, double longitude) override;
};

} // namespace rondevo
