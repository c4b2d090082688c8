/*
 * Paints a gradient-filled rounded rectangle and a soft shadow made of stacked translucent ones.
 * Both items work alike: a setter that sees a new value stores it and emits appearanceChanged,
 * which the constructor ties to update(), so one signal serves both QML bindings and repainting.
 * Each paint works only from the stored fields and the item's current size.
 */
#include "components/DiagonalGradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rondevo {

DiagonalGradient::DiagonalGradient(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &DiagonalGradient::appearanceChanged, this, [this] { update(); });
}

void DiagonalGradient::setStartColor(const QColor& color) {
    if (color == start_)
        return;
    start_ = color;
    emit appearanceChanged();
}

void DiagonalGradient::setEndColor(const QColor& color) {
    if (color == end_)
        return;
    end_ = color;
    emit appearanceChanged();
}

void DiagonalGradient::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    emit appearanceChanged();
}

void DiagonalGradient::paint(QPainter* painter) {
    const QRectF area(0, 0, width(), height());
    if (area.isEmpty())
        return;
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, start_);
    gradient.setColorAt(1, end_);
    // The radius stops at half the shorter side: 30 on a 100 by 40 item becomes 20, giving fully
    // round ends.
    const qreal r = std::min(radius_, std::min(area.width(), area.height()) / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(area, r, r);
}

SoftShadow::SoftShadow(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &SoftShadow::appearanceChanged, this, [this] { update(); });
}

void SoftShadow::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    emit appearanceChanged();
}

void SoftShadow::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    emit appearanceChanged();
}

void SoftShadow::setBlur(qreal blur) {
    if (qFuzzyCompare(blur, blur_))
        return;
    // Kept at zero or above because paint derives its ring count and insets from it.
    blur_ = std::max<qreal>(0, blur);
    emit appearanceChanged();
}

void SoftShadow::paint(QPainter* painter) {
    // The item is the shape grown by `blur` on every side. Rings are stacked from the outside
    // in, each adding a little of the colour, so the shadow is densest under the shape and
    // fades to nothing at the item's edge.
    const QRectF outer(0, 0, width(), height());
    if (outer.isEmpty() || color_.alpha() == 0)
        return;
    // About one ring per 1.5 pixels: a blur of 12 gives 8. The minimum of 1 keeps the divisions
    // below valid when blur is 0.
    const int steps = std::max(1, int(std::ceil(blur_ / 1.5)));
    QColor layer = color_;
    layer.setAlphaF(float(color_.alphaF() / steps));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(layer);
    for (int i = 0; i < steps; ++i) {
        // With blur 12 and 8 steps the inset runs 10.5, 9 and so on down to 0, so the last ring
        // covers the whole item.
        const qreal inset = blur_ * (1.0 - qreal(i + 1) / steps);
        const QRectF ring = outer.adjusted(inset, inset, -inset, -inset);
        // The corner grows with the ring's distance from the shape, keeping the curves concentric:
        // radius 8 at inset 0 becomes 20, if half the ring's shorter side allows it.
        const qreal r =
            std::min(radius_ + (blur_ - inset), std::min(ring.width(), ring.height()) / 2);
        painter->drawRoundedRect(ring, r, r);
    }
}

} // namespace rondevo
