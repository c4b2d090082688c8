#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace rondevo {

// Directions to a place, handed to the desktop: a geo: link when some application has claimed
// that scheme (a maps or navigation app), otherwise the OpenStreetMap directions page in the
// browser with the place as destination.
class MapLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QUrl geoLink(double latitude, double longitude, const QString& name);
    static QUrl webDirections(double latitude, double longitude);
    // Whether the desktop has an application for geo: links.
    static bool hasGeoHandler();
    static void openDirections(double latitude, double longitude, const QString& name);
    Q_INVOKABLE void directions(double latitude, double longitude, const QString& name) const {
        openDirections(latitude, longitude, name);
    }
};

} // namespace rondevo
