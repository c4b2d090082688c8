#include "MapCanvas.h"

#include "MapAnnotation.h"
#include "map/TileFetcher.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace rondevo {

using namespace mercator;

namespace {

// The map starts on the city every map screen opens on, until a screen sets its region.
const GeoPoint startCentre{10.7769, 106.7009};
constexpr double startZoom = 14;

// A drag that ends faster than this glides on; the glide covers the distance the drag would
// travel in glideSeconds at its last speed, slowing to a stop.
constexpr double glideMinimumSpeed = 120; // pixels per second
constexpr double glideSeconds = 0.3;
constexpr int glideDuration = 550;
constexpr double wheelLevelsPerNotch = 0.5;
constexpr int keyPanPixels = 96;

double wrapOffset(double dx) {
    return dx - std::floor(dx + 0.5); // into [-0.5, 0.5): the nearest copy of the world
}

double clampZoom(double zoom) {
    return std::clamp(zoom, double(minZoom), double(maxZoom));
}

} // namespace

MapCanvas::MapCanvas(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    camera_ = {project(startCentre), startZoom};
    setAcceptedMouseButtons(Qt::LeftButton);
    setFiltersChildMouseEvents(true);
    setActiveFocusOnTab(true);
    setClip(true);
    setOpaquePainting(true);
    setAntialiasing(true);

    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        Camera camera;
        const double dx = wrapOffset(animationTo_.centre.x - animationFrom_.centre.x);
        camera.centre.x = animationFrom_.centre.x + dx * t;
        camera.centre.y =
            animationFrom_.centre.y + (animationTo_.centre.y - animationFrom_.centre.y) * t;
        camera.zoom = animationFrom_.zoom + (animationTo_.zoom - animationFrom_.zoom) * t;
        setCamera(camera);
    });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        if (motion_ == Motion::Animating || motion_ == Motion::Gliding)
            finishMovement();
    });

    settle_.setSingleShot(true);
    settle_.setInterval(250);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (motion_ == Motion::Settling)
            finishMovement();
    });

    setTiles(TileFetcher::shared());
}

MapCanvas::~MapCanvas() = default;

void MapCanvas::setTiles(TileFetcher* tiles) {
    if (tiles_) {
        tiles_->disconnect(this);
        tiles_->want({}, this);
    }
    tiles_ = tiles;
    if (tiles_)
        connect(tiles_, &TileFetcher::tileArrived, this, [this] {
            update();
            polish();
        });
    update();
}

double MapCanvas::latitude() const {
    return unproject(camera_.centre).lat;
}

double MapCanvas::longitude() const {
    return unproject(camera_.centre).lng;
}

double MapCanvas::metresPerPixel() const {
    return mercator::metresPerPixel(latitude(), camera_.zoom);
}

PlaceViewport MapCanvas::visible() const {
    return visibleRegion(unproject(camera_.centre), camera_.zoom, width(), height());
}

void MapCanvas::setBackgroundColor(const QColor& color) {
    if (color == background_)
        return;
    background_ = color;
    update();
    emit colorsChanged();
}

void MapCanvas::setGraticuleColor(const QColor& color) {
    if (color == graticule_)
        return;
    graticule_ = color;
    update();
    emit colorsChanged();
}

void MapCanvas::setSettleDelay(int milliseconds) {
    if (milliseconds == settle_.interval())
        return;
    settle_.setInterval(milliseconds);
    emit timingChanged();
}

// --- camera ---------------------------------------------------------------------------------

void MapCanvas::setCamera(const Camera& camera) {
    Camera next = camera;
    next.zoom = clampZoom(next.zoom);
    next.centre.x -= std::floor(next.centre.x);
    // The world ends at its top and bottom edges: the view never shows beyond them when it can.
    const double halfHeight = height() / 2 / worldSize(next.zoom);
    next.centre.y = halfHeight < 0.5 ? std::clamp(next.centre.y, halfHeight, 1 - halfHeight) : 0.5;
    if (next.centre.x == camera_.centre.x && next.centre.y == camera_.centre.y &&
        next.zoom == camera_.zoom)
        return;
    camera_ = next;
    layoutAnnotations();
    update();
    polish();
    emit cameraChanged();
}

