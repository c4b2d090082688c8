#include "components/CircleImage.h"

#include "images/BoundedImageLoader.h"
#include "time/SystemClock.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace rondevo {

CircleImage::CircleImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

CircleImage::~CircleImage() {
    // The download ends with this item; its task sees the cancellation and touches nothing.
    if (loading_)
        loading_->cancel();
}

void CircleImage::setSource(const QString& source) {
    if (source == source_)
        return;
    source_ = source;
    emit sourceChanged();
    if (isComponentComplete())
        load();
}

void CircleImage::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void CircleImage::load() {
    if (loading_)
        loading_->cancel();
    loading_.reset();
    image_ = {};
    update();
    if (source_.isEmpty()) {
        setStatus(Null);
        return;
    }
    // Decoded so that even a picture twice as long as it is wide still fills the circle at the
    // screen's pixels without being enlarged.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int side = int(std::ceil(std::max({width(), height(), 1.0}) * ratio * 2));
    loading_ = std::make_unique<Cancellation>();
    setStatus(Loading);
    auto running = fetch(QUrl(source_, QUrl::StrictMode), QSize(side, side), loading_.get());
    Q_UNUSED(running);
}

QCoro::Task<> CircleImage::fetch(QUrl url, QSize bounds, QPointer<Cancellation> cancellation) {
    QQmlEngine* engine = qmlEngine(this);
    BoundedImageLoader loader(engine ? engine->networkAccessManager() : nullptr,
                              SystemClock::shared());
    loader.setPlainHttpAllowed(true);
    std::optional<QImage> image = co_await loader.loadOrNull(std::move(url), bounds, cancellation);
    if (!image)
        co_return; // this item is gone, or loads another picture
    image_ = std::move(*image);
    setStatus(image_.isNull() ? Error : Ready);
    update();
}

void CircleImage::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void CircleImage::paint(QPainter* painter) {
    if (image_.isNull())
        return;
    const QRectF bounds = boundingRect();
    QPainterPath circle;
    circle.addEllipse(bounds);
    painter->setClipPath(circle);
    // Scaled to fill: the shorter side fits, the rest is cut off evenly.
    const QSizeF scaled =
        QSizeF(image_.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(bounds.center().x() - scaled.width() / 2,
                        bounds.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image_);
}

} // namespace rondevo
