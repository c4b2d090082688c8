#pragma once

#include "geo/GeoPoint.h"
#include "geo/PlaceViewport.h"

namespace rondevo::mercator {

// Web Mercator as the XYZ tile services use it: north up, square 256-pixel tiles, zoom levels
// 0 (one tile for the world) to 19. "World" coordinates run from 0 to 1 at any zoom, x east from
// the 180° meridian and y south from the top edge; multiplied by worldSize(zoom) they are pixels.
inline constexpr double tileSize = 256;
inline constexpr int minZoom = 0;
inline constexpr int maxZoom = 19;
// The latitude at which the square world ends: beyond it the projection runs to infinity.
inline constexpr double maxLatitude = 85.05112877980659;
// The sphere the projection assumes, for ground distances on the map (scale bar, circles).
inline constexpr double earthRadius = 6378137;

struct WorldPoint {
    double x = 0;
    double y = 0;
};

// Latitudes beyond ±maxLatitude are drawn at the edge.
WorldPoint project(const GeoPoint& point);
// x outside [0, 1) wraps onto the world again; y is clamped to it.
GeoPoint unproject(const WorldPoint& world);

// Side of the whole world in pixels at a zoom level, which may be fractional.
double worldSize(double zoom);
// Ground metres per screen pixel at a latitude.
double metresPerPixel(double latitude, double zoom);

struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileId&, const TileId&) = default;
};
// The tile of zoom level z under the point.
TileId tileAt(const GeoPoint& point, int z);

// The span a region of ground distances covers around a centre: latitudes by the project's
// metres per degree, longitudes scaled by the cosine of the centre's latitude.
PlaceViewport regionAround(const GeoPoint& center, double northSouthMetres, double eastWestMetres);

// The largest zoom at which the whole region fits a view of width × height pixels, so a view
// shows at least the region whatever its aspect; clamped to [minZoom, maxZoom].
double zoomToFit(const PlaceViewport& region, double width, double height);

// What a view of width × height pixels centred on `center` at `zoom` shows: its centre and the
// full latitude and longitude spans of its edges.
PlaceViewport visibleRegion(const GeoPoint& center, double zoom, double width, double height);

// A scale bar for a view: the longest round distance (1, 2 or 5 times a power of ten metres)
// that is at most `maxPixels` long, and its length in pixels.
struct ScaleBar {
    double metres = 0;
    double pixels = 0;
};
ScaleBar scaleBar(double metresPerPixel, double maxPixels);

} // namespace rondevo::mercator