MapCanvas::Camera MapCanvas::cameraFor(const PlaceViewport& region) const {
    return {project(region.center), zoomToFit(region, width(), height())};
}

MapCanvas::Camera MapCanvas::zoomedAbout(double levels, QPointF point) const {
    // The ground under the point stays under it.
    const WorldPoint anchor = worldAt(point);
    Camera camera = camera_;
    camera.zoom = clampZoom(camera_.zoom + levels);
    const double size = worldSize(camera.zoom);
    camera.centre.x = anchor.x - (point.x() - width() / 2) / size;
    camera.centre.y = anchor.y - (point.y() - height() / 2) / size;
    return camera;
}

void MapCanvas::setRegion(double latitude, double longitude, double northSouthMetres,
                          double eastWestMetres, bool animated) {
    const GeoPoint centre{latitude, longitude};
    if (!centre.isUsable() || !(northSouthMetres > 0) || !(eastWestMetres > 0))
        return;
    const PlaceViewport region = regionAround(centre, northSouthMetres, eastWestMetres);
    stopMotion();
    if (width() <= 0 || height() <= 0) {
        pendingRegion_ = region;
        return;
    }
    pendingRegion_.reset();
    userGesture_ = false;
    if (animated && animationDuration_ > 0 && isVisible()) {
        animateTo(cameraFor(region), animationDuration_, QEasingCurve::InOutCubic);
    } else {
        setMotion(Motion::Animating);
        setCamera(cameraFor(region));
        finishMovement();
    }
}

void MapCanvas::zoomIn() {
    const Camera from = animation_.state() == QAbstractAnimation::Running ? animationTo_ : camera_;
    userChange(Motion::Animating);
    Camera target = from;
    target.zoom = clampZoom(std::round(from.zoom) + 1);
    animateTo(target, animationDuration_ / 2, QEasingCurve::OutCubic);
}

void MapCanvas::zoomOut() {
    const Camera from = animation_.state() == QAbstractAnimation::Running ? animationTo_ : camera_;
    userChange(Motion::Animating);
    Camera target = from;
    target.zoom = clampZoom(std::round(from.zoom) - 1);
    animateTo(target, animationDuration_ / 2, QEasingCurve::OutCubic);
}

void MapCanvas::pinchBy(double scale, QPointF centre) {
    if (!(scale > 0))
        return;
    if (motion_ != Motion::Pinching)
        userChange(Motion::Pinching);
    setCamera(zoomedAbout(std::log2(scale), centre));
}

void MapCanvas::pinchFinished() {
    if (motion_ == Motion::Pinching)
        finishMovement();
}

void MapCanvas::animateTo(const Camera& target, int duration, QEasingCurve::Type easing) {
    animation_.stop();
    animationFrom_ = camera_;
    animationTo_ = target;
    if (motion_ != Motion::Gliding)
        setMotion(Motion::Animating);
    if (duration <= 0) {
        setCamera(target);
        finishMovement();
        return;
    }
    animation_.setDuration(duration);
    animation_.setEasingCurve(easing);
    animation_.start();
}

void MapCanvas::stopMotion() {
    animation_.stop();
    settle_.stop();
    setMotion(Motion::Idle);
}

void MapCanvas::setMotion(Motion motion) {
    motion_ = motion;
    const bool moving = motion != Motion::Idle;
    if (moving != moving_) {
        moving_ = moving;
        emit movingChanged();
    }
}

// A movement of the user's hand begins: whatever the camera was doing stops, and the first
// change of a gesture is reported as the user's.
void MapCanvas::userChange(Motion motion) {
    const bool continuing = userGesture_ && motion_ != Motion::Idle;
    animation_.stop();
    if (motion != Motion::Settling)
        settle_.stop();
    setMotion(motion);
    if (!continuing) {
        userGesture_ = true;
        emit userMoved();
    }
}

void MapCanvas::settleLater() {
    setMotion(Motion::Settling);
    settle_.start();
}

void MapCanvas::finishMovement() {
    animation_.stop();
    settle_.stop();
    userGesture_ = false;
    setMotion(Motion::Idle);
    emit movementEnded();
}

