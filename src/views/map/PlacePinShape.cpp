/*
 * Builds the pin as one closed path and paints it in up to three passes: shadow layers, then the
 * fill, then the line around it. The shadow is grown from the path that is filled, so the two keep
 * the same shape. A change of any property emits appearanceChanged, which the constructor turns
 * into a repaint.
 */
#include "PlacePinShape.h"

#include <QPainter>

#include <cmath>

namespace rondevo {

PlacePinShape::PlacePinShape(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &PlacePinShape::appearanceChanged, this, [this] { update(); });
}

QPainterPath PlacePinShape::path(const QRectF& rect) {
    const double r = rect.width() / 2;
    const QPointF centre(rect.center().x(), rect.top() + r);
    const double bottom = rect.bottom();
    // Angles as on screen, clockwise from three o'clock: the head runs from 60° round the top
    // to 120°, which Qt counts the other way.
    const QPointF right(centre.x() + r * std::cos(M_PI / 3), centre.y() + r * std::sin(M_PI / 3));
    // In a rect 20 wide and 30 high at the origin, r is 10, the head's centre is (10, 10), right
    // is about (15, 18.7) and the tip is (10, 30).
    QPainterPath path;
    path.moveTo(right);
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -60, 300);
    path.quadTo(QPointF(centre.x() - 5, bottom - 5), QPointF(centre.x(), bottom));
    path.quadTo(QPointF(centre.x() + 5, bottom - 5), right);
    path.closeSubpath();
    return path;
}

void PlacePinShape::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(0, 0, width(), height())
                            .adjusted(insetAmount_, insetAmount_, -insetAmount_, -insetAmount_);
    // The tip has to lie below the head's centre: at a width of 20 the height must exceed 10.
    if (area.width() <= 0 || area.height() <= area.width() / 2)
        return;
    const QPainterPath outline = path(area);
    // A soft shadow: the outline stacked a little lower and wider, faintest at the outside.
    if (shadowOpacity_ > 0 && shadowRadius_ > 0) {
        painter->setPen(Qt::NoPen);
        // A radius of 4 gives 6 layers, each at 1.6 / 6 of the opacity. They overlap, so the shade
        // adds up towards the pin.
        const int layers = std::max(2, int(std::ceil(shadowRadius_ * 1.5)));
        for (int i = layers; i >= 1; --i) {
            const double spread = shadowRadius_ * i / layers;
            QColor shade(0, 0, 0);
            shade.setAlphaF(float(shadowOpacity_ * 1.6 / layers));
            QPainterPathStroker stroker;
            // A stroke is centred on its path, so half of its width reaches outwards.
            stroker.setWidth(2 * spread);
            stroker.setJoinStyle(Qt::RoundJoin);
            painter->setBrush(shade);
            painter->drawPath(
                (stroker.createStroke(outline) + outline).translated(0, shadowRadius_ / 2));
        }
    }
    painter->setBrush(fillColor_);
    if (strokeWidth_ > 0 && strokeColor_.alpha() > 0)
        painter->setPen(QPen(strokeColor_, strokeWidth_));
    else
        painter->setPen(Qt::NoPen);
    painter->drawPath(outline);
}

} // namespace rondevo
