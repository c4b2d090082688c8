// Map selection with a text query over a city-sized catalogue, against a plain scan of the
// same coordinates packed in one array for the points inside the box: no text search, no
// longitude wrapping, no ranking.

#include "data/RatioMain.h"
#include "geo/GeoPoint.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceViewport.h"
#include "records/Meeting.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using rondevo::GeoPoint;
using rondevo::Place;
using rondevo::PlaceCatalogue;
using rondevo::PlaceViewport;

constexpr std::size_t placeCount = 100'000;
constexpr GeoPoint cityCentre{10.7769, 106.7009};
constexpr double spread = 0.25; // degrees either way

// splitmix64: a fixed sequence on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};

std::vector<Place> generatePlaces(std::size_t count) {
    static const char* const kinds[] = {
        "Phở",     "Quán",    "Cà phê",    "Bún bò", "Bánh mì",  "Cơm tấm",     "Nhà hàng",
        "Trà sữa", "Lẩu",     "Hủ tiếu",   "Ốc",     "Bánh xèo", "Coffee",      "Bakery",
        "Bistro",  "Kitchen", "Tea House", "Bar",    "Pizza",    "Noodle House"};
    static const char* const proper[] = {"Hòa",    "Thìn",   "Lệ",     "Bà Ba",  "Sài Gòn",
                                         "Hà Nội", "Phượng", "Út",     "Ngọc",   "Thanh",
                                         "Minh",   "Đông",   "Golden", "Little", "Sunny",
                                         "Corner", "Lotus",  "Saigon", "Mekong", "Riverside"};
    static const char* const categories[] = {"Cà phê",      "Quán ăn",    "Nhà hàng", "Ăn vặt",
                                             "Bar",         "Restaurant", "Dessert",  "Bakery",
                                             "Street food", "Trà & bánh"};
    static const char* const streets[] = {
        "Đường Lê Lợi",         "Nguyễn Huệ",       "Hai Bà Trưng", "Pasteur",
        "Lý Tự Trọng",          "Đồng Khởi",        "Võ Văn Tần",   "Điện Biên Phủ",
        "Nguyễn Thị Minh Khai", "Cách Mạng Tháng 8"};

    Random random(0x5eed'0f'ca'fe);
    std::vector<Place> places;
    places.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Place place;
        char id[24];
        std::snprintf(id, sizeof id, "pl-%06zu", i);
        place.id = id;

        // About 3% are some spelling of "cafe"; "Cà phê" is common but folds to "ca phe".
        const std::size_t roll = random.below(1000);
        const char* kind = roll < 14   ? "Café"
                           : roll < 24 ? "Cafe"
                           : roll < 28 ? "CAFÉ"
                                       : random.pick(kinds);
        place.name = std::string(kind) + " " + random.pick(proper);
        if (random.below(2) == 0)
            place.name += " " + std::to_string(1 + random.below(99));
        place.category = random.pick(categories);
        place.address = std::to_string(1 + random.below(300)) + " " + random.pick(streets) +
                        ", Quận " + std::to_string(1 + random.below(12));

        // Denser towards the centre, as a city is.
        place.lat = cityCentre.lat + (random.unit() + random.unit() - 1) * spread;
        place.lng = cityCentre.lng + (random.unit() + random.unit() - 1) * spread;
        place.rating = 3 + random.unit() * 2;
        places.push_back(std::move(place));
    }
    return places;
}

struct Coordinates {
    double lat;
    double lng;
};

struct Fixture {
    std::vector<Place> places = generatePlaces(placeCount);
    PlaceCatalogue catalogue{places};
    std::vector<Coordinates> packed;
    PlaceViewport viewport{
        cityCentre, 3000 / rondevo::geo::metresPerDegree,
        3000 / (rondevo::geo::metresPerDegree * std::cos(cityCentre.lat * rondevo::geo::pi / 180))};

    Fixture() {
        packed.reserve(places.size());
        for (const Place& place : places)
            packed.push_back({place.lat, place.lng});
    }
};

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
    inside.reserve(data.packed.size());
    for (auto _ : state) {
        inside.clear();
        const std::size_t n = data.packed.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Coordinates c = data.packed[i];
            if (std::fabs(c.lat - centre.lat) <= halfLat &&
                std::fabs(c.lng - centre.lng) <= halfLng)
                inside.push_back(static_cast<std::uint32_t>(i));
        }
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
    return rondevo::bench::runWithRatio(argc, argv, "selection", "viewportSelection",
                                        "boundingBoxScan");
}
