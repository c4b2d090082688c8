/*
 * Works out where a group could meet and which places lie close enough. from averages the usable
 * positions and sizes the radius by the member farthest from that average; nearby then filters and
 * sorts places using the same distance function.
 */
#include "geo/MeetingCenter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace rondevo {

std::optional<MeetingCenter> MeetingCenter::from(const std::vector<GeoPoint>& positions) {
    std::vector<GeoPoint> usable;
    usable.reserve(positions.size());
    for (const GeoPoint& position : positions) {
        if (position.isUsable())
            usable.push_back(position);
    }
    // Returning here also keeps the averages below from dividing by zero.
    if (usable.empty())
        return std::nullopt;

    double latSum = 0;
    double lngSum = 0;
    for (const GeoPoint& position : usable) {
        latSum += position.lat;
        lngSum += position.lng;
    }
    const auto count = static_cast<double>(usable.size());
    MeetingCenter center;
    center.point = GeoPoint{latSum / count, lngSum / count};

    // A farthest member at 1000 m gives a radius of 550 m; a lone member gives 0, raised to 250;
    // 4000 m gives 2200, cut to 1400.
    double farthest = 0;
    for (const GeoPoint& position : usable)
        farthest = std::max(farthest, center.point.distance(position));
    // Scaled to the spread of the group, but never so small that nothing is found nor so
    // large that the suggestions stop being "between us".
    center.radius = std::max(radiusFloor, std::min(farthest * radiusFactor, radiusCeiling));
    return center;
}

std::vector<Place> MeetingCenter::nearby(const std::vector<Place>& places) const {
    // Distances are paired with indexes so that sorting moves small pairs, and only places within
    // the radius are copied.
    std::vector<std::pair<double, std::size_t>> within;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double d = point.distance(GeoPoint{places[i].lat, places[i].lng});
        if (d <= radius)
            within.emplace_back(d, i);
    }
    std::stable_sort(within.begin(), within.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<Place> result;
    result.reserve(within.size());
    for (const auto& entry : within)
        result.push_back(places[entry.second]);
    return result;
}

} // namespace rondevo
