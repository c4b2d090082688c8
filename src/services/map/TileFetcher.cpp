/*
 * Downloads map tiles over HTTP and keeps the decoded pictures in a memory cache. want() replaces
 * the list of wanted tiles, and pump() starts downloads from its front while slots are free. Each
 * reply ends in finished(), which stores the picture or records a failure and then pumps again.
 * armRetry() sets one timer for the failed tile that is due soonest, and its timeout leads back to
 * pump().
 */
#include "map/TileFetcher.h"

#include "config/BuildSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace rondevo {

size_t mercator::qHash(const TileId& tile, size_t seed) {
    // While x and y stay below 2^29, each number has bits of its own: y in 0 to 28, x in 29 to 57,
    // z from 58 up. Shifts bind tighter than ^, so no parentheses are needed.
    return ::qHash(qint64(tile.z) << 58 ^ qint64(tile.x) << 29 ^ qint64(tile.y), seed);
}

TileFetcher::Settings TileFetcher::Settings::fromBuildAndEnvironment() {
    Settings settings;
    // Set but empty: no tiles at all, only the map's own background (tests, offline demos).
    settings.urlTemplate = qEnvironmentVariableIsSet("RONDEVO_TILE_URL")
                               ? qEnvironmentVariable("RONDEVO_TILE_URL")
                               : QString::fromUtf8(buildSettings::tileUrl);
    settings.userAgent = QStringLiteral("Rondevo/%1 (com.tessiva.rondevo; Qt desktop)")
                             .arg(QString::fromUtf8(buildSettings::appVersion));
    // Without a cache folder cacheDirectory stays empty, and the constructor then sets up no disk
    // cache.
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cacheRoot.isEmpty())
        settings.cacheDirectory = cacheRoot + QStringLiteral("/tiles");
    return settings;
}

TileFetcher::TileFetcher(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {
    // Pictures are inserted with the default cost of 1, so this limit counts tiles, not bytes.
    // Settings below 16 are raised to 16.
    images_.setMaxCost(std::max(settings_.memoryTiles, 16));
    if (!settings_.cacheDirectory.isEmpty()) {
        auto* cache = new QNetworkDiskCache(network_);
        cache->setCacheDirectory(settings_.cacheDirectory);
        cache->setMaximumCacheSize(settings_.cacheBytes);
        network_->setCache(cache);
    }
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &TileFetcher::pump);
}

TileFetcher::~TileFetcher() {
    // Disconnecting comes first because abort() emits finished() at once, which would change
    // inFlight_ during this loop and start new downloads.
    for (QNetworkReply* reply : std::as_const(inFlight_)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

TileFetcher* TileFetcher::shared() {
    // The QPointer turns null when the application object deletes its child, so no dangling
    // pointer is handed out.
    static QPointer<TileFetcher> instance;
    if (!instance)
        instance = new TileFetcher(Settings::fromBuildAndEnvironment(),
                                   QCoreApplication::instance());
    return instance;
}

QUrl TileFetcher::urlOf(const mercator::TileId& tile) const {
    QString url = settings_.urlTemplate;
    // With z=3, x=5, y=2, a template ending in "/{z}/{x}/{y}.png" ends in "/3/5/2.png".
    url.replace(QStringLiteral("{z}"), QString::number(tile.z))
        .replace(QStringLiteral("{x}"), QString::number(tile.x))
        .replace(QStringLiteral("{y}"), QString::number(tile.y));
    return QUrl(url);
}

QImage TileFetcher::tile(const mercator::TileId& tile) const {
    // Looking a tile up also marks it as recently used, which delays its eviction. The copy
    // returned stays valid after the cache drops its own.
    const QImage* image = images_.object(tile);
    return image ? *image : QImage();
}

void TileFetcher::want(const QList<mercator::TileId>& tiles) {
    // Downloads already running for tiles no longer listed are not aborted; their pictures still
    // go into the cache.
    wanted_ = tiles;
    pump();
}

void TileFetcher::pump() {
    if (settings_.urlTemplate.isEmpty())
        return;
    for (const mercator::TileId& tile : std::as_const(wanted_)) {
        if (inFlight_.size() >= settings_.parallel)
            break;
        if (images_.contains(tile) || inFlight_.contains(tile))
            continue;
        // A tile still in its pause is passed over, so it takes no slot from those behind it.
        const auto failure = failures_.constFind(tile);
        if (failure != failures_.cend() && !failure->retryAt.hasExpired())
            continue;
        QNetworkRequest request(urlOf(tile));
        request.setHeader(QNetworkRequest::UserAgentHeader, settings_.userAgent);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferNetwork);
        // A stalled transfer is aborted after 20 seconds and reaches finished() as a failure,
        // which frees its slot.
        request.setTransferTimeout(20000);
        QNetworkReply* reply = network_->get(request);
        ++requestsStarted_;
        inFlight_.insert(tile, reply);
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, tile] { finished(reply, tile); });
    }
    armRetry();
}

void TileFetcher::finished(QNetworkReply* reply, mercator::TileId tile) {
    // The slot is freed before pump() runs below, or the next tile could not start.
    inFlight_.remove(tile);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status == 200)
        image.loadFromData(reply->readAll());
    if (image.isNull()) {
        // Missing tiles, refusals and a machine without network all end here: the map shows its
        // own background there, and the tile is asked for again only after a pause that doubles
        // with every failure.
        Failure& failure = failures_[tile];
        ++failure.count;
        // With the default settings the pauses are 2 s, 4 s, 8 s and so on; the eighth is 256 s,
        // and the ninth would be 512 s but is held at 300 s. Capping the shift at 20 keeps the
        // product from overflowing.
        const std::chrono::milliseconds pause = std::min<std::chrono::milliseconds>(
            settings_.firstRetry * (1LL << std::min(failure.count - 1, 20)),
            settings_.longestRetry);
        failure.retryAt = QDeadlineTimer(pause);
    } else {
        // Forgetting the failures lets a later one start again from the shortest pause.
        failures_.remove(tile);
        images_.insert(tile, new QImage(std::move(image)));
        emit tileArrived(tile);
    }
    pump();
}

void TileFetcher::armRetry() {
    // -1 means that no wanted tile is waiting for a retry.
    qint64 soonest = -1;
    for (const mercator::TileId& tile : std::as_const(wanted_)) {
        const auto failure = failures_.constFind(tile);
        // Tiles in flight need no timer, since finished() pumps again for them.
        if (failure == failures_.cend() || inFlight_.contains(tile))
            continue;
        const qint64 left = std::max<qint64>(failure->retryAt.remainingTime(), 0);
        if (soonest < 0 || left < soonest)
            soonest = left;
    }
    if (soonest < 0)
        retryTimer_.stop();
    else if (!retryTimer_.isActive() || retryTimer_.remainingTime() > soonest)
        retryTimer_.start(int(std::min<qint64>(soonest, 1 << 30)) + 1);
}

} // namespace rondevo
