/*
 * Keeps a map pose, a centre in world units (0 to 1 across the world) plus a zoom, and converts
 * between it, view pixels and geographic points. Changes pass through setPose, which wraps x and
 * limits y and zoom. The fitting, zooming, panning and blending methods only return a pose, which
 * takes effect once it is given to setPose. tiles() and graticule() derive what to draw from the
 * current pose and view size.
 */
#include "map/MapCamera.h"

#include <algorithm>
#include <cmath>

namespace rondevo::mercator {

namespace {

const GeoPoint startCentre{10.7769, 106.7009};
constexpr double startZoom = 14;

// For example, 0.9 becomes -0.1: the point is nearer going west across the seam.
double wrapOffset(double dx) {
    return dx - std::floor(dx + 0.5); // into [-0.5, 0.5): the nearest copy of the world
}

double clampZoom(double zoom) {
    return std::clamp(zoom, double(minZoom), double(maxZoom));
}

} // namespace

MapCamera::MapCamera()
    : pose_{project(startCentre), startZoom} {}

bool MapCamera::setViewSize(double width, double height) {
    if (width == width_ && height == height_)
        return false;
    width_ = width;
    height_ = height;
    // The limits on y depend on the view height, so the old pose must be clamped again. Its result
    // is ignored because the new size alone counts as a change.
    setPose(pose_);
    return true;
}

bool MapCamera::setPose(const CameraPose& pose) {
    // Comparing after clamping means that a push against an edge or zoom limit reports no change.
    const CameraPose next = clamped(pose);
    if (next.centre.x == pose_.centre.x && next.centre.y == pose_.centre.y &&
        next.zoom == pose_.zoom)
        return false;
    pose_ = next;
    return true;
}

CameraPose MapCamera::clamped(const CameraPose& pose) const {
    CameraPose next = pose;
    // Zoom is clamped first because the world size used below depends on it.
    next.zoom = clampZoom(next.zoom);
    // Longitude wraps round: 1.25 becomes 0.25 and -0.1 becomes 0.9.
    next.centre.x -= std::floor(next.centre.x);
    // The world ends at its top and bottom edges: the view never shows beyond them when it can.
    const double halfHeight = height_ / 2 / worldSize(next.zoom);
    // With a view 800 pixels high and a world of 1024, halfHeight is 0.390625 and y stays within
    // 0.390625 to 0.609375. A world no taller than the view is centred instead.
    next.centre.y = halfHeight < 0.5 ? std::clamp(next.centre.y, halfHeight, 1 - halfHeight) : 0.5;
    return next;
}

CameraPose MapCamera::fitting(const PlaceViewport& region) const {
    return {project(region.center), zoomToFit(region, width_, height_)};
}

CameraPose MapCamera::zoomedAbout(double levels, ViewPoint point) const {
    const WorldPoint anchor = worldAt(point);
    CameraPose pose = pose_;
    // Clamped here as well, so that the centre is worked out for the zoom that will really apply.
    // At a zoom limit the centre then stays put instead of drifting.
    pose.zoom = clampZoom(pose_.zoom + levels);
    const double size = worldSize(pose.zoom);
    // This is worldAt() solved for the centre, which keeps the anchor under the same view point at
    // the new zoom.
    pose.centre.x = anchor.x - (point.x - width_ / 2) / size;
    pose.centre.y = anchor.y - (point.y - height_ / 2) / size;
    return pose;
}

CameraPose MapCamera::panned(double dx, double dy) const {
    const double size = worldSize(pose_.zoom);
    CameraPose pose = pose_;
    // The map follows the drag, so the centre moves the opposite way: 256 pixels right on a 1024
    // pixel world takes 0.25 off x.
    pose.centre.x -= dx / size;
    pose.centre.y -= dy / size;
    return pose;
}

CameraPose MapCamera::between(const CameraPose& from, const CameraPose& to, double t) {
    CameraPose pose;
    // Takes the short way round: from 0.95 to 0.05 the offset is 0.1, so halfway gives 1.0, which
    // setPose wraps to 0.
    pose.centre.x = from.centre.x + wrapOffset(to.centre.x - from.centre.x) * t;
    pose.centre.y = from.centre.y + (to.centre.y - from.centre.y) * t;
    pose.zoom = from.zoom + (to.zoom - from.zoom) * t;
    return pose;
}

GeoPoint MapCamera::centre() const {
    return unproject(pose_.centre);
}

double MapCamera::metresPerPixel() const {
    return mercator::metresPerPixel(centre().lat, pose_.zoom);
}

PlaceViewport MapCamera::visible() const {
    return visibleRegion(centre(), pose_.zoom, width_, height_);
}

WorldPoint MapCamera::worldAt(ViewPoint point) const {
    const double size = worldSize(pose_.zoom);
    return {pose_.centre.x + (point.x - width_ / 2) / size,
            pose_.centre.y + (point.y - height_ / 2) / size};
}

ViewPoint MapCamera::pointAt(const WorldPoint& world) const {
    const double size = worldSize(pose_.zoom);
    // Picks the copy of the world nearest the centre, so a point just across the seam lands beside
    // the view's middle and not a world's width away.
    return {width_ / 2 + wrapOffset(world.x - pose_.centre.x) * size,
            height_ / 2 + (world.y - pose_.centre.y) * size};
}

ViewPoint MapCamera::pointOf(const GeoPoint& point) const {
    return pointAt(project(point));
}

double MapCamera::diameterOf(double radiusMetres, double latitude) const {
    // The Mercator scale varies with latitude, so the circle's own latitude is used, not that of
    // the view's centre.
    return 2 * radiusMetres / mercator::metresPerPixel(latitude, pose_.zoom);
}

std::vector<MapCamera::TileSlot> MapCamera::tiles(double devicePixelRatio) const {
    std::vector<TileSlot> placed;
    if (!hasSize())
        return placed;
    // Dense screens take tiles from a deeper level, one level for a ratio of 2. Ratios of 1 or
    // less change nothing.
    const double finer = devicePixelRatio > 1 ? std::log2(devicePixelRatio) : 0;
    const int z = std::clamp(int(std::floor(pose_.zoom + finer + 0.5)), minZoom, maxZoom);
    const int n = 1 << z;
    // Scales tiles of whole level z to the fractional zoom: at zoom 14.3 and ratio 2, z is 15 and
    // each side is tileSize times 2^-0.7.
    const double side = tileSize * std::exp2(pose_.zoom - z);
    const double originX = width_ / 2 - pose_.centre.x * n * side;
    const double originY = height_ / 2 - pose_.centre.y * n * side;
    // Columns may run below 0 or past n - 1, where the world repeats. Rows are cut to the world
    // because it does not repeat vertically.
    const int firstX = int(std::floor(-originX / side));
    const int lastX = int(std::floor((width_ - originX) / side));
    const int firstY = std::max(0, int(std::floor(-originY / side)));
    const int lastY = std::min(n - 1, int(std::floor((height_ - originY) / side)));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            if (lastX - firstX + 1 > n && (tx < 0 || tx >= n))
                continue; // the whole world already fits: draw it once
            const double x = originX + tx * side;
            const double y = originY + ty * side;
            const double dx = x + side / 2 - width_ / 2;
            const double dy = y + side / 2 - height_ / 2;
            // The remainder keeps the sign of tx in C++, so n is added: column -1 of 8 fetches
            // tile 7, while x keeps its unwrapped place on screen.
            placed.push_back({{z, ((tx % n) + n) % n, ty}, x, y, side, std::hypot(dx, dy)});
        }
    }
    // The middle of the view first: it is what the user looks at, and what is fetched first.
    std::sort(placed.begin(), placed.end(),
              [](const TileSlot& a, const TileSlot& b) { return a.distance < b.distance; });
    return placed;
}

