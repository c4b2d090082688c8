/*
 * Turns the signals of Qt's position source into an awaitable result: an update and an error both
 * end in answered(), and current() waits for its next emission, then returns the point or throws.
 */
#include "DesktopPositionSource.h"

#include "api/APIError.h"

#include <QCoroSignal>
#include <QGeoPositionInfoSource>

namespace rondevo {

DesktopPositionSource::DesktopPositionSource(QObject* parent)
    : QObject(parent) {
    source_ = QGeoPositionInfoSource::createDefaultSource(this);
    // Without a default source the pointer stays null, and current() throws instead of waiting.
    if (!source_)
        return;
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) {
                const QGeoCoordinate at = info.coordinate();
                // An update without a valid coordinate counts as a failure, so it never becomes a
                // point.
                emit answered(at.isValid(), at.latitude(), at.longitude());
            });
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this,
            [this] { emit answered(false, 0, 0); });
}

DesktopPositionSource::~DesktopPositionSource() {
    // A request still waiting ends as failed rather than never.
    emit answered(false, 0, 0);
}

QCoro::Task<GeoPoint> DesktopPositionSource::current() {
    if (!source_)
        throw APIError(0, QStringLiteral(QT_TRANSLATE_NOOP(
                              "Messages", "Positioning is not available on this computer.")));
    // The limit is in milliseconds; running out of time arrives through errorOccurred as a failed
    // answer.
    source_->requestUpdate(20000);
    const auto [ok, latitude, longitude] = co_await qCoro(this, &DesktopPositionSource::answered);
    if (!ok)
        throw APIError(
            0, QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Current location unavailable.")));
    co_return GeoPoint{latitude, longitude};
}

} // namespace rondevo
