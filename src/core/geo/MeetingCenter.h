#pragma once

#include "geo/GeoPoint.h"
#include "records/Meeting.h"

#include <optional>
#include <vector>

namespace rondevo {

// The mean position of a group with a search radius around it.
struct MeetingCenter {
    GeoPoint point;
    double radius = 0; // metres

    static constexpr double radiusFactor = 0.55;
    static constexpr double radiusFloor = 250;
    static constexpr double radiusCeiling = 1400;

    // Absent when no position is usable.
    static std::optional<MeetingCenter> from(const std::vector<GeoPoint>& positions);

    // The places within radius of point, nearest first; equal distances keep input order.
    std::vector<Place> nearby(const std::vector<Place>& places) const;
};

} // namespace rondevo
