#include "location/DesktopLocationManager.h"

#include <QDateTime>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QNmeaPositionInfoSource>
#include <QSettings>
#include <QTimer>

namespace rondevo {

namespace {

// GeoClue2 finds the app's permission by its desktop file, not by the application name
// that the plugin would otherwise send.
QString desktopId() {
    const QString fromApp = QGuiApplication::desktopFileName();
    return fromApp.isEmpty() ? QStringLiteral("com.tessiva.rondevo") : fromApp;
}

// A position this young answers a request without asking the source again.
constexpr qint64 freshMilliseconds = 5000;

} // namespace

DesktopLocationManager::DesktopLocationManager(QGeoPositionInfoSource* source, bool owned,
                                               bool replay)
    : source_(source)
    , owned_(owned)
    , replay_(replay)
    , status_(replay || !source ? LocationAuthorization::AuthorizedWhenInUse
                                : LocationAuthorization::NotDetermined) {
    if (!source_)
        return;
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
            &DesktopLocationManager::positionUpdated);
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { errorOccurred(error); });
    if (replay_)
        last_ = source_->lastKnownPosition();
}

DesktopLocationManager::~DesktopLocationManager() {
    if (owned_ && source_)
        delete source_.data();
}

QString DesktopLocationManager::unavailableMessage() {
    return QStringLiteral("Location is not available on this computer.");
}

void DesktopLocationManager::requestWhenInUseAuthorization() {
    // GeoClue2 has no separate prompt: reading the position is what asks.
    if (!source_ || status_ != LocationAuthorization::NotDetermined)
        return;
    source_->requestUpdate(static_cast<int>(freshMilliseconds * 4));
}

void DesktopLocationManager::requestLocation() {
    wanted_ = true;
    if (!source_) {
        wanted_ = false;
        const quint64 ask = ++asks_;
        QTimer::singleShot(0, this, [this, ask] {
            if (ask == asks_ && delegate())
                delegate()->didFailWithError(
                    std::make_exception_ptr(LocationError(unavailableMessage())));
        });
        return;
    }
    if (hasFreshPosition()) {
        deliverLater({last_.coordinate().latitude(), last_.coordinate().longitude()});
        return;
    }
    if (!replay_)
        source_->requestUpdate(static_cast<int>(freshMilliseconds * 4));
    // A replay delivers its next point on its own schedule.
}

void DesktopLocationManager::stopUpdatingLocation() {
    wanted_ = false;
    ++asks_; // an answer queued for the request that ended is dropped
}

bool DesktopLocationManager::hasFreshPosition() const {
    if (!last_.isValid())
        return false;
    // A replay's point is current until the next one: the walk goes at the file's own pace.
    return replay_ ||
           last_.timestamp().msecsTo(QDateTime::currentDateTimeUtc()) < freshMilliseconds;
}

void DesktopLocationManager::deliverLater(Position position) {
    wanted_ = false;
    const quint64 ask = ++asks_;
    // The platform answers after the request returns, never inside it.
    QTimer::singleShot(0, this, [this, ask, position] {
        if (ask == asks_ && delegate())
            delegate()->didUpdateLocations({position});
    });
}

void DesktopLocationManager::positionUpdated(const QGeoPositionInfo& info) {
    if (!info.isValid() || !info.coordinate().isValid())
        return;
    last_ = info;
    if (!replay_ && !last_.timestamp().isValid())
        last_.setTimestamp(QDateTime::currentDateTimeUtc());
    if (status_ == LocationAuthorization::NotDetermined) {
        status_ = LocationAuthorization::AuthorizedWhenInUse;
        if (delegate())
            delegate()->didChangeAuthorization();
        return;
    }
    if (!wanted_)
        return;
    wanted_ = false;
    ++asks_;
    if (delegate())
        delegate()->didUpdateLocations(
            {{info.coordinate().latitude(), info.coordinate().longitude()}});
}

void DesktopLocationManager::errorOccurred(int error) {
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        // Qt 6.4 has no permission API: refused access is the user's "no".
        status_ = LocationAuthorization::Denied;
        if (delegate())
            delegate()->didChangeAuthorization();
        return;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return; // LocationService's own time-out speaks for this
    case QGeoPositionInfoSource::NoError:
        return;
    default:
        if (!wanted_)
            return;
        wanted_ = false;
        ++asks_;
        if (delegate())
            delegate()->didFailWithError(
                std::make_exception_ptr(LocationError(unavailableMessage())));
    }
}

DesktopLocationPlatform::DesktopLocationPlatform()
    : DesktopLocationPlatform(replayFileFromEnvironment()) {}

DesktopLocationPlatform::DesktopLocationPlatform(QString replayFile)
    : replayFile_(std::move(replayFile)) {
    if (replayFile_.isEmpty())
        return;
    auto* file = new QFile(replayFile_);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return; // a replay that cannot be read leaves the app without a position
    }
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    file->setParent(source);
    source->setDevice(file);
    source->setUpdateInterval(1000);
    source->startUpdates();
    replay_ = source;
}

DesktopLocationPlatform::~DesktopLocationPlatform() {
    delete replay_;
}

QString DesktopLocationPlatform::replayFileFromEnvironment() {
    const QString fromEnvironment = qEnvironmentVariable("RONDEVO_NMEA_REPLAY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QSettings().value(QStringLiteral("location/nmeaReplay")).toString();
}

std::unique_ptr<LocationManager> DesktopLocationPlatform::makeManager() {
    if (!replayFile_.isEmpty())
        return std::make_unique<DesktopLocationManager>(replay_, false, true);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("desktopId"), desktopId());
    QGeoPositionInfoSource* source =
        QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), parameters, nullptr);
    return std::make_unique<DesktopLocationManager>(source, true, false);
}

} // namespace rondevo
