#pragma once

#include "api/Cancellation.h"
#include "config/UserAgent.h"
#include "map/WebMercator.h"
#include "time/Clock.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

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
//
// The server is trusted with nothing: a tile's body and the memory all tiles take are bounded
// in bytes, a tile's sides are read before it is decoded, a download has a deadline, redirects
// stay on the template's origin and end at a small limit, and a server that asks for a pause
// (429 or 503 with Retry-After) gets no request before it has passed. Pauses and deadlines
// (a stalled download's too) are waited on the injected clock: nothing here runs a timer of
// its own.
class TileFetcher : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString urlTemplate;
        QString userAgent = appUserAgent();    // tile services ask to be told which app asks
        QString cacheDirectory;                // empty: no disk cache
        qint64 cacheBytes = 200 * 1024 * 1024; // disk
        // Decoded tiles in memory, the shown ones included; a map larger than this shows the
        // tiles nearest its middle and the background around them.
        qint64 memoryBytes = 64 * 1024 * 1024;
        // Of those, the ones no map shows now (for panning back, and the coarser tiles that
        // stand in while finer ones load), the least recently drawn evicted first.
        qint64 spareBytes = 8 * 1024 * 1024;
        qint64 maxBodyBytes = 1024 * 1024; // a tile's download, aborted beyond it
        int maxTileSide = 1024;            // px: tiles are 256 or 512; beyond this, refused
        int maxRedirects = 3;
        std::chrono::seconds downloadDeadline{30}; // a tile's whole download, each redirect anew
        std::chrono::seconds stallDeadline{20};    // a download with no byte for this long ends
        int parallel = 2;
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds longestRetry{std::chrono::minutes(5)};
        // The longest pause a server's Retry-After may ask for.
        std::chrono::seconds longestServerPause{std::chrono::hours(1)};

        // The build setting RONDEVO_TILE_URL, or the environment variable of that name (set
        // but empty: no tiles); the disk cache under the user's cache folder.
        static Settings fromBuildAndEnvironment();
    };

    TileFetcher(Settings settings, Clock& clock, QObject* parent = nullptr);
    ~TileFetcher() override;

    // The one fetcher the app's maps share, so a tile seen on one screen is at hand on the next;
    // it lives as long as the application object and waits on the system clock.
    static TileFetcher* shared();

    const Settings& settings() const { return settings_; }
    QUrl urlOf(const mercator::TileId& tile) const;

    // The tile's picture when it has arrived and is still held; a null image otherwise.
    QImage tile(const mercator::TileId& tile) const;

    // The tiles a map (`viewer`) shows now, the most wanted first, those at hand included:
    // they are what memory is kept for. Missing ones are fetched; tiles queued earlier and no
    // longer shown are dropped from the queue. Each viewer's list holds until it names another
    // one or is destroyed, so maps that share the fetcher do not evict each other's tiles; the
    // viewer that asked last comes first.
    void want(const QList<mercator::TileId>& tiles, const QObject* viewer = nullptr);

    int requestsStarted() const { return requestsStarted_; }
    int downloading() const { return int(inFlight_.size()); }
    qint64 bytesHeld() const { return bytesHeld_; }

    // The pause a Retry-After value asks for at `now`: delta-seconds or an HTTP-date; nothing
    // for a value that is neither. Never negative, never beyond `longest`.
    static std::optional<std::chrono::seconds> retryAfter(const QByteArray& value, Instant now,
                                                          std::chrono::seconds longest);

signals:
    void tileArrived(const mercator::TileId& tile);

private:
    struct Failure {
        int count = 0;
        Instant retryAt;
    };
    struct Held {
        QImage image;
        qint64 bytes = 0;
        mutable quint64 lastUse = 0;
    };
    struct Download;

    void pump();
    void start(const mercator::TileId& tile, const QUrl& url, int redirects);
    void finished(QNetworkReply* reply, mercator::TileId tile, std::shared_ptr<Download> download);
    void failed(const mercator::TileId& tile, QNetworkReply* reply, int status);
    static QCoro::Task<> abortAfter(Clock& clock, std::chrono::seconds deadline,
                                    std::chrono::seconds stalled, QPointer<Cancellation> stop,
                                    QPointer<QNetworkReply> reply,
                                    std::weak_ptr<Download> download);
    QImage decode(const QByteArray& body) const;
    QList<mercator::TileId> affordable() const;
    void trim();
    void armRetry();
    QCoro::Task<> wakeAt(Instant due, QPointer<Cancellation> cancellation);
    bool sameOrigin(const QUrl& url) const;

    Settings settings_;
    Clock& clock_;
    QNetworkAccessManager* network_;
    QUrl origin_;
    QHash<mercator::TileId, Held> images_;
    qint64 bytesHeld_ = 0;
    qint64 expectedTileBytes_ = 256 * 256 * 4;
    mutable quint64 uses_ = 0;
    struct View {
        const QObject* viewer = nullptr;
        QList<mercator::TileId> tiles;
        QMetaObject::Connection gone;
    };
    QList<View> views_;              // the latest first
    QList<mercator::TileId> wanted_; // all of theirs, once each
    QHash<mercator::TileId, QNetworkReply*> inFlight_;
    QHash<mercator::TileId, Failure> failures_;
    std::optional<Instant> serverPausedUntil_;
    std::unique_ptr<Cancellation> waiting_;
    Instant waitingUntil_;
    int requestsStarted_ = 0;
};

} // namespace rondevo
