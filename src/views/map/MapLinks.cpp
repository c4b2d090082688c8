/*
 * Turns a coordinate and a name into a link and hands it to the desktop. Opening directions first
 * asks xdg-mime for a registered geo: handler, then tries the geo: link, and falls back to the web
 * page if either step fails. The answer is not cached, so each call runs the query again and
 * blocks until it ends.
 */
#include "MapLinks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace rondevo {

namespace {

// Fixed notation with a decimal point whatever the locale: 52.5 becomes "52.500000".
QString degrees(double value) {
    return QString::number(value, 'f', 6);
}

} // namespace

QUrl MapLinks::geoLink(double latitude, double longitude, const QString& name) {
    // geo:lat,lng?q=lat,lng(label): the label is what the receiving app shows for the pin.
    const QString point = degrees(latitude) + u',' + degrees(longitude);
    QString label = name;
    // Parentheses delimit the label, so the name's own must go: "Café (Nord)" ends as
    // (Caf%C3%A9%20Nord).
    label.remove(u'(').remove(u')');
    return QUrl(QStringLiteral("geo:") + point + QStringLiteral("?q=") + point +
                QString::fromLatin1(QUrl::toPercentEncoding(u'(' + label + u')', "(),")));
}

QUrl MapLinks::webDirections(double latitude, double longitude) {
    // route=;lat,lng — an empty start: the page asks for one, or takes the browser's position.
    return QUrl(QStringLiteral("https://www.openstreetmap.org/directions?engine=fossgis_osrm_car"
                               "&route=%3B") +
                    degrees(latitude) + QStringLiteral("%2C") + degrees(longitude),
                QUrl::StrictMode);
}

bool MapLinks::hasGeoHandler() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/geo")});
    // A failed start or two seconds without a result counts as no handler.
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

void MapLinks::openDirections(double latitude, double longitude, const QString& name) {
    if (hasGeoHandler() && QDesktopServices::openUrl(geoLink(latitude, longitude, name)))
        return;
    QDesktopServices::openUrl(webDirections(latitude, longitude));
}

} // namespace rondevo
