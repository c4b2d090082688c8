#pragma once

#include <QElapsedTimer>
#include <QPointF>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QQuickItem;
class QWheelEvent;

namespace rondevo {

class MapCanvas;

// The gestures a desktop user expects of a map, turned into camera moves on the canvas: drag
// to pan (with a little glide when let go at speed), a press that catches a gliding map, wheel
// and double-click to zoom about the pointer, + / − and the arrow keys, and a drag that starts
// on a pin moving the map. The canvas forwards its input events here.
class MapGestures {
public:
    explicit MapGestures(MapCanvas& map)
        : map_(map) {}

    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);
    void ungrab();
    void doubleClick(QMouseEvent* event);
    void wheel(QWheelEvent* event);
    // False for a key that is not the map's.
    bool key(QKeyEvent* event);
    // A child's mouse event; true when the map took the gesture from it.
    bool childMouse(QQuickItem* item, QEvent* event);

private:
    void beginDrag(QPointF at);
    void dragTo(QPointF at);
    void endDrag();
    void endCaughtMovement();
    bool farEnough(QPointF from, QPointF to) const;

    MapCanvas& map_;
    // Dragging: where the press was, the latest point, and a short history for the glide.
    bool pressed_ = false;
    QPointF pressPoint_;
    QPointF lastPoint_;
    QPointF velocity_; // pixels per second
    QElapsedTimer sinceLastMove_;
};

} // namespace rondevo
