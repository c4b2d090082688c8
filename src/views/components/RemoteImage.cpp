#include "components/RemoteImage.h"

#include "images/BoundedImageLoader.h"
#include "time/SystemClock.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace rondevo {

RemoteImage::RemoteImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

RemoteImage::~RemoteImage() {
    // The download ends with this item; its task sees the cancellation and touches nothing.
    if (loading_)
        loading_->cancel();
}

void RemoteImage::setSource(const QString& source) {
    if (source == source_)
        return;
    source_ = source;
    emit sourceChanged();
    if (isComponentComplete())
        load();
}

void RemoteImage::setMaxWidth(qreal width) {
    if (qFuzzyCompare(width, maxWidth_))
        return;
    const bool grew = width > maxWidth_;
    maxWidth_ = width;
    emit boundsChanged();
    fitImplicitSize();
    // A wider row (the window widened) deserves a sharper picture; a narrower one is drawn
    // smaller from what is there.
    if (grew && isComponentComplete() && status_ != Loading && !source_.isEmpty())
        load();
}

void RemoteImage::setMaxHeight(qreal height) {
    if (qFuzzyCompare(height, maxHeight_))
        return;
    maxHeight_ = height;
    emit boundsChanged();
    fitImplicitSize();
}

void RemoteImage::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void RemoteImage::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void RemoteImage::load() {
    if (loading_)
        loading_->cancel();
    loading_.reset();
    if (source_.isEmpty()) {
        image_ = {};
        fitImplicitSize();
        setStatus(Null);
        return;
    }
    if (maxWidth_ <= 0)
        return; // laid out later; setMaxWidth() comes back here
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize bounds(int(std::ceil(maxWidth_ * ratio)), int(std::ceil(maxHeight_ * ratio)));
    loading_ = std::make_unique<Cancellation>();
    setStatus(Loading);
    auto running = fetch(QUrl(source_, QUrl::StrictMode), bounds, loading_.get());
    Q_UNUSED(running);
}

QCoro::Task<> RemoteImage::fetch(QUrl url, QSize bounds, QPointer<Cancellation> cancellation) {
    QQmlEngine* engine = qmlEngine(this);
    BoundedImageLoader loader(engine ? engine->networkAccessManager() : nullptr,
                              SystemClock::shared());
    std::optional<QImage> image = co_await loader.loadOrNull(std::move(url), bounds, cancellation);
    if (!image)
        co_return; // this item is gone, or loads another picture
    image_ = std::move(*image);
    fitImplicitSize();
    setStatus(image_.isNull() ? Error : Ready);
    update();
}

void RemoteImage::fitImplicitSize() {
    if (image_.isNull() || maxWidth_ <= 0) {
        setImplicitSize(0, 0);
        return;
    }
    // The picture was decoded for the screen's pixels; the layout counts device-independent ones.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF natural = QSizeF(image_.size()) / ratio;
    // Never larger than its own pixels, never outside the bounds.
    const QSizeF fitted = natural.width() > maxWidth_ || natural.height() > maxHeight_
                              ? natural.scaled(QSizeF(maxWidth_, maxHeight_), Qt::KeepAspectRatio)
                              : natural;
    setImplicitSize(fitted.width(), fitted.height());
}

void RemoteImage::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void RemoteImage::paint(QPainter* painter) {
    if (image_.isNull())
        return;
    const QRectF bounds = boundingRect();
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, radius_, radius_);
    painter->setClipPath(rounded);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(bounds, image_);
}

} // namespace rondevo
