#pragma once

#include "geo/GeoPoint.h"
#include "geo/MeetingCenter.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceQuery.h"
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

    // The search of a single place (PlaceQuery): every word of the query in its name,
    // category, address or kind, folded; a query of blanks matches everything.
    static bool matches(const Place& place, std::string_view query);

    // The pins of a map: the places in view that match the query (and lie within the midpoint's
    // radius, when given), nearest to the centre first, through the catalogue's prepared index.
    Selection selection(const PlaceCatalogue& from, const PlaceQuery& query,
                        const std::optional<MeetingCenter>& midpoint = std::nullopt,
                        int limit = defaultLimit) const;
    Selection selection(const PlaceCatalogue& from, std::string_view query,
                        const std::optional<MeetingCenter>& midpoint = std::nullopt,
                        int limit = defaultLimit) const {
        return selection(from, PlaceQuery(query), midpoint, limit);
    }

    // Where a search jumps to: of the whole catalogue, the match nearest to `from` (within the
    // midpoint's radius, when given); equally near ones go to the first in the catalogue.
    // Nothing for an empty query or no match.
    static std::optional<Place> nearestMatch(const PlaceCatalogue& from, const PlaceQuery& query,
                                             const GeoPoint& origin,
                                             const std::optional<MeetingCenter>& midpoint);

    friend bool operator==(const PlaceViewport&, const PlaceViewport&) = default;
};

} // namespace rondevo
