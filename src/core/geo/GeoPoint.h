#pragma once

namespace rondevo {

// A latitude/longitude pair in degrees. (0, 0), non-finite values and out-of-range values
// all mean "no position" wherever a point is placed on a map or enters a computation.
struct GeoPoint {
    double lat = 0;
    double lng = 0;

    bool isUsable() const;
    // Equirectangular approximation in metres; longitudes are not wrapped.
    double distance(const GeoPoint& to) const;

    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

namespace geo {
inline constexpr double metresPerDegree = 111320;
inline constexpr double pi = 3.141592653589793;
inline constexpr double latitudeBound = 90;
inline constexpr double longitudeBound = 180;
} // namespace geo

} // namespace rondevo