MapCamera::Graticule MapCamera::graticule() const {
    static constexpr double steps[] = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,
                                       0.2,    0.5,   1,     2,     5,    10,   15,   30};
    Graticule lines;
    if (!hasSize())
        return lines;
    const double pixelsPerDegree = worldSize(pose_.zoom) / 360;
    double step = 30;
    for (double candidate : steps) {
        // Takes the finest step whose meridians are at least 110 pixels apart: at 300 pixels per
        // degree, 0.2 gives 60 and 0.5 gives 150, so 0.5 wins. If none is wide enough, 30 stands.
        if (candidate * pixelsPerDegree >= 110) {
            step = candidate;
            break;
        }
    }
    const double westEdge = centre().lng - width_ / 2 / pixelsPerDegree;
    // Starts at the first multiple of step inside the view: an edge at 106.3 with step 0.5 starts
    // at 106.5.
    for (double lng = std::ceil(westEdge / step) * step;
         (lng - westEdge) * pixelsPerDegree <= width_; lng += step)
        lines.xs.push_back(std::round((lng - westEdge) * pixelsPerDegree) + 0.5);
    const GeoPoint top = unproject(worldAt({0, 0}));
    const GeoPoint bottom = unproject(worldAt({0, height_}));
    // Parallels are unevenly spaced in Mercator, so each is projected separately. The longitude 0
    // is arbitrary, as only y is used.
    for (double lat = std::ceil(bottom.lat / step) * step; lat <= top.lat; lat += step)
        lines.ys.push_back(std::round(pointAt(project({lat, 0})).y) + 0.5);
    return lines;
}

} // namespace rondevo::mercator
