#include "geo/PlaceViewport.h"

#include "geo/PlaceCatalogueData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rondevo {

namespace {

// fmod(lng - centerLng + 540, 360) - 180: the longitude offset from the centre, wrapped into
// [-180, 180). Coordinates in range shift into [0, 1080), where taking off a multiple of 360
// is exact and so equals fmod; the library call is left for anything else.
double wrappedLongitudeOffset(double lng, double centerLng) {
    const double shifted = lng - centerLng + 540;
    double wrapped;
    if (shifted >= 0 && shifted < 360)
        wrapped = shifted;
    else if (shifted >= 360 && shifted < 720)
        wrapped = shifted - 360;
    else if (shifted >= 720 && shifted < 1080)
        wrapped = shifted - 720;
    else
        wrapped = std::fmod(shifted, 360);
    return wrapped - 180;
}

struct Candidate {
    double distance;
    std::size_t index;
};

// Nearest first; exact ties go to the smaller id and then to catalogue order, so the order is
// total and a partial sort yields the same prefix as a full stable sort. A NaN distance (only
// possible with a non-finite viewport) sorts last rather than breaking the ordering.
struct CandidateOrder {
    const std::vector<Place>& places;

    bool operator()(const Candidate& a, const Candidate& b) const {
        const bool aNaN = std::isnan(a.distance);
        const bool bNaN = std::isnan(b.distance);
        if (aNaN != bNaN)
            return bNaN;
        if (a.distance < b.distance)
            return true;
        if (b.distance < a.distance)
            return false;
        const int byId = places[a.index].id.compare(places[b.index].id);
        if (byId != 0)
            return byId < 0;
        return a.index < b.index;
    }
};

} // namespace

bool PlaceViewport::contains(const GeoPoint& point) const {
    return point.isUsable() && std::fabs(point.lat - center.lat) <= latitudeDelta * 0.5 &&
           std::fabs(wrappedLongitudeOffset(point.lng, center.lng)) <= longitudeDelta * 0.5;
}

bool PlaceViewport::matches(const Place& place, std::string_view query) {
    return PlaceQuery(query).matches(place);
}

std::optional<Place> PlaceViewport::nearestMatch(const PlaceCatalogue& from,
                                                 const PlaceQuery& query, const GeoPoint& origin,
                                                 const std::optional<MeetingCenter>& midpoint) {
    if (query.empty())
        return std::nullopt;
    const PlaceCatalogue::Prepared& data = from.prepared();
    const PlaceCatalogue::Prepared::ByLatitude& index = data.byLatitude;
    const PlaceCatalogue::Prepared::FoldedIndex& folded = data.folded();
    const std::uint64_t needleBytes = query.bytes();
    std::optional<Candidate> best;
    for (std::size_t entry = 0; entry < index.place.size(); ++entry) {
        const std::size_t place = index.place[entry];
        if (!folded.mayContain(entry, needleBytes) || !folded.matches(place, query))
            continue;
        const GeoPoint at{index.lat[entry], index.lng[entry]};
        if (midpoint && !(midpoint->point.distance(at) <= midpoint->radius))
            continue;
        const double distance = origin.distance(at);
        if (!best || distance < best->distance ||
            (distance == best->distance && place < best->index))
            best = Candidate{distance, place};
    }
    if (!best)
        return std::nullopt;
    return data.places[best->index];
}

PlaceViewport::Selection PlaceViewport::selection(const PlaceCatalogue& from,
                                                  const PlaceQuery& query,
                                                  const std::optional<MeetingCenter>& midpoint,
                                                  int limit) const {
    const PlaceCatalogue::Prepared& data = from.prepared();
    const double halfLat = latitudeDelta * 0.5;
    const double halfLng = longitudeDelta * 0.5;
    const bool wantPlaces = limit > 0;

    // The catalogue's text is folded once for its lifetime; only the query is folded here.
    const PlaceCatalogue::Prepared::FoldedIndex* folded = query.empty() ? nullptr : &data.folded();
    const std::uint64_t needleBytes = query.bytes();

    // The latitude band comes from binary search over the sorted latitudes: the comparison is
    // monotonic on each side of the centre, so the places passing it form one run. Within the
    // band the cheap longitude test goes first, text is searched only inside the box and the
    // midpoint distance is computed last, for the few that are left.
    const PlaceCatalogue::Prepared::ByLatitude& index = data.byLatitude;
    const auto inLatitude = [&](double lat) { return std::fabs(lat - center.lat) <= halfLat; };
    const auto first = std::partition_point(index.lat.begin(), index.lat.end(), [&](double lat) {
        return lat < center.lat && !inLatitude(lat);
    });
    const auto last = std::partition_point(
        first, index.lat.end(), [&](double lat) { return lat < center.lat || inLatitude(lat); });
    const auto begin = static_cast<std::size_t>(first - index.lat.begin());
    const auto end = static_cast<std::size_t>(last - index.lat.begin());

    // Longitude test over the band, branch-free: every entry is written to the survivor list
    // and the list only grows when the entry passed. The list is kept per thread, so panning
    // the map does not allocate it again on every move.
    thread_local std::vector<std::uint32_t> survivors;
    if (survivors.size() < end - begin)
        survivors.resize(end - begin);
    std::size_t survivorCount = 0;
    if (std::fabs(center.lng) <= geo::longitudeBound) {
        // With both longitudes in range the shifted offset lies in [180, 900], where wrapping
        // is taking off 0, 360 or 720 exactly, as wrappedLongitudeOffset does.
        const double* lng = index.lng.data();
        std::uint32_t* out = survivors.data();
        for (std::size_t entry = begin; entry < end; ++entry) {
            const double shifted = lng[entry] - center.lng + 540;
            const double wrapped = shifted - 360.0 * ((shifted >= 360) + (shifted >= 720));
            out[survivorCount] = static_cast<std::uint32_t>(entry);
            survivorCount += std::fabs(wrapped - 180) <= halfLng;
        }
    } else {
        for (std::size_t entry = begin; entry < end; ++entry) {
            if (std::fabs(wrappedLongitudeOffset(index.lng[entry], center.lng)) <= halfLng)
                survivors[survivorCount++] = static_cast<std::uint32_t>(entry);
        }
    }

    std::vector<Candidate> kept;
    std::size_t total = 0;
    for (std::size_t i = 0; i < survivorCount; ++i) {
        const std::size_t entry = survivors[i];
        if (folded &&
            !(folded->mayContain(entry, needleBytes) && folded->matches(index.place[entry], query)))
            continue;
        const GeoPoint position{index.lat[entry], index.lng[entry]};
        if (midpoint && !(midpoint->point.distance(position) <= midpoint->radius))
            continue;
        ++total;
        if (wantPlaces)
            kept.push_back({center.distance(position), index.place[entry]});
    }

    Selection result;
    result.total = static_cast<int>(std::min<std::size_t>(total, INT_MAX));
    if (!wantPlaces)
        return result;

    const CandidateOrder order{data.places};
    const auto shown = std::min(kept.size(), static_cast<std::size_t>(limit));
    if (shown < kept.size())
        std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(shown),
                         kept.end(), order);
    std::sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(shown), order);

    result.places.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        result.places.push_back(data.places[kept[i].index]);
    return result;
}

} // namespace rondevo
