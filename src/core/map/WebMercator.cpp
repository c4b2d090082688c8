/*
 * Converts coordinates to a unit square that does not depend on zoom, and back, and builds tile
 * lookup, region fitting, visible spans and scale bars on top. worldY and its inverse in unproject
 * carry the projection, while worldSize brings in the zoom. Nothing is stored, so calls need no
 * order.
 */
#include "map/WebMercator.h"

#include <algorithm>
#include <cmath>

namespace rondevo::mercator {

namespace {

constexpr double pi = geo::pi;

// fmod keeps the sign of its input, so −0.25 stays −0.25 and needs the added 1 to become 0.75.
double wrapUnit(double x) {
    x = std::fmod(x, 1.0);
    return x < 0 ? x + 1 : x;
}

// The clamp keeps the logarithm finite near the poles. The equator gives tan(pi / 4) = 1, whose
// logarithm is 0, hence y = 0.5.
double worldY(double latitude) {
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude) * pi / 180;
    return 0.5 - std::log(std::tan(pi / 4 + lat / 2)) / (2 * pi);
}

} // namespace

WorldPoint project(const GeoPoint& point) {
    return {(point.lng + 180) / 360, worldY(point.lat)};
}

GeoPoint unproject(const WorldPoint& world) {
    const double y = std::clamp(world.y, 0.0, 1.0);
    const double lat = std::atan(std::sinh(pi * (1 - 2 * y))) * 180 / pi;
    return {lat, wrapUnit(world.x) * 360 - 180};
}

double worldSize(double zoom) {
    return tileSize * std::exp2(zoom);
}

double metresPerPixel(double latitude, double zoom) {
    return 2 * pi * earthRadius * std::cos(latitude * pi / 180) / worldSize(zoom);
}

TileId tileAt(const GeoPoint& point, int z) {
    const int n = 1 << z;
    const WorldPoint world = project(point);
    const auto index = [n](double unit) {
        // A y of exactly 1, the bottom edge, would give n, one past the last tile, so the index is
        // clamped.
        return std::clamp(static_cast<int>(std::floor(unit * n)), 0, n - 1);
    };
    return {z, index(wrapUnit(world.x)), index(world.y)};
}

PlaceViewport regionAround(const GeoPoint& center, double northSouthMetres, double eastWestMetres) {
    const double latitudeDelta = northSouthMetres / geo::metresPerDegree;
    const double cosine = std::cos(center.lat * pi / 180);
    // Close to a pole the cosine nears zero and the division would blow up, so the region spans
    // all longitudes there.
    const double longitudeDelta =
        cosine > 1e-9 ? std::min(eastWestMetres / (geo::metresPerDegree * cosine), 360.0) : 360;
    return {center, latitudeDelta, longitudeDelta};
}

double zoomToFit(const PlaceViewport& region, double width, double height) {
    if (width <= 0 || height <= 0)
        return minZoom;
    // The lower bounds on both spans keep the divisions below finite for a region of no size,
    // which then gets maxZoom.
    const double spanX = std::max(region.longitudeDelta, 1e-9) / 360;
    const double north = region.center.lat + region.latitudeDelta / 2;
    const double south = region.center.lat - region.latitudeDelta / 2;
    const double spanY = std::max(worldY(south) - worldY(north), 1e-12);
    const double zoom =
        std::min(std::log2(width / (spanX * tileSize)), std::log2(height / (spanY * tileSize)));
    return std::clamp(zoom, double(minZoom), double(maxZoom));
}

PlaceViewport visibleRegion(const GeoPoint& center, double zoom, double width, double height) {
    const double size = worldSize(zoom);
    const WorldPoint middle = project(center);
    const double north = unproject({middle.x, middle.y - height / 2 / size}).lat;
    const double south = unproject({middle.x, middle.y + height / 2 / size}).lat;
    return {center, north - south, std::min(width / size * 360, 360.0)};
}

ScaleBar scaleBar(double metresPerPixel, double maxPixels) {
    if (!(metresPerPixel > 0) || !(maxPixels > 0))
        return {};
    const double most = metresPerPixel * maxPixels;
    // At 1.5 metres per pixel and 100 pixels, most is 150 and power 100; 500 and 200 are too long,
    // so the bar is 100 metres.
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    double metres = power;
    for (double step : {5.0, 2.0}) {
        if (step * power <= most) {
            metres = step * power;
            break;
        }
    }
    return {metres, metres / metresPerPixel};
}

} // namespace rondevo::mercator
