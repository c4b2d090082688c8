// The jump of a place search over a city-sized catalogue: the match nearest the map's centre,
// through the catalogue's prepared index (its texts folded once), against folding every
// place's texts on every search, as the places map once did.

#include "data/RatioMain.h"
#include "data/SnapshotGenerator.h"
#include "geo/GeoPoint.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceQuery.h"
#include "geo/PlaceViewport.h"
#include "records/Meeting.h"
#include "text/TextFold.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using rondevo::GeoPoint;
using rondevo::Place;
using rondevo::PlaceCatalogue;
using rondevo::PlaceQuery;
using rondevo::PlaceViewport;

constexpr std::size_t placeCount = 100'000;
constexpr GeoPoint cityCentre{10.7769, 106.7009};
constexpr const char* typed = "cafe";

// Both benchmarks work on the same places: one through the catalogue, the other on the plain list.
// Members are initialised in the order of declaration, so `places` must stay above the catalogue
// built from it.
struct Fixture {
    std::vector<Place> places = rondevo::bench::generatePlaces(placeCount, 20261213);
    PlaceCatalogue catalogue{places};
};

const Fixture& fixture() {
    // Built on the first call and shared afterwards, so generating 100,000 places is paid for
    // once.
    static const Fixture instance;
    return instance;
}

void preparedIndex(benchmark::State& state) {
    const Fixture& data = fixture();
    for (auto _ : state) {
        // The query is built inside the loop, so its cost is timed here just as folding the needle
        // is timed in the other benchmark.
        std::optional<Place> found = PlaceViewport::nearestMatch(data.catalogue, PlaceQuery(typed),
                                                                 cityCentre, std::nullopt);
        benchmark::DoNotOptimize(found);
    }
}

// A linear scan that keeps the nearest place whose name, category or address contains the folded
// needle. The texts are folded in that order and the tests stop at the first hit, so a match by
// name folds one text and a miss folds three.
void foldEveryPlace(benchmark::State& state) {
    const Fixture& data = fixture();
    for (auto _ : state) {
        const std::string needle = rondevo::foldForSearch(typed);
        const Place* best = nullptr;
        // Starting at infinity lets the first match at a finite distance win; the strict
        // comparison below then keeps the earlier of two equally distant places.
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const Place& place : data.places) {
            const GeoPoint at{place.lat, place.lng};
            // Checked before the texts, so a place without a usable position costs no folding and
            // cannot become the result.
            if (!at.isUsable())
                continue;
            if (!rondevo::containsFolded(rondevo::foldForSearch(place.name), needle) &&
                !rondevo::containsFolded(rondevo::foldForSearch(place.category), needle) &&
                !rondevo::containsFolded(rondevo::foldForSearch(place.address), needle))
                continue;
            const double distance = cityCentre.distance(at);
            if (distance < bestDistance) {
                best = &place;
                bestDistance = distance;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}

} // namespace

// The function names double as the benchmark names that main passes as strings to runWithRatio, so
// a renamed function needs its string changed too.
BENCHMARK(preparedIndex)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(foldEveryPlace)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    // Built, and the text index folded, before anything is timed.
    const Fixture& data = fixture();
    const std::optional<Place> warm =
        PlaceViewport::nearestMatch(data.catalogue, PlaceQuery(typed), cityCentre, std::nullopt);
    std::printf("%zu places, query \"%s\": nearest match %s\n", data.places.size(), typed,
                warm ? warm->name.c_str() : "none");
    return rondevo::bench::runWithRatio(argc, argv, "place_search", "preparedIndex",
                                        "foldEveryPlace");
}
