// Map selection with a text query over a city-sized catalogue, against a plain scan of the
// same coordinates packed in one array for the points inside the box: no text search, no
// longitude wrapping, no ranking.

#include "data/RatioMain.h"
#include "data/SnapshotGenerator.h"
#include "geo/GeoPoint.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceViewport.h"
#include "records/Meeting.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using rondevo::GeoPoint;
using rondevo::Place;
using rondevo::PlaceCatalogue;
using rondevo::PlaceViewport;

constexpr std::size_t placeCount = 100'000;
constexpr GeoPoint cityCentre{10.7769, 106.7009};

struct Coordinates {
    double lat;
    double lng;
};

// Members are initialised in the order they are declared: the catalogue is built from places, so
// places must stay above it. The constructor body then packs the coordinates in the same order, so
// an index into packed is also one into places.
struct Fixture {
    std::vector<Place> places = rondevo::bench::generatePlaces(placeCount, 20261213);
    PlaceCatalogue catalogue{places};
    std::vector<Coordinates> packed;
    // A degree of longitude shrinks with the cosine of the latitude, about 0.982 here, so 3 km
    // take about 1.8 % more degrees east to west than north to south.
    PlaceViewport viewport{
        cityCentre, 3000 / rondevo::geo::metresPerDegree,
        3000 / (rondevo::geo::metresPerDegree * std::cos(cityCentre.lat * rondevo::geo::pi / 180))};

    Fixture() {
        packed.reserve(places.size());
        for (const Place& place : places)
            packed.push_back({place.lat, place.lng});
    }
};

// Built on the first call and then shared, so both benchmarks work on the same places and the same
// view.
const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

void viewportSelection(benchmark::State& state) {
    const Fixture& data = fixture();
    for (auto _ : state) {
        PlaceViewport::Selection result = data.viewport.selection(data.catalogue, "cafe");
        benchmark::DoNotOptimize(result);
    }
}

void boundingBoxScan(benchmark::State& state) {
    const Fixture& data = fixture();
    const double halfLat = data.viewport.latitudeDelta * 0.5;
    const double halfLng = data.viewport.longitudeDelta * 0.5;
    const GeoPoint centre = data.viewport.center;
    std::vector<std::uint32_t> inside;
    // Room for every point, and clear() keeps it, so the timed loop never allocates.
    inside.reserve(data.packed.size());
    for (auto _ : state) {
        inside.clear();
        const std::size_t n = data.packed.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Coordinates c = data.packed[i];
            // Points exactly on the edge count as inside.
            if (std::fabs(c.lat - centre.lat) <= halfLat &&
                std::fabs(c.lng - centre.lng) <= halfLng)
                inside.push_back(static_cast<std::uint32_t>(i));
        }
        // Nothing reads the indices, so the compiler might drop the scan; these two calls make it
        // treat the array as used and its contents as written.
        benchmark::DoNotOptimize(inside.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(viewportSelection)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(boundingBoxScan)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
    // Built, and the text index folded, before anything is timed.
    const Fixture& data = fixture();
    const PlaceViewport::Selection warm = data.viewport.selection(data.catalogue, "cafe");
    std::printf("%zu places, 3 km x 3 km view, query \"cafe\": %d match, %zu shown\n",
                data.places.size(), warm.total, warm.places.size());
    // The last two names must match the benchmark functions, or no time is found for them.
    return rondevo::bench::runWithRatio(argc, argv, "selection", "viewportSelection",
                                        "boundingBoxScan");
}
