#pragma once

#include "api/Cancellation.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>

#include <memory>

namespace rondevo {

// A picture drawn scaled to fill a circle, loaded through the QML engine's network access (so
// it trusts what the app trusts) under BoundedImageLoader's limits: a size cap, a deadline and
// decoding near the size it is drawn at, whatever the file claims, since the link is any
// user's. Only absolute http(s) links are fetched; anything else, a failed load or an
// undecodable image ends in Error, and the caller shows its fallback.
class CircleImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CircleImage(QQuickItem* parent = nullptr);
    ~CircleImage() override;

    QString source() const { return source_; }
    void setSource(const QString& source);
    Status status() const { return status_; }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    QCoro::Task<> fetch(QUrl url, QSize bounds, QPointer<Cancellation> cancellation);
    void setStatus(Status status);

    QString source_;
    Status status_ = Null;
    QImage image_;
    std::unique_ptr<Cancellation> loading_;
};

} // namespace rondevo
