#include "MapGestures.h"

#include "MapCanvas.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace rondevo {

namespace {

// A drag that ends faster than this glides on; the glide covers the distance the drag would
// travel in glideSeconds at its last speed, slowing to a stop.
constexpr double glideMinimumSpeed = 120; // pixels per second
constexpr double glideSeconds = 0.3;
constexpr int glideDuration = 550;
// A pause this long before the release means the user stopped the map where it is.
constexpr qint64 stoppedMilliseconds = 80;
constexpr double wheelLevelsPerNotch = 0.5;
constexpr int keyPanPixels = 96;

mercator::ViewPoint viewPoint(QPointF point) {
    return {point.x(), point.y()};
}

} // namespace

bool MapGestures::farEnough(QPointF from, QPointF to) const {
    const QPointF moved = to - from;
    return std::hypot(moved.x(), moved.y()) >= QGuiApplication::styleHints()->startDragDistance();
}

void MapGestures::beginDrag(QPointF at) {
    map_.userChange(MapCanvas::Motion::Dragging);
    lastPoint_ = at;
    velocity_ = {};
    sinceLastMove_.start();
}

void MapGestures::dragTo(QPointF at) {
    const QPointF delta = at - lastPoint_;
    const double seconds = std::max(sinceLastMove_.restart(), qint64(1)) / 1000.0;
    // Smoothed, so one jittery step does not decide the glide.
    velocity_ = velocity_ * 0.4 + (delta / seconds) * 0.6;
    lastPoint_ = at;
    map_.setCamera(map_.camera_.panned(delta.x(), delta.y()));
}

void MapGestures::endDrag() {
    if (sinceLastMove_.elapsed() > stoppedMilliseconds)
        velocity_ = {};
    const double speed = std::hypot(velocity_.x(), velocity_.y());
    if (speed < glideMinimumSpeed || map_.animationDuration_ <= 0) {
        map_.finishMovement();
        return;
    }
    QPointF glide = velocity_ * glideSeconds;
    const double longest = 1.5 * std::max(map_.width(), map_.height());
    if (std::hypot(glide.x(), glide.y()) > longest)
        glide *= longest / std::hypot(glide.x(), glide.y());
    map_.setMotion(MapCanvas::Motion::Gliding);
    map_.animateTo(map_.camera_.panned(glide.x(), glide.y()), glideDuration,
                   QEasingCurve::OutCubic);
}

// A press that stopped a glide or an animation midway, released without dragging: the map
// rests where it was caught.
void MapGestures::endCaughtMovement() {
    if (map_.animatingOrGliding() && !map_.animationRunning())
        map_.finishMovement();
}

void MapGestures::press(QMouseEvent* event) {
    map_.forceActiveFocus(Qt::MouseFocusReason);
    // A press catches a gliding map where it is; the movement ends with this gesture.
    if (map_.animatingOrGliding())
        map_.stopAnimation();
    pressed_ = true;
    pressPoint_ = event->position();
    event->accept();
}

void MapGestures::move(QMouseEvent* event) {
    if (!pressed_)
        return;
    if (map_.motion_ != MapCanvas::Motion::Dragging) {
        if (!farEnough(pressPoint_, event->position()))
            return;
        beginDrag(pressPoint_);
    }
    dragTo(event->position());
}

void MapGestures::release(QMouseEvent* event) {
    pressed_ = false;
    if (map_.motion_ == MapCanvas::Motion::Dragging)
        endDrag();
    else
        endCaughtMovement();
    event->accept();
}

void MapGestures::ungrab() {
    pressed_ = false;
    if (map_.motion_ == MapCanvas::Motion::Dragging)
        endDrag();
}

void MapGestures::doubleClick(QMouseEvent* event) {
    map_.userChange(MapCanvas::Motion::Animating);
    map_.animateTo(map_.camera_.zoomedAbout(1, viewPoint(event->position())),
                   map_.animationDuration_ / 2, QEasingCurve::OutCubic);
    event->accept();
}

void MapGestures::wheel(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    if (map_.motion_ != MapCanvas::Motion::Settling)
        map_.userChange(MapCanvas::Motion::Settling);
    map_.setCamera(
        map_.camera_.zoomedAbout(notches * wheelLevelsPerNotch, viewPoint(event->position())));
    map_.settleLater();
    event->accept();
}

bool MapGestures::key(QKeyEvent* event) {
    QPointF pan;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        map_.zoomIn();
        event->accept();
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        map_.zoomOut();
        event->accept();
        return true;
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
        return false;
    }
    if (map_.motion_ != MapCanvas::Motion::Settling)
        map_.userChange(MapCanvas::Motion::Settling);
    // The view moves by the pan, so the ground moves the other way.
    map_.setCamera(map_.camera_.panned(-pan.x(), -pan.y()));
    map_.settleLater();
    event->accept();
    return true;
}

// Pins and markers take clicks, but a drag that starts on one moves the map: once the pointer
// has travelled far enough the map takes the grab from the child.
bool MapGestures::childMouse(QQuickItem* item, QEvent* event) {
    Q_UNUSED(item);
    if (!map_.isVisible() || !map_.isEnabled())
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
            pressPoint_ = map_.mapFromScene(mouse->scenePosition());
            if (map_.animatingOrGliding())
                map_.stopAnimation();
        }
        return false;
    case QEvent::MouseMove: {
        if (!pressed_ || map_.motion_ == MapCanvas::Motion::Dragging)
            return false;
        const QPointF at = map_.mapFromScene(mouse->scenePosition());
        if (!farEnough(pressPoint_, at))
            return false;
        map_.grabMouse();
        beginDrag(pressPoint_);
        dragTo(at);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (map_.motion_ != MapCanvas::Motion::Dragging) {
            pressed_ = false;
            endCaughtMovement();
        }
        return false;
    default:
        return false;
    }
}

} // namespace rondevo
