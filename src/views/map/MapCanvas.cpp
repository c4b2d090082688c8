/*
 * Runs the map item: the camera changes through setCamera, or through geometryChange when the view
 * is resized, and both lay out the annotations, redraw and ask for tiles again. Buttons, pinches,
 * the gesture handler and setRegion each set a Motion first, then move the camera directly or
 * through animateTo. Movements that run their course end in finishMovement, which goes Idle and
 * emits movementEnded. userGesture_ spans a whole movement, so userMoved comes once. Tiles take
 * two paths: updatePolish names the wanted ones to the fetcher, and paint draws those at hand.
 */
#include "MapCanvas.h"

#include "MapAnnotation.h"
#include "MapPainter.h"
#include "map/LabelStacking.h"
#include "map/TileFetcher.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace rondevo {

using namespace mercator;

MapCanvas::MapCanvas(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    // Without this Qt would not call childMouseEventFilter, and a drag that starts on a pin could
    // not move the map.
    setFiltersChildMouseEvents(true);
    setActiveFocusOnTab(true);
    // Children can reach past the edges, since place() lets a circle grow to many times the view.
    setClip(true);
    // Promises Qt that paint covers the whole item; MapPainter fills the full view before anything
    // else.
    setOpaquePainting(true);
    setAntialiasing(true);

    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The animated value is only the eased fraction of the way, 0 to 1, so animationFrom_ and
        // animationTo_ must be set before the animation starts.
        setCamera(MapCamera::between(animationFrom_, animationTo_, value.toDouble()));
    });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        if (animatingOrGliding())
            finishMovement();
    });

    settle_.setSingleShot(true);
    settle_.setInterval(250);
    connect(&settle_, &QTimer::timeout, this, [this] {
        // A timeout counts only while the map is still settling, so it cannot end a movement that
        // has since taken over.
        if (motion_ == Motion::Settling)
            finishMovement();
    });

    setTiles(TileFetcher::shared());
}

MapCanvas::~MapCanvas() = default;

