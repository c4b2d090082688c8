#pragma once

#include "PositionSource.h"

#include <QObject>
#include <QPointer>

class QGeoPositionInfoSource;

namespace rondevo {

// The desktop's own position service (GeoClue through QtPositioning), one fix per request with
// a 20-second limit. Fails at once where the desktop has none.
class DesktopPositionSource : public QObject, public PositionSource {
    Q_OBJECT

public:
    explicit DesktopPositionSource(QObject* parent = nullptr);
    ~DesktopPositionSource() override;

    QCoro::Task<GeoPoint> current() override;

signals:
    // One request ended: with a position when ok.
    void answered(bool ok, double latitude, double longitude);

private:
    QGeoPositionInfoSource* source_ = nullptr;
};

} // namespace rondevo
