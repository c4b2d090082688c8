#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace rondevo {

// The pin outline, filled: inside the item's rectangle inset by insetAmount, a round head as
// wide as that rectangle, left open at the bottom between 60° and 120°, from where two gentle
// curves meet at the tip in the bottom centre. An optional soft shadow falls below it, and an
// outline may trace it.
class PlacePinShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double insetAmount MEMBER insetAmount_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillColor MEMBER fillColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor strokeColor MEMBER strokeColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(double strokeWidth MEMBER strokeWidth_ NOTIFY appearanceChanged)
    Q_PROPERTY(double shadowOpacity MEMBER shadowOpacity_ NOTIFY appearanceChanged)
    Q_PROPERTY(double shadowRadius MEMBER shadowRadius_ NOTIFY appearanceChanged)

public:
    explicit PlacePinShape(QQuickItem* parent = nullptr);

    // The outline inside rect.
    static QPainterPath path(const QRectF& rect);

    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    double insetAmount_ = 0;
    QColor fillColor_{Qt::black};
    QColor strokeColor_{Qt::transparent};
    double strokeWidth_ = 0;
    double shadowOpacity_ = 0;
    double shadowRadius_ = 0;
};

} // namespace rondevo
