// What a camera movement over the demo city costs the places map: the selection for the new
// viewport and the update of the keyed pin model, against the selection alone. The pins are
// diffed by id, so a pan that keeps most pins costs little more than choosing them.

#include "data/RatioMain.h"
#include "geo/GeoPoint.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceViewport.h"
#include "map/PinListModel.h"
#include "map/WebMercator.h"
#include "seed/DemoPlaces.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace rondevo;

constexpr std::size_t placeCount = 10'000;
constexpr GeoPoint cityCentre{10.7769, 106.7009};

// A phone-sized view (360 × 560 pixels) panned east and back in 40 steps of 60 pixels, at the
// zoom that fits the screens' 3 km focus: the viewports the map reports at each movement end.
std::vector<PlaceViewport> panningViewports() {
    const PlaceViewport focus = mercator::regionAround(cityCentre, 3000, 3000);
    const double zoom = mercator::zoomToFit(focus, 360, 560);
    const double stepDegrees = 60 / mercator::worldSize(zoom) * 360;
    std::vector<PlaceViewport> viewports;
    for (int i = 0; i < 40; ++i) {
        const int offset = i < 20 ? i : 40 - i;
        const GeoPoint centre{cityCentre.lat, cityCentre.lng + offset * stepDegrees};
        viewports.push_back(mercator::visibleRegion(centre, zoom, 360, 560));
    }
    return viewports;
}

struct Fixture {
    PlaceCatalogue catalogue{server::demoPlaces(placeCount, 20261214)};
    std::vector<PlaceViewport> viewports = panningViewports();
};

const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

void selectionAndPins(benchmark::State& state) {
    const Fixture& data = fixture();
    PinListModel pins;
    std::size_t step = 0;
    for (auto _ : state) {
        const PlaceViewport& viewport = data.viewports[step++ % data.viewports.size()];
        PlaceViewport::Selection selection = viewport.selection(data.catalogue, "");
        pins.setPlaces(std::move(selection.places));
        benchmark::DoNotOptimize(pins.count());
    }
}

void selectionAlone(benchmark::State& state) {
    const Fixture& data = fixture();
    std::size_t step = 0;
    for (auto _ : state) {
        const PlaceViewport& viewport = data.viewports[step++ % data.viewports.size()];
        PlaceViewport::Selection selection = viewport.selection(data.catalogue, "");
        benchmark::DoNotOptimize(selection);
    }
}

} // namespace

BENCHMARK(selectionAndPins)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(selectionAlone)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
    const Fixture& data = fixture();
    const PlaceViewport::Selection first = data.viewports.front().selection(data.catalogue, "");
    std::printf("%zu places, %zu viewports of %.4f x %.4f degrees: %d in view, %zu pinned\n",
                data.catalogue.size(), data.viewports.size(), data.viewports.front().latitudeDelta,
                data.viewports.front().longitudeDelta, first.total, first.places.size());
    return rondevo::bench::runWithRatio(argc, argv, "map_move", "selectionAndPins",
                                        "selectionAlone");
}
