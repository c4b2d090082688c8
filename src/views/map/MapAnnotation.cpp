/*
 * Holds the coordinate, anchor, radius and label values of one item on the map and asks the parent
 * map to place it again when something that affects its position changes. Setters do this before
 * they signal, so listeners run after the map was asked.
 */
#include "MapAnnotation.h"

#include "MapCanvas.h"

namespace rondevo {

MapAnnotation::MapAnnotation(QQuickItem* parent)
    : QQuickItem(parent) {}

void MapAnnotation::setLatitude(double latitude) {
    if (latitude == latitude_)
        return;
    latitude_ = latitude;
    replace();
    emit coordinateChanged();
}

void MapAnnotation::setLongitude(double longitude) {
    if (longitude == longitude_)
        return;
    longitude_ = longitude;
    replace();
    emit coordinateChanged();
}

void MapAnnotation::setAnchor(Anchor anchor) {
    if (anchor == anchor_)
        return;
    anchor_ = anchor;
    replace();
    emit anchorChanged();
}

void MapAnnotation::setRadiusMetres(double metres) {
    if (metres == radiusMetres_)
        return;
    radiusMetres_ = metres;
    replace();
    emit radiusMetresChanged();
}

void MapAnnotation::setLabelHeight(double height) {
    if (height == labelHeight_)
        return;
    labelHeight_ = height;
    replace();
    emit labelChanged();
}

// This value comes from the map, so unlike the other setters it does not ask for a new placement,
// which could lead straight back here.
void MapAnnotation::setLabelShift(double shift) {
    if (shift == labelShift_)
        return;
    labelShift_ = shift;
    emit labelChanged();
}

// A size the map sets also passes through here and asks for placement again; that ends once the
// size stays the same.
void MapAnnotation::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The anchor point depends on the size; moves are the map's own doing.
    if (newGeometry.size() != oldGeometry.size())
        replace();
}

void MapAnnotation::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // A name that shows or hides changes where the others' names go.
    if (change == ItemVisibleHasChanged && labelHeight_ > 0)
        replace();
}

// With no parent, or one that is not a MapCanvas, the cast gives null and nothing happens.
void MapAnnotation::replace() {
    if (auto* map = qobject_cast<MapCanvas*>(parentItem()))
        map->place(this);
}

} // namespace rondevo
