#pragma once

#include "MapGestures.h"
#include "geo/PlaceViewport.h"
#include "map/MapCamera.h"
#include "map/TileFetcher.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace rondevo {

class MapAnnotation;

// The map item: the camera (MapCamera), its movements over time (animations, the pause that
// ends a wheel burst), the MapAnnotation children kept at their coordinates, input handed to
// MapGestures and drawing to MapPainter. MapSurface.qml puts the controls on it; screens use
// that.
class MapCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude NOTIFY cameraChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY cameraChanged)
    Q_PROPERTY(double latitudeDelta READ latitudeDelta NOTIFY cameraChanged)
    Q_PROPERTY(double longitudeDelta READ longitudeDelta NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(double metresPerPixel READ metresPerPixel NOTIFY cameraChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    // The scale bar: a round distance and its length in pixels, at most 100.
    Q_PROPERTY(double scaleBarMetres READ scaleBarMetres NOTIFY cameraChanged)
    Q_PROPERTY(double scaleBarPixels READ scaleBarPixels NOTIFY cameraChanged)
    Q_PROPERTY(
        QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(
        QColor graticuleColor READ graticuleColor WRITE setGraticuleColor NOTIFY colorsChanged)
    // How long programmatic camera moves and button zooms animate, and how long a wheel burst
    // or key presses must pause before the movement counts as ended (milliseconds).
    Q_PROPERTY(int animationDuration MEMBER animationDuration_ NOTIFY timingChanged)
    Q_PROPERTY(int settleDelay READ settleDelay WRITE setSettleDelay NOTIFY timingChanged)

public:
    explicit MapCanvas(QQuickItem* parent = nullptr);
    ~MapCanvas() override;

    double latitude() const { return camera_.centre().lat; }
    double longitude() const { return camera_.centre().lng; }
    double latitudeDelta() const { return visible().latitudeDelta; }
    double longitudeDelta() const { return visible().longitudeDelta; }
    double zoom() const { return camera_.pose().zoom; }
    double metresPerPixel() const { return camera_.metresPerPixel(); }
    bool moving() const { return moving_; }
    double scaleBarMetres() const { return mercator::scaleBar(metresPerPixel(), 100).metres; }
    double scaleBarPixels() const { return mercator::scaleBar(metresPerPixel(), 100).pixels; }
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    QColor graticuleColor() const { return graticule_; }
    void setGraticuleColor(const QColor& color);
    int settleDelay() const { return settle_.interval(); }
    void setSettleDelay(int milliseconds);

    // What the map shows now.
    PlaceViewport visible() const { return camera_.visible(); }

    // Shows at least northSouthMetres × eastWestMetres of ground around the point, in the
    // map's aspect. Before the map has a size the region waits for one. A programmatic move:
    // it ends with movementEnded() and never counts as the user's.
    Q_INVOKABLE void setRegion(double latitude, double longitude, double northSouthMetres,
                               double eastWestMetres, bool animated = true);
    // One zoom level in or out about the centre, animated: the user's buttons and keys.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    // A pinch step from the gesture handler: the scale since the previous step, about a point.
    Q_INVOKABLE void pinchBy(double scale, QPointF centre);
    Q_INVOKABLE void pinchFinished();
    // Where a coordinate is drawn, in the map's own coordinates.
    Q_INVOKABLE QPointF pointOf(double latitude, double longitude) const;

    // Keeps an annotation at its coordinate; annotations call it when they change.
    void place(MapAnnotation* annotation);

    TileFetcher* tiles() const { return tiles_; }
    void setTiles(TileFetcher* tiles);
    // The tiles the map shows now, the middle first: finer ones on a high-density screen.
    QList<mercator::TileId> shownTiles() const;

signals:
    void cameraChanged();
    void movingChanged();
    void colorsChanged();
    void timingChanged();
    // A camera movement came to rest: a drag released (after its glide), a wheel burst or key
    // presses paused, a pinch ended, an animation finished.
    void movementEnded();
    // The user moved the camera by hand (once per gesture, as it starts changing the camera).
    void userMoved();

protected:
    void paint(QPainter* painter) override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override { gestures_.press(event); }
    void mouseMoveEvent(QMouseEvent* event) override { gestures_.move(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { gestures_.release(event); }
    void mouseUngrabEvent() override { gestures_.ungrab(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { gestures_.doubleClick(event); }
    void wheelEvent(QWheelEvent* event) override { gestures_.wheel(event); }
    void keyPressEvent(QKeyEvent* event) override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override {
        return gestures_.childMouse(item, event);
    }

private:
    friend class MapGestures;
    enum class Motion { Idle, Dragging, Gliding, Animating, Settling, Pinching };

    void setCamera(const mercator::CameraPose& pose);
    void animateTo(const mercator::CameraPose& target, int duration, QEasingCurve::Type easing);
    void zoomBy(int levels);
    void stopMotion();
    void stopAnimation() { animation_.stop(); }
    bool animationRunning() const { return animation_.state() == QAbstractAnimation::Running; }
    bool animatingOrGliding() const {
        return motion_ == Motion::Animating || motion_ == Motion::Gliding;
    }
    void setMotion(Motion motion);
    void userChange(Motion motion);
    void settleLater();
    void finishMovement();
    void layoutAnnotations();
    void stackLabels();
    double devicePixelRatio() const;

    mercator::MapCamera camera_;
    std::optional<PlaceViewport> pendingRegion_;
    Motion motion_ = Motion::Idle;
    bool moving_ = false;
    bool userGesture_ = false; // the movement under way is the user's, and was reported
    bool layingOut_ = false;   // every annotation is being placed: the labels stack once, after

    QVariantAnimation animation_;
    mercator::CameraPose animationFrom_;
    mercator::CameraPose animationTo_;
    QTimer settle_;
    int animationDuration_ = 450;
    MapGestures gestures_{*this};

    QColor background_{0xEC, 0xE9, 0xE2};
    QColor graticule_{0, 0, 0, 22};
    QPointer<TileFetcher> tiles_;
};

} // namespace rondevo
