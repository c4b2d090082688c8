#pragma once

#include "geo/PlaceViewport.h"
#include "map/TileFetcher.h"
#include "map/WebMercator.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace rondevo {

class MapAnnotation;

// The map itself: a Web Mercator camera (centre and fractional zoom, north up), the raster tiles
// under it over a neutral background with a faint graticule (all that shows where no tile
// arrives), the MapAnnotation children kept at their coordinates, and the gestures a desktop
// user expects. MapSurface.qml puts the controls on it; screens use that.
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

    double latitude() const;
    double longitude() const;
    double latitudeDelta() const { return visible().latitudeDelta; }
    double longitudeDelta() const { return visible().longitudeDelta; }
    double zoom() const { return camera_.zoom; }
    double metresPerPixel() const;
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
    PlaceViewport visible() const;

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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

private:
    struct Camera {
        mercator::WorldPoint centre;
        double zoom = 0;
    };
    enum class Motion { Idle, Dragging, Gliding, Animating, Settling, Pinching };

    void setCamera(const Camera& camera);
    Camera cameraFor(const PlaceViewport& region) const;
    Camera zoomedAbout(double levels, QPointF point) const;
    void animateTo(const Camera& target, int duration, QEasingCurve::Type easing);
    void stopMotion();
    void setMotion(Motion motion);
    void userChange(Motion motion);
    void settleLater();
    void finishMovement();
    void layoutAnnotations();
    mercator::WorldPoint worldAt(QPointF point) const;
    QPointF pointAt(const mercator::WorldPoint& world) const;
    void beginDrag(QPointF at);
    void dragTo(QPointF at);
    void endDrag();
    void endCaughtMovement();
    void paintGraticule(QPainter* painter);
    void paintTiles(QPainter* painter);
    struct TileSlot {
        mercator::TileId id;
        QRectF rect;
        double distance; // of its centre from the view's, in pixels
    };
    std::vector<TileSlot> tileSlots() const;

    Camera camera_;
    std::optional<PlaceViewport> pendingRegion_;
    Motion motion_ = Motion::Idle;
    bool moving_ = false;
    bool userGesture_ = false; // the movement under way is the user's, and was reported

    QVariantAnimation animation_;
    Camera animationFrom_;
    Camera animationTo_;
    QTimer settle_;
    int animationDuration_ = 450;

    // Dragging: where the press was, the latest point, and a short history for the glide.
    bool pressed_ = false;
    QPointF pressPoint_;
    QPointF lastPoint_;
    QPointF velocity_; // pixels per second
    QElapsedTimer sinceLastMove_;

    QColor background_{0xEC, 0xE9, 0xE2};
    QColor graticule_{0, 0, 0, 22};
    QPointer<TileFetcher> tiles_;
};

} // namespace rondevo
