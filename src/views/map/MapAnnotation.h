#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace rondevo {

// Something drawn on a map at a coordinate: a pin, a marker, a dot, or a circle of a radius in
// metres. Declared (or made by a Repeater) inside a MapSurface, which keeps it at its place as
// the camera moves; annotations draw in the order they are declared. A pin is anchored at its
// bottom centre, a marker at its centre. With radiusMetres set, the map sizes the annotation to
// that circle's diameter on the ground (its content fills it) and centres it. With labelHeight
// set, the top labelHeight pixels hold a name: the map raises names that would overprint
// another annotation's (labelShift), and the annotation draws its name that much higher.
class MapAnnotation : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY coordinateChanged)
    Q_PROPERTY(Anchor anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
    Q_PROPERTY(
        double radiusMetres READ radiusMetres WRITE setRadiusMetres NOTIFY radiusMetresChanged)
    Q_PROPERTY(double labelHeight READ labelHeight WRITE setLabelHeight NOTIFY labelChanged)
    Q_PROPERTY(double labelShift READ labelShift NOTIFY labelChanged)

public:
    enum Anchor { Bottom, Center };
    Q_ENUM(Anchor)

    explicit MapAnnotation(QQuickItem* parent = nullptr);

    double latitude() const { return latitude_; }
    void setLatitude(double latitude);
    double longitude() const { return longitude_; }
    void setLongitude(double longitude);
    Anchor anchor() const { return anchor_; }
    void setAnchor(Anchor anchor);
    double radiusMetres() const { return radiusMetres_; }
    void setRadiusMetres(double metres);
    double labelHeight() const { return labelHeight_; }
    void setLabelHeight(double height);
    double labelShift() const { return labelShift_; }
    void setLabelShift(double shift); // the map's

signals:
    void coordinateChanged();
    void anchorChanged();
    void radiusMetresChanged();
    void labelChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void replace();

    double latitude_ = 0;
    double longitude_ = 0;
    Anchor anchor_ = Bottom;
    double radiusMetres_ = 0;
    double labelHeight_ = 0;
    double labelShift_ = 0;
};

} // namespace rondevo
