#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace rondevo {

// A rounded rectangle filled with a linear gradient from its top-left to its bottom-right
// corner. Qt Quick's own Rectangle only runs a gradient along one axis, and the app's gradient
// runs corner to corner whatever the button's proportions.
class DiagonalGradient : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)

public:
    explicit DiagonalGradient(QQuickItem* parent = nullptr);

    QColor startColor() const { return start_; }
    void setStartColor(const QColor& color);
    QColor endColor() const { return end_; }
    void setEndColor(const QColor& color);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    QColor start_;
    QColor end_;
    qreal radius_ = 0;
};

// A soft shadow under a rounded shape: the shape's outline spread outwards over `blur` pixels,
// fading from `color` to nothing. Qt 6.4 in Debian has no blur effect to draw one with.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY appearanceChanged)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // The corner radius of the shape that casts the shadow.
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    qreal blur() const { return blur_; }
    void setBlur(qreal blur);

    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    QColor color_{0, 0, 0, 40};
    qreal radius_ = 0;
    qreal blur_ = 12;
};

} // namespace rondevo
