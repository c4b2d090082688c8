#include "geo/GeoPoint.h"

#include <cmath>

namespace rondevo {

bool GeoPoint::isUsable() const {
    // (0, 0) is what an unset location decodes to, not a spot in the Gulf of Guinea.
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lng) <= geo::longitudeBound &&
           std::fabs(lat) <= geo::latitudeBound && !(lat == 0 && lng == 0);
}

double GeoPoint::distance(const GeoPoint& to) const {
    // Within a city the error of the flat-earth approximation is far below GPS noise, and the
    // exact evaluation order keeps results identical wherever distances are compared.
    const double meanLatitude = ((lat + to.lat) * 0.5 * geo::pi) / 180;
    const double dx = (to.lng - lng) * geo::metresPerDegree * std::cos(meanLatitude);
    const double dy = (to.lat - lat) * geo::metresPerDegree;
    return std::hypot(dx, dy);
}

} // namespace rondevo
