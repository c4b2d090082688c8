#pragma once

#include "location/LocationManager.h"

#include <QGeoPositionInfo>
#include <QObject>
#include <QPointer>

class QGeoPositionInfoSource;

namespace rondevo {

// The desktop's location manager on QtPositioning. GeoClue2 asks the user through the
// desktop's own agent when it first reads the position, so "not determined" lasts until the
// first answer: a position means allowed, an access error means refused. A replay source (an
// NMEA file) is always allowed. Each manager has its own GeoClue client; replays are shared
// (see DesktopLocationPlatform) so that every screen sees the same point of the walk.
class DesktopLocationManager final : public QObject, public LocationManager {
public:
    // `source` may be null (no location service on this computer); `owned` says whether this
    // manager deletes it.
    DesktopLocationManager(QGeoPositionInfoSource* source, bool owned, bool replay);
    ~DesktopLocationManager() override;

    LocationAuthorization authorizationStatus() const override { return status_; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override;

    static QString unavailableMessage();

private:
    void positionUpdated(const QGeoPositionInfo& info);
    void errorOccurred(int error);
    void deliverLater(Position position);
    bool hasFreshPosition() const;

    QPointer<QGeoPositionInfoSource> source_;
    bool owned_;
    bool replay_;
    LocationAuthorization status_;
    bool wanted_ = false;
    quint64 asks_ = 0;
    QGeoPositionInfo last_;
};

// Chooses the desktop's source: an NMEA replay when the environment variable
// RONDEVO_NMEA_REPLAY or the setting "location/nmeaReplay" names a file (demos, the headless
// tour, end-to-end runs), otherwise GeoClue2 under the app's desktop id.
class DesktopLocationPlatform final : public LocationPlatform {
public:
    DesktopLocationPlatform();
    explicit DesktopLocationPlatform(QString replayFile);
    ~DesktopLocationPlatform() override;

    std::unique_ptr<LocationManager> makeManager() override;

    static QString replayFileFromEnvironment();
    const QString& replayFile() const { return replayFile_; }

private:
    QString replayFile_;
    QGeoPositionInfoSource* replay_ = nullptr; // one walk for the whole app, started at once
};

} // namespace rondevo