// --- geometry and annotations ---------------------------------------------------------------

WorldPoint MapCanvas::worldAt(QPointF point) const {
    const double size = worldSize(camera_.zoom);
    return {camera_.centre.x + (point.x() - width() / 2) / size,
            camera_.centre.y + (point.y() - height() / 2) / size};
}

QPointF MapCanvas::pointAt(const WorldPoint& world) const {
    const double size = worldSize(camera_.zoom);
    return {width() / 2 + wrapOffset(world.x - camera_.centre.x) * size,
            height() / 2 + (world.y - camera_.centre.y) * size};
}

QPointF MapCanvas::pointOf(double latitude, double longitude) const {
    return pointAt(project({latitude, longitude}));
}

void MapCanvas::place(MapAnnotation* annotation) {
    const QPointF at = pointOf(annotation->latitude(), annotation->longitude());
    if (annotation->radiusMetres() > 0) {
        const double diameter = 2 * annotation->radiusMetres() /
                                mercator::metresPerPixel(annotation->latitude(), camera_.zoom);
        // Far too large to matter as a shape: the view lies inside it, so it covers the view.
        const double side = std::min(diameter, 64.0 * std::max(width(), height()) + 1);
        annotation->setSize({side, side});
        annotation->setPosition(at - QPointF(side / 2, side / 2));
        return;
    }
    const double w = annotation->width();
    const double h = annotation->height();
    annotation->setPosition(annotation->anchor() == MapAnnotation::Bottom
                                ? at - QPointF(w / 2, h)
                                : at - QPointF(w / 2, h / 2));
}

void MapCanvas::layoutAnnotations() {
    const auto children = childItems();
    for (QQuickItem* child : children)
        if (auto* annotation = qobject_cast<MapAnnotation*>(child))
            place(annotation);
}

void MapCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        polish(); // the tiles it wants: none while hidden
    if (change == ItemChildAddedChange)
        if (auto* annotation = qobject_cast<MapAnnotation*>(value.item))
            place(annotation);
}

void MapCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (pendingRegion_ && width() > 0 && height() > 0) {
        const PlaceViewport region = *pendingRegion_;
        pendingRegion_.reset();
        setMotion(Motion::Animating);
        setCamera(cameraFor(region));
        finishMovement();
        return;
    }
    setCamera(camera_); // re-clamped to the new height
    layoutAnnotations();
    update();
    polish();
    emit cameraChanged(); // the visible spans changed with the size
}

// --- gestures -------------------------------------------------------------------------------

void MapCanvas::beginDrag(QPointF at) {
    userChange(Motion::Dragging);
    lastPoint_ = at;
    velocity_ = {};
    sinceLastMove_.start();
}

void MapCanvas::dragTo(QPointF at) {
    const QPointF delta = at - lastPoint_;
    const double seconds = std::max(sinceLastMove_.restart(), qint64(1)) / 1000.0;
    // Smoothed, so one jittery step does not decide the glide.
    velocity_ = velocity_ * 0.4 + (delta / seconds) * 0.6;
    lastPoint_ = at;
    const double size = worldSize(camera_.zoom);
    Camera camera = camera_;
    camera.centre.x -= delta.x() / size;
    camera.centre.y -= delta.y() / size;
    setCamera(camera);
}

void MapCanvas::endDrag() {
    // A pause before the release means the user stopped the map where it is.
    if (sinceLastMove_.elapsed() > 80)
        velocity_ = {};
    const double speed = std::hypot(velocity_.x(), velocity_.y());
    if (speed < glideMinimumSpeed || animationDuration_ <= 0) {
        finishMovement();
        return;
    }
    QPointF glide = velocity_ * glideSeconds;
    const double longest = 1.5 * std::max(width(), height());
    if (std::hypot(glide.x(), glide.y()) > longest)
        glide *= longest / std::hypot(glide.x(), glide.y());
    const double size = worldSize(camera_.zoom);
    Camera target = camera_;
    target.centre.x -= glide.x() / size;
    target.centre.y -= glide.y() / size;
    setMotion(Motion::Gliding);
    animateTo(target, glideDuration, QEasingCurve::OutCubic);
}

