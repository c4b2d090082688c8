#include "components/CircleImage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace rondevo {

CircleImage::CircleImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

CircleImage::~CircleImage() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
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
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    image_ = {};
    update();
    if (source_.isEmpty()) {
        setStatus(Null);
        return;
    }
    const QUrl url(source_, QUrl::StrictMode);
    QQmlEngine* engine = qmlEngine(this);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        !engine || !engine->networkAccessManager()) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    reply_ = engine->networkAccessManager()->get(QNetworkRequest(url));
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void CircleImage::finish(QNetworkReply* reply) {
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image.loadFromData(reply->readAll());
    if (image.isNull()) {
        setStatus(Error);
        return;
    }
    image_ = std::move(image);
    setStatus(Ready);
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
    const QSizeF scaled = QSizeF(image_.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(bounds.center().x() - scaled.width() / 2,
                        bounds.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image_);
}

} // namespace rondevo
