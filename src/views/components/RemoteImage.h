#pragma once

#include "api/Cancellation.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

#include <memory>

namespace rondevo {

// A picture from a link anyone may have posted, fetched through BoundedImageLoader (https
// only, size-capped, decoded at the size shown) with the QML engine's network access, so it
// trusts what the app trusts. It fits the picture into `maxWidth` × `maxHeight`, reports its
// fitted size as its implicit size, and clips it to a rounded rectangle. Status tells the
// caller when to show a placeholder; nothing is retried until the item is made again.
class RemoteImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal maxWidth READ maxWidth WRITE setMaxWidth NOTIFY boundsChanged)
    Q_PROPERTY(qreal maxHeight READ maxHeight WRITE setMaxHeight NOTIFY boundsChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RemoteImage(QQuickItem* parent = nullptr);
    ~RemoteImage() override;

    QString source() const { return source_; }
    void setSource(const QString& source);
    qreal maxWidth() const { return maxWidth_; }
    void setMaxWidth(qreal width);
    qreal maxHeight() const { return maxHeight_; }
    void setMaxHeight(qreal height);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    Status status() const { return status_; }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void boundsChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    QCoro::Task<> fetch(QUrl url, QSize bounds, QPointer<Cancellation> cancellation);
    void fitImplicitSize();
    void setStatus(Status status);

    QString source_;
    qreal maxWidth_ = 0;
    qreal maxHeight_ = 240;
    qreal radius_ = 12;
    Status status_ = Null;
    QImage image_;
    std::unique_ptr<Cancellation> loading_;
};

} // namespace rondevo