// A press that stopped a glide or an animation midway, released without dragging: the map
// rests where it was caught.
void MapCanvas::endCaughtMovement() {
    if ((motion_ == Motion::Animating || motion_ == Motion::Gliding) &&
        animation_.state() != QAbstractAnimation::Running)
        finishMovement();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    forceActiveFocus(Qt::MouseFocusReason);
    if (motion_ == Motion::Gliding || motion_ == Motion::Animating) {
        // A press catches a gliding map where it is; the movement ends with this gesture.
        animation_.stop();
    }
    pressed_ = true;
    pressPoint_ = event->position();
    event->accept();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    if (motion_ != Motion::Dragging) {
        const QPointF moved = event->position() - pressPoint_;
        if (std::hypot(moved.x(), moved.y()) < QGuiApplication::styleHints()->startDragDistance())
            return;
        beginDrag(pressPoint_);
    }
    dragTo(event->position());
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    if (motion_ == Motion::Dragging)
        endDrag();
    else
        endCaughtMovement();
    event->accept();
}

void MapCanvas::mouseUngrabEvent() {
    pressed_ = false;
    if (motion_ == Motion::Dragging)
        endDrag();
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    userChange(Motion::Animating);
    Camera target = zoomedAbout(1, event->position());
    target.zoom = clampZoom(camera_.zoom + 1);
    animateTo(target, animationDuration_ / 2, QEasingCurve::OutCubic);
    event->accept();
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    if (motion_ != Motion::Settling)
        userChange(Motion::Settling);
    setCamera(zoomedAbout(notches * wheelLevelsPerNotch, event->position()));
    settleLater();
    event->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    QPointF pan;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return event->accept();
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomOut();
        return event->accept();
    case Qt::Key_Left:
        pan = {-keyPanPixels, 0};
        break;
    case Qt::Key_Right:
        pan = {keyPanPixels, 0};
        break;
    case Qt::Key_Up:
        pan = {0, -keyPanPixels};
        break;
    case Qt::Key_Down:
        pan = {0, keyPanPixels};
        break;
    default:
        return QQuickPaintedItem::keyPressEvent(event);
    }
    if (motion_ != Motion::Settling)
        userChange(Motion::Settling);
    const double size = worldSize(camera_.zoom);
    Camera camera = camera_;
    camera.centre.x += pan.x() / size;
    camera.centre.y += pan.y() / size;
    setCamera(camera);
    settleLater();
    event->accept();
}

// Pins and markers take clicks, but a drag that starts on one moves the map: once the pointer
// has travelled far enough the map takes the grab from the child.
bool MapCanvas::childMouseEventFilter(QQuickItem* item, QEvent* event) {
    Q_UNUSED(item);
    if (!isVisible() || !isEnabled())
        return false;
    // The filter also sees grab changes and other events: only these three are mouse events.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            pressPoint_ = mapFromScene(mouse->scenePosition());
            if (motion_ == Motion::Gliding || motion_ == Motion::Animating)
                animation_.stop();
        }
        return false;
    case QEvent::MouseMove: {
        if (!pressed_ || motion_ == Motion::Dragging)
            return false;
        const QPointF at = mapFromScene(mouse->scenePosition());
        const QPointF moved = at - pressPoint_;
        if (std::hypot(moved.x(), moved.y()) < QGuiApplication::styleHints()->startDragDistance())
            return false;
        grabMouse();
        beginDrag(pressPoint_);
        dragTo(at);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (motion_ != Motion::Dragging) {
            pressed_ = false;
            endCaughtMovement();
        }
        return false;
    default:
        return false;
    }
}

// --- drawing --------------------------------------------------------------------------------

void MapCanvas::paint(QPainter* painter) {
    painter->fillRect(QRectF(0, 0, width(), height()), background_);
    paintGraticule(painter);
    paintTiles(painter);
}

