#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <vector>

namespace rondevo {

// A device position in degrees.
struct Position {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// Where the user stands on letting this app read the position.
enum class LocationAuthorization {
    NotDetermined,
    Restricted,
    Denied,
    AuthorizedWhenInUse,
    AuthorizedAlways
};

// A failure the platform reports while finding the position. LocationService passes it on to
// its caller as it is; its message is what a person reads.
class LocationError : public std::exception {
public:
    explicit LocationError(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// What a location manager tells its one delegate. Every call comes on the main thread.
class LocationManagerDelegate {
public:
    virtual void didChangeAuthorization() = 0;
    virtual void didUpdateLocations(const std::vector<Position>& positions) = 0;
    virtual void didFailWithError(std::exception_ptr error) = 0;

protected:
    ~LocationManagerDelegate() = default;
};

// The platform layer under LocationService: the device's location manager, one per
// LocationService. The desktop has DesktopLocationManager (GeoClue2, or an NMEA replay);
// tests have ScriptedLocationManager. Answers come through the delegate, never as results.
class LocationManager {
public:
    virtual ~LocationManager() = default;

    void setDelegate(LocationManagerDelegate* delegate) { delegate_ = delegate; }

    virtual LocationAuthorization authorizationStatus() const = 0;
    // Asks the user once; the answer comes through didChangeAuthorization.
    virtual void requestWhenInUseAuthorization() = 0;
    // One position, delivered through didUpdateLocations or didFailWithError.
    virtual void requestLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

protected:
    LocationManagerDelegate* delegate() const { return delegate_; }

private:
    LocationManagerDelegate* delegate_ = nullptr;
};

// Makes a location manager for each LocationService: the store's own, and one per screen.
class LocationPlatform {
public:
    virtual ~LocationPlatform() = default;
    virtual std::unique_ptr<LocationManager> makeManager() = 0;
};

} // namespace rondevo
