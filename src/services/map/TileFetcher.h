#pragma once

#include "map/WebMercator.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace rondevo {

namespace mercator {
size_t qHash(const TileId& tile, size_t seed = 0);
}

// Where map tiles come from: an XYZ URL template ("https://host/{z}/{x}/{y}.png") fetched as a
// well-behaved client of a shared tile service: a User-Agent naming the app, at most two
// downloads at a time, only the tiles a map shows right now (no prefetching), a bounded disk
// cache that follows the server's cache headers, and failed tiles retried with growing pauses
// instead of in a loop, so a machine without network sends a trickle, not a storm.
class TileFetcher : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString urlTemplate;
        QString userAgent;
        QString cacheDirectory;                // empty: no disk cache
        qint64 cacheBytes = 200 * 1024 * 1024; // disk
        int memoryTiles = 384;                 // decoded tiles kept in memory
        int parallel = 2;
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds longestRetry{std::chrono::minutes(5)};

        // The build setting RONDEVO_TILE_URL, or the environment variable of that name (set
        // but empty: no tiles); the disk cache under the user's cache folder.
        static Settings fromBuildAndEnvironment();
    };

    explicit TileFetcher(Settings settings, QObject* parent = nullptr);
    ~TileFetcher() override;

    // The one fetcher the app's maps share, so a tile seen on one screen is at hand on the next;
    // it lives as long as the application object.
    static TileFetcher* shared();

    const Settings& settings() const { return settings_; }
    QUrl urlOf(const mercator::TileId& tile) const;

    // The tile's picture when it has arrived; a null image otherwise.
    QImage tile(const mercator::TileId& tile) const;

    // The tiles a map shows now, the most wanted first. Missing ones are fetched; tiles queued
    // earlier and no longer shown are dropped from the queue.
    void want(const QList<mercator::TileId>& tiles);

    int requestsStarted() const { return requestsStarted_; }

signals:
    void tileArrived(const mercator::TileId& tile);

private:
    struct Failure {
        int count = 0;
        QDeadlineTimer retryAt;
    };
    void pump();
    void finished(QNetworkReply* reply, mercator::TileId tile);
    void armRetry();

    Settings settings_;
    QNetworkAccessManager* network_;
    QCache<mercator::TileId, QImage> images_;
    QList<mercator::TileId> wanted_;
    QHash<mercator::TileId, QNetworkReply*> inFlight_;
    QHash<mercator::TileId, Failure> failures_;
    QTimer retryTimer_;
    int requestsStarted_ = 0;
};

} // namespace rondevo