void MapCanvas::paintGraticule(QPainter* painter) {
    // Lines every round number of degrees, about a hundred pixels apart or more: a sense of
    // place and movement where no tile has arrived.
    static constexpr double steps[] = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,
                                       0.2,    0.5,   1,     2,     5,    10,   15,   30};
    const double pixelsPerDegree = worldSize(camera_.zoom) / 360;
    double step = 30;
    for (double candidate : steps) {
        if (candidate * pixelsPerDegree >= 110) {
            step = candidate;
            break;
        }
    }
    painter->save();
    painter->setPen(QPen(graticule_, 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    const GeoPoint topLeft = unproject(worldAt({0, 0}));
    const double westEdge = unproject(camera_.centre).lng - width() / 2 / pixelsPerDegree;
    for (double lng = std::ceil(westEdge / step) * step;
         (lng - westEdge) * pixelsPerDegree <= width(); lng += step) {
        const double x = std::round((lng - westEdge) * pixelsPerDegree) + 0.5;
        painter->drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    const GeoPoint bottom = unproject(worldAt({0, height()}));
    for (double lat = std::ceil(bottom.lat / step) * step; lat <= topLeft.lat; lat += step) {
        const double y = std::round(pointAt(project({lat, 0})).y()) + 0.5;
        painter->drawLine(QPointF(0, y), QPointF(width(), y));
    }
    painter->restore();
}

std::vector<MapCanvas::TileSlot> MapCanvas::tileSlots() const {
    std::vector<TileSlot> placed;
    if (width() <= 0 || height() <= 0)
        return placed;
    const int z = std::clamp(int(std::floor(camera_.zoom + 0.5)), minZoom, maxZoom);
    const int n = 1 << z;
    const double tilePixels = tileSize * std::exp2(camera_.zoom - z);
    const double originX = width() / 2 - camera_.centre.x * n * tilePixels;
    const double originY = height() / 2 - camera_.centre.y * n * tilePixels;
    const int firstX = int(std::floor(-originX / tilePixels));
    const int lastX = int(std::floor((width() - originX) / tilePixels));
    const int firstY = std::max(0, int(std::floor(-originY / tilePixels)));
    const int lastY = std::min(n - 1, int(std::floor((height() - originY) / tilePixels)));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            if (lastX - firstX + 1 > n && (tx < 0 || tx >= n))
                continue; // the whole world already fits: draw it once
            const QRectF rect(originX + tx * tilePixels, originY + ty * tilePixels, tilePixels,
                              tilePixels);
            const QPointF offset = rect.center() - QPointF(width() / 2, height() / 2);
            placed.push_back(
                {{z, ((tx % n) + n) % n, ty}, rect, std::hypot(offset.x(), offset.y())});
        }
    }
    // The middle of the view first: it is what the user looks at, and what is fetched first.
    std::sort(placed.begin(), placed.end(),
              [](const TileSlot& a, const TileSlot& b) { return a.distance < b.distance; });
    return placed;
}

// On the GUI thread, where the fetcher lives: names every tile the view shows, those at hand
// too, since the fetcher keeps memory for exactly those and evicts the rest beyond its budget
// (a hidden map shows none).
void MapCanvas::updatePolish() {
    if (!tiles_)
        return;
    QList<TileId> wanted;
    if (isVisible())
        for (const TileSlot& slot : tileSlots())
            wanted.append(slot.id);
    tiles_->want(wanted, this);
}

// Called with the GUI thread blocked: reads the fetcher's pictures, starts nothing.
void MapCanvas::paintTiles(QPainter* painter) {
    if (!tiles_)
        return;
    for (const TileSlot& slot : tileSlots()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform,
                               std::abs(slot.rect.width() - tileSize) > 0.01);
        const QImage image = tiles_->tile(slot.id);
        if (!image.isNull()) {
            painter->drawImage(slot.rect, image);
            continue;
        }
        // Until it arrives, an enlarged part of a coarser tile already at hand stands in.
        for (int up = 1; up <= 4 && slot.id.z - up >= minZoom; ++up) {
            const TileId parent{slot.id.z - up, slot.id.x >> up, slot.id.y >> up};
            const QImage coarse = tiles_->tile(parent);
            if (coarse.isNull())
                continue;
            const double part = double(coarse.width()) / (1 << up);
            const QRectF source((slot.id.x - (parent.x << up)) * part,
                                (slot.id.y - (parent.y << up)) * part, part, part);
            painter->drawImage(slot.rect, coarse, source);
            break;
        }
    }
}

} // namespace rondevo