// The fetcher is not owned: tiles_ is a QPointer that turns null when the fetcher is destroyed,
// hence the null checks wherever it is used.
void MapCanvas::setTiles(TileFetcher* tiles) {
    if (tiles_) {
        tiles_->disconnect(this);
        // An empty list withdraws this map's earlier wishes, so the old fetcher no longer keeps
        // tiles for it.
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
    // Changing the interval of a running QTimer starts its wait afresh, so a burst that is
    // settling now gets the full new delay.
    settle_.setInterval(milliseconds);
    emit timingChanged();
}

// --- camera ---------------------------------------------------------------------------------

void MapCanvas::setCamera(const CameraPose& pose) {
    // A false return ends it here, with no layout, redraw or signal. Otherwise annotations are
    // placed before cameraChanged, so slots find them at their new positions.
    if (!camera_.setPose(pose))
        return;
    layoutAnnotations();
    update();
    polish();
    emit cameraChanged();
}

void MapCanvas::setRegion(double latitude, double longitude, double northSouthMetres,
                          double eastWestMetres, bool animated) {
    const GeoPoint centre{latitude, longitude};
    // Written as !(x > 0) so that NaN is turned away along with zero and negative spans.
    if (!centre.isUsable() || !(northSouthMetres > 0) || !(eastWestMetres > 0))
        return;
    const PlaceViewport region = regionAround(centre, northSouthMetres, eastWestMetres);
    stopMotion();
    // Without a size there is nothing to fit the region to. A later call replaces the waiting
    // region, and geometryChange applies it without animation.
    if (!camera_.hasSize()) {
        pendingRegion_ = region;
        return;
    }
    pendingRegion_.reset();
    // Otherwise a region set in mid-drag would leave the flag on, and the next gesture during the
    // animation would pass for a continuation and not emit userMoved.
    userGesture_ = false;
    if (animated && animationDuration_ > 0 && isVisible()) {
        animateTo(camera_.fitting(region), animationDuration_, QEasingCurve::InOutCubic);
    } else {
        // A jump still passes through Animating, so moving switches on and off and movementEnded
        // follows, just as after an animated move.
        setMotion(Motion::Animating);
        setCamera(camera_.fitting(region));
        finishMovement();
    }
}

void MapCanvas::zoomBy(int levels) {
    // Presses in quick succession add up: each goes on from where the last one is heading.
    const CameraPose from = animationRunning() ? animationTo_ : camera_.pose();
    userChange(Motion::Animating);
    CameraPose target = from;
    // Rounding first lands on whole levels: from 12.4, zooming in heads for 13 and zooming out for
    // 11. A second press in on the way to 13 heads for 14.
    target.zoom = std::clamp(std::round(from.zoom) + levels, double(minZoom), double(maxZoom));
    animateTo(target, animationDuration_ / 2, QEasingCurve::OutCubic);
}

void MapCanvas::zoomIn() {
    zoomBy(1);
}

void MapCanvas::zoomOut() {
    zoomBy(-1);
}

void MapCanvas::pinchBy(double scale, QPointF centre) {
    if (!(scale > 0))
        return;
    // Only the first step announces the gesture and stops what was under way; later steps find
    // Pinching already set.
    if (motion_ != Motion::Pinching)
        userChange(Motion::Pinching);
    // Zoom levels are powers of two, so a scale of 2 adds one level and 0.5 takes one away. The
    // check above keeps the logarithm defined.
    setCamera(camera_.zoomedAbout(std::log2(scale), {centre.x(), centre.y()}));
}

void MapCanvas::pinchFinished() {
    // If setRegion took over during the pinch, the motion is no longer Pinching and the new
    // movement runs on undisturbed.
    if (motion_ == Motion::Pinching)
        finishMovement();
}

// Starts from the pose the camera has now, even halfway through an earlier animation, so a new
// target causes no jump. A duration of zero or less goes straight to the target and finishes at
// once.
void MapCanvas::animateTo(const CameraPose& target, int duration, QEasingCurve::Type easing) {
    animation_.stop();
    animationFrom_ = camera_.pose();
    animationTo_ = target;
    // endDrag sets Gliding before it calls here, and that state is kept.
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

// Goes Idle without emitting movementEnded, for a caller that replaces one movement with another.
void MapCanvas::stopMotion() {
    animation_.stop();
    settle_.stop();
    setMotion(Motion::Idle);
}

void MapCanvas::setMotion(Motion motion) {
    motion_ = motion;
    const bool moving = motion != Motion::Idle;
    // Passing from one moving state to another, such as Dragging to Gliding, emits nothing; only a
    // change to or from Idle does.
    if (moving != moving_) {
        moving_ = moving;
        emit movingChanged();
    }
}

// A movement of the user's hand begins: whatever the camera was doing stops, and the first
// change of a gesture is reported as the user's.
void MapCanvas::userChange(Motion motion) {
    // Taken before setMotion overwrites the old state. A drag that begins while a wheel burst
    // still settles continues the same gesture and is not reported again.
    const bool continuing = userGesture_ && motion_ != Motion::Idle;
    animation_.stop();
    // Wheel and key input leave the timer running here because they call settleLater right
    // afterwards, which restarts it.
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
    // start() on a running timer restarts it: with a delay of 250 ms, wheel steps at 0, 100 and
    // 200 ms end the movement at 450 ms.
    settle_.start();
}

void MapCanvas::finishMovement() {
    animation_.stop();
    settle_.stop();
    // All state is reset before movementEnded goes out, so a slot can start the next movement from
    // there.
    userGesture_ = false;
    setMotion(Motion::Idle);
    emit movementEnded();
}

// --- geometry and annotations ---------------------------------------------------------------

QPointF MapCanvas::pointOf(double latitude, double longitude) const {
    const ViewPoint at = camera_.pointOf({latitude, longitude});
    return {at.x, at.y};
}

void MapCanvas::place(MapAnnotation* annotation) {
    const QPointF at = pointOf(annotation->latitude(), annotation->longitude());
    if (annotation->radiusMetres() > 0) {
        const double diameter =
            camera_.diameterOf(annotation->radiusMetres(), annotation->latitude());
        // Far too large to matter as a shape: the view lies inside it, so it covers the view.
        const double side = std::min(diameter, 64.0 * std::max(width(), height()) + 1);
        // The cap above follows the longer side: in a 1000 by 600 view the circle stops growing at
        // 64001 pixels.
        annotation->setSize({side, side});
        annotation->setPosition(at - QPointF(side / 2, side / 2));
        return;
    }
    const double w = annotation->width();
    const double h = annotation->height();
    // A Bottom anchor puts the middle of the lower edge on the coordinate, any other the centre: a
    // 20 by 30 item at (100, 100) goes to (90, 70) or (90, 85).
    annotation->setPosition(annotation->anchor() == MapAnnotation::Bottom
                                ? at - QPointF(w / 2, h)
                                : at - QPointF(w / 2, h / 2));
    // One moved label can collide with any other, so all are stacked again.
    if (annotation->labelHeight() > 0 && !layingOut_)
        stackLabels();
}

void MapCanvas::layoutAnnotations() {
    layingOut_ = true;
    const auto children = childItems();
    for (QQuickItem* child : children)
        if (auto* annotation = qobject_cast<MapAnnotation*>(child))
            place(annotation);
    layingOut_ = false;
    stackLabels();
}

// Names over markers that stand close together would overprint each other: the later ones (in
// the order declared) rise above the earlier.
void MapCanvas::stackLabels() {
    std::vector<MapAnnotation*> labelled;
    std::vector<LabelBox> boxes;
    const auto children = childItems();
    for (QQuickItem* child : children) {
        auto* annotation = qobject_cast<MapAnnotation*>(child);
        // Hidden annotations take up no room in the stack and keep the shift they last had.
        if (!annotation || annotation->labelHeight() <= 0 || !annotation->isVisible())
            continue;
        labelled.push_back(annotation);
        boxes.push_back(
            {annotation->x(), annotation->y(), annotation->width(), annotation->labelHeight()});
    }
    // The member of the same name hides the free function, so the namespace is spelled out. Rises
    // are matched to annotations by index, so both vectors must be filled together.
    const std::vector<double> rises = mercator::stackLabels(boxes);
    for (std::size_t i = 0; i < labelled.size(); ++i)
        labelled[i]->setLabelShift(rises[i]);
}

void MapCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemDevicePixelRatioHasChanged)
        polish(); // the tiles it wants: none while hidden, finer ones on a denser screen
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    if (change == ItemChildAddedChange)
        if (auto* annotation = qobject_cast<MapAnnotation*>(value.item))
            place(annotation);
}

void MapCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move changes nothing here, since camera and annotations work in the map's own
    // coordinates.
    if (newGeometry.size() == oldGeometry.size())
        return;
    camera_.setViewSize(width(), height()); // re-clamped to the new height
    if (pendingRegion_ && camera_.hasSize()) {
        const PlaceViewport region = *pendingRegion_;
        // Cleared before any signal goes out, so a resize caused by a slot does not apply the
        // region twice.
        pendingRegion_.reset();
        setMotion(Motion::Animating);
        setCamera(camera_.fitting(region));
        finishMovement();
        return;
    }
    layoutAnnotations();
    update();
    polish();
    emit cameraChanged(); // the visible spans changed with the size
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    if (!gestures_.key(event))
        QQuickPaintedItem::keyPressEvent(event);
}

// --- tiles and drawing ----------------------------------------------------------------------

double MapCanvas::devicePixelRatio() const {
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

QList<TileId> MapCanvas::shownTiles() const {
    QList<TileId> shown;
    // Uses the same camera_.tiles call and pixel ratio as the painter, so the tiles asked for are
    // those it has slots for.
    if (isVisible())
        for (const MapCamera::TileSlot& slot : camera_.tiles(devicePixelRatio()))
            shown.append(slot.id);
    return shown;
}

// On the GUI thread, where the fetcher lives: names every tile the view shows, those at hand
// too, since the fetcher keeps memory for exactly those and evicts the rest beyond its budget
// (a hidden map shows none).
void MapCanvas::updatePolish() {
    if (tiles_)
        tiles_->want(shownTiles(), this);
}

// Called with the GUI thread blocked: reads the fetcher's pictures, starts nothing.
void MapCanvas::paint(QPainter* painter) {
    // Built anew for each paint, so it takes the current colours and ratio; a null fetcher leaves
    // background and graticule.
    const MapPainter drawing{background_, graticule_, tiles_.data(), devicePixelRatio()};
    drawing.paint(*painter, camera_);
}

} // namespace rondevo
