#pragma once

#include "geo/GeoPoint.h"
#include "geo/MeetingCenter.h"
#include "geo/PlaceCatalogue.h"
#include "records/Meeting.h"

#include <optional>
#include <string_view>
#include <vector>

namespace rondevo {

// The visible rectangle of a map: a centre and full spans in degrees.
struct PlaceViewport {
    GeoPoint center;
    double latitudeDelta = 0;
    double longitudeDelta = 0;

    static constexpr int defaultLimit = 150;

    struct Selection {
        std::vector<Place> places; // at most `limit`, nearest to the centre first
        int total = 0;             // every place that passed, shown or not
    };

    // Longitudes wrap, so a viewport straddling the 180° meridian holds both sides.
    bool contains(const GeoPoint& point) const;

    // Case- and diacritic-insensitive substring test over name, category and address.
    // The query is used as given (callers trim it); an empty query matches everything.
    static bool matches(const Place& place, std::string_view query);

    Selection selection(const PlaceCatalogue& from, std::string_view query,
                        const std::optional<MeetingCenter>& midpoint = std::nullopt,
                        int limit = defaultLimit) const;

    friend bool operator==(const PlaceViewport&, const PlaceViewport&) = default;
};

} // namespace rondevo
