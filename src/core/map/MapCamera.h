#pragma once

#include "geo/GeoPoint.h"
#include "geo/PlaceViewport.h"
#include "map/WebMercator.h"

#include <vector>

namespace rondevo::mercator {

// A point on the view, in its own (logical) pixels from the top-left corner.
struct ViewPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

// Where the map looks: the world point at the middle of the view and the fractional zoom.
struct CameraPose {
    WorldPoint centre;
    double zoom = 0;
};

// The map's camera over a view of a given size, north up: what a pose shows, where a
// coordinate is drawn, and the poses that gestures and programmatic moves lead to. No timing,
// no drawing: the map item animates between poses and paints what tiles() lists.
class MapCamera {
public:
    MapCamera(); // the city every map screen opens on, until a screen sets a region

    const CameraPose& pose() const { return pose_; }
    double width() const { return width_; }
    double height() const { return height_; }
    bool hasSize() const { return width_ > 0 && height_ > 0; }

    // Both re-clamp the pose; true when it changed.
    bool setViewSize(double width, double height);
    bool setPose(const CameraPose& pose);

    // The pose within the rules: zoom in range, x wrapped onto the world, and y kept so the
    // view shows nothing beyond the world's top and bottom edges when it can.
    CameraPose clamped(const CameraPose& pose) const;
    // Shows at least the region, in the view's aspect.
    CameraPose fitting(const PlaceViewport& region) const;
    // Zoomed by `levels` about a view point: the ground under it stays under it.
    CameraPose zoomedAbout(double levels, ViewPoint point) const;
    // Moved so the ground shifts by (dx, dy) view pixels against the view.
    CameraPose panned(double dx, double dy) const;
    // Part of the way (t from 0 to 1) from one pose to another, the short way round the world.
    static CameraPose between(const CameraPose& from, const CameraPose& to, double t);

    GeoPoint centre() const;
    double metresPerPixel() const;
    PlaceViewport visible() const;
    WorldPoint worldAt(ViewPoint point) const;
    ViewPoint pointAt(const WorldPoint& world) const;
    ViewPoint pointOf(const GeoPoint& point) const;
    // A circle of that radius on the ground at the latitude, as a diameter in view pixels.
    double diameterOf(double radiusMetres, double latitude) const;

    // The tiles that cover the view, the middle first. With a device pixel ratio above 1 the
    // tiles come from finer zoom levels (the next one at 2), so that each tile pixel lands on
    // one device pixel and the map stays sharp.
    struct TileSlot {
        TileId id;
        double x = 0, y = 0, side = 0; // in view pixels
        double distance = 0;           // of its centre from the view's
    };
    std::vector<TileSlot> tiles(double devicePixelRatio = 1) const;

    // Graticule lines every round number of degrees, about a hundred pixels apart or more: the
    // view x of each meridian and the view y of each parallel.
    struct Graticule {
        std::vector<double> xs;
        std::vector<double> ys;
    };
    Graticule graticule() const;

private:
    CameraPose pose_;
    double width_ = 0;
    double height_ = 0;
};

} // namespace rondevo::mercator
