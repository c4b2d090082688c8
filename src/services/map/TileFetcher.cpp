#include "map/TileFetcher.h"

#include "config/BuildSettings.h"
#include "time/SystemClock.h"
#include "time/WaitUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>

namespace rondevo {

size_t mercator::qHash(const TileId& tile, size_t seed) {
    // While x and y stay below 2^29, each number has bits of its own: y in 0 to 28, x in 29 to 57,
    // z from 58 up. Shifts bind tighter than ^, so no parentheses are needed.
    return ::qHash(qint64(tile.z) << 58 ^ qint64(tile.x) << 29 ^ qint64(tile.y), seed);
}

// What one download has read so far. The body is taken from the reply as it arrives, so no
// more than the cap (and Qt's small read buffer) is ever held for a tile.
struct TileFetcher::Download {
    QByteArray body;
    int redirects = 0;
    bool refused = false;
    Instant lastProgress;  // when a byte last came
    Cancellation deadline; // cancelled when the download ends, however it ends

    ~Download() { deadline.cancel(); }
};

namespace {

// Qt's own read-ahead per reply; the fetcher empties it on every readyRead.
constexpr qint64 readBuffer = 64 * 1024;

// An HTTP-date in any of the three forms HTTP allows, as UTC. The weekday is left out: it
// adds nothing, and RFC 850's two-digit year would make it contradict the date it names.
std::optional<QDateTime> httpDate(const QString& text) {
    struct Form {
        const char* format;
        bool twoDigitYear;
    };
    static const Form forms[] = {
        {"dd MMM yyyy hh:mm:ss 'GMT'", false}, // the preferred form
        {"dd-MMM-yy hh:mm:ss 'GMT'", true},    // RFC 850
        {"MMM d hh:mm:ss yyyy", false},        // asctime
    };
    const QString simplified = text.simplified();
    static const QRegularExpression afterWeekday(QStringLiteral("[, ]"));
    const qsizetype weekday = simplified.indexOf(afterWeekday);
    if (weekday <= 0)
        return std::nullopt;
    const QString rest = simplified.mid(weekday + 1).trimmed();
    for (const Form& form : forms) {
        const QDateTime parsed = QLocale::c().toDateTime(rest, QString::fromLatin1(form.format));
        if (!parsed.isValid())
            continue;
        QDate date = parsed.date();
        if (form.twoDigitYear && date.year() < 1970) // read as 19xx; a pause is never that old
            date = date.addYears(100);
        return QDateTime(date, parsed.time(), QTimeZone::utc());
    }
    return std::nullopt;
}

} // namespace

TileFetcher::Settings TileFetcher::Settings::fromBuildAndEnvironment() {
    Settings settings;
    // Set but empty: no tiles at all, only the map's own background (tests, offline demos).
    settings.urlTemplate = qEnvironmentVariableIsSet("RONDEVO_TILE_URL")
                               ? qEnvironmentVariable("RONDEVO_TILE_URL")
                               : QString::fromUtf8(buildSettings::tileUrl);
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cacheRoot.isEmpty())
        settings.cacheDirectory = cacheRoot + QStringLiteral("/tiles");
    return settings;
}

TileFetcher::TileFetcher(Settings settings, Clock& clock, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , clock_(clock)
    , network_(new QNetworkAccessManager(this)) {
    if (!settings_.cacheDirectory.isEmpty()) {
        // Qt's cache keeps to its size in bytes, stores nothing sent with no-store, and marks
        // what it stores stale after max-age (or Expires); a stale tile is asked for again
        // with its validators, and a 304 brings the stored one back.
        auto* cache = new QNetworkDiskCache(network_);
        cache->setCacheDirectory(settings_.cacheDirectory);
        cache->setMaximumCacheSize(settings_.cacheBytes);
        network_->setCache(cache);
    }
    origin_ = urlOf({0, 0, 0}).adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                        QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

TileFetcher::~TileFetcher() {
    if (waiting_)
        waiting_->cancel();
    for (QNetworkReply* reply : std::as_const(inFlight_)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

TileFetcher* TileFetcher::shared() {
    static QPointer<TileFetcher> instance;
    if (!instance)
        instance = new TileFetcher(Settings::fromBuildAndEnvironment(), SystemClock::shared(),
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

bool TileFetcher::sameOrigin(const QUrl& url) const {
    return url.scheme() == origin_.scheme() && url.host() == origin_.host() &&
           url.port(-1) == origin_.port(-1);
}

QImage TileFetcher::tile(const mercator::TileId& tile) const {
    const auto held = images_.constFind(tile);
    if (held == images_.cend())
        return {};
    held->lastUse = ++uses_;
    return held->image;
}

void TileFetcher::want(const QList<mercator::TileId>& tiles, const QObject* viewer) {
    View view{viewer, tiles, {}};
    const auto known = std::find_if(views_.begin(), views_.end(),
                                    [viewer](const View& entry) { return entry.viewer == viewer; });
    if (known != views_.end()) {
        view.gone = known->gone;
        views_.erase(known);
    } else if (viewer) {
        view.gone =
            connect(viewer, &QObject::destroyed, this, [this, viewer] { want({}, viewer); });
    }
    if (!tiles.isEmpty())
        views_.prepend(std::move(view));
    else
        disconnect(view.gone);
    wanted_.clear();
    QSet<mercator::TileId> seen;
    for (const View& shown : std::as_const(views_))
        for (const mercator::TileId& tile : shown.tiles)
            if (!seen.contains(tile)) {
                seen.insert(tile);
                wanted_.append(tile);
            }
    trim();
    pump();
}

std::optional<std::chrono::seconds> TileFetcher::retryAfter(const QByteArray& value, Instant now,
                                                            std::chrono::seconds longest) {
    const QByteArray trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // More digits than any sane pause has would overflow: they mean "very long".
        if (trimmed.size() > 9)
            return longest;
        return std::min(std::chrono::seconds(trimmed.toLongLong()), longest);
    }
    const std::optional<QDateTime> date = httpDate(QString::fromLatin1(trimmed));
    if (!date)
        return std::nullopt;
    const Instant due{std::chrono::milliseconds(date->toMSecsSinceEpoch())};
    if (due <= now)
        return std::chrono::seconds::zero();
    return std::min(std::chrono::ceil<std::chrono::seconds>(due - now), longest);
}

// The shown tiles that memory is kept for, the most wanted first: as many as the budget holds,
// counting a missing tile at the size of the last one that arrived.
QList<mercator::TileId> TileFetcher::affordable() const {
    QList<mercator::TileId> tiles;
    qint64 used = 0;
    for (const mercator::TileId& tile : wanted_) {
        const auto held = images_.constFind(tile);
        const qint64 cost = held != images_.cend() ? held->bytes : expectedTileBytes_;
        if (used + cost > settings_.memoryBytes)
            break;
        used += cost;
        tiles.append(tile);
    }
    return tiles;
}

void TileFetcher::trim() {
    const QList<mercator::TileId> shownList = affordable();
    const QSet<mercator::TileId> shown(shownList.cbegin(), shownList.cend());
    qint64 shownBytes = 0;
    QList<mercator::TileId> spare;
    for (auto it = images_.cbegin(); it != images_.cend(); ++it) {
        if (shown.contains(it.key()))
            shownBytes += it->bytes;
        else
            spare.append(it.key());
    }
    const qint64 spareBudget =
        std::max<qint64>(0, std::min(settings_.spareBytes, settings_.memoryBytes - shownBytes));
    qint64 spareBytes = bytesHeld_ - shownBytes;
    if (spareBytes <= spareBudget)
        return;
    std::sort(spare.begin(), spare.end(), [this](const auto& a, const auto& b) {
        return images_.value(a).lastUse < images_.value(b).lastUse;
    });
    for (const mercator::TileId& tile : std::as_const(spare)) {
        if (spareBytes <= spareBudget)
            break;
        const qint64 bytes = images_.take(tile).bytes;
        spareBytes -= bytes;
        bytesHeld_ -= bytes;
    }
}

void TileFetcher::pump() {
    if (settings_.urlTemplate.isEmpty())
        return;
    const Instant now = clock_.now();
    if (serverPausedUntil_ && now < *serverPausedUntil_) {
        armRetry();
        return;
    }
    serverPausedUntil_.reset();
    for (const mercator::TileId& tile : affordable()) {
        if (inFlight_.size() >= settings_.parallel)
            break;
        if (images_.contains(tile) || inFlight_.contains(tile))
            continue;
        const auto failure = failures_.constFind(tile);
        if (failure != failures_.cend() && now < failure->retryAt)
            continue;
        start(tile, urlOf(tile), 0);
    }
    armRetry();
}

void TileFetcher::start(const mercator::TileId& tile, const QUrl& url, int redirects) {
    // Qt counts a stored tile as fresh until a whole second after it expired, so one sent with
    // max-age=0 came back from disk unasked for that second. One whose time is up is marked
    // well expired here, and Qt then asks the server with its validators. (The disk cache
    // keeps the wall-clock time; so must this.)
    if (QAbstractNetworkCache* cache = network_->cache()) {
        QNetworkCacheMetaData stored = cache->metaData(url);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (stored.isValid() && stored.expirationDate().isValid() &&
            stored.expirationDate() <= now && stored.expirationDate() > now.addSecs(-2)) {
            stored.setExpirationDate(now.addDays(-1));
            cache->updateMetaData(stored);
        }
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, settings_.userAgent);
    // Redirects are followed here, one request at a time, so that each hop is looked at and
    // counted (finished()).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(readBuffer);
    ++requestsStarted_;
    inFlight_.insert(tile, reply);

    auto download = std::make_shared<Download>();
    download->redirects = redirects;
    download->lastProgress = clock_.now();
    const auto refuse = [reply, download] {
        download->refused = true;
        reply->abort(); // finishes the reply at once: nothing may touch it after this
    };
    // A download ends when no byte came for a while, and also when a server dripping its tile
    // a byte at a time reaches the deadline on the whole download.
    abortAfter(clock_, settings_.downloadDeadline, settings_.stallDeadline, &download->deadline,
               reply, download);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > settings_.maxBodyBytes)
            refuse();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, download, refuse] {
        if (download->refused)
            return;
        download->lastProgress = clock_.now();
        download->body += reply->read(settings_.maxBodyBytes + 1 - download->body.size());
        if (download->body.size() > settings_.maxBodyBytes)
            refuse();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, tile, download] { finished(reply, tile, download); });
}

QImage TileFetcher::decode(const QByteArray& body) const {
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is read from the header before any pixel is: a tile server's 4096 x 4096
    // "tile" would otherwise take 64 MB the moment it is decoded.
    const QSize size = reader.size();
    const int side = settings_.maxTileSide;
    if (!size.isValid() || size.isEmpty() || size.width() > side || size.height() > side)
        return {};
    // Room for the largest tile at 16 bits a channel, and no more, should a decoder ask.
    reader.setAllocationLimit(int(qint64(side) * side * 8 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    // A header that lied about the size is refused all the same.
    if (image.isNull() || image.width() > side || image.height() > side)
        return {};
    return image;
}

QCoro::Task<> TileFetcher::abortAfter(Clock& clock, std::chrono::seconds deadline,
                                      std::chrono::seconds stalled, QPointer<Cancellation> stop,
                                      QPointer<QNetworkReply> reply,
                                      std::weak_ptr<Download> download) {
    // Awaited by nobody: the download's end cancels the wait, and nothing may escape. It wakes
    // at the earlier of the two deadlines; progress since then moves the stall deadline on.
    try {
        const Instant end = clock.now() + std::chrono::duration_cast<Instant::duration>(deadline);
        const auto stall = std::chrono::duration_cast<Instant::duration>(stalled);
        for (;;) {
            std::shared_ptr<Download> running = download.lock();
            if (!running)
                co_return;
            const Instant due = std::min(end, running->lastProgress + stall);
            running.reset();
            co_await clock.sleep(waitUntil(due, clock.now()), stop);
            running = download.lock();
            if (!running || !reply || !reply->isRunning())
                co_return;
            const Instant now = clock.now();
            if (now >= end || now >= running->lastProgress + stall) {
                running->refused = true;
                reply->abort();
                co_return;
            }
        }
    } catch (...) {
    }
}

void TileFetcher::finished(QNetworkReply* reply, mercator::TileId tile,
                           std::shared_ptr<Download> download) {
    download->deadline.cancel();
    inFlight_.remove(tile);
    reply->disconnect(this);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool refused = download->refused;
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!refused && status >= 300 && status < 400 && location.isValid()) {
        // A tile moves within its server, never to another one (nor from https to http), and
        // a loop ends at the limit.
        const QUrl to = reply->url().resolved(location);
        if (sameOrigin(to) && download->redirects < settings_.maxRedirects) {
            start(tile, to, download->redirects + 1);
            return;
        }
    }
    QImage image;
    if (!refused && reply->error() == QNetworkReply::NoError && status == 200) {
        download->body += reply->readAll();
        if (download->body.size() <= settings_.maxBodyBytes)
            image = decode(download->body);
        refused = image.isNull();
    }
    download->body.clear();
    if (image.isNull()) {
        // What was refused must not come back from the disk cache either.
        if (QAbstractNetworkCache* cache = network_->cache(); cache && refused)
            cache->remove(reply->request().url());
        failed(tile, reply, status);
    } else {
        failures_.remove(tile);
        Held held;
        held.bytes = image.sizeInBytes();
        held.image = std::move(image);
        held.lastUse = ++uses_;
        expectedTileBytes_ = held.bytes;
        bytesHeld_ += held.bytes;
        images_.insert(tile, std::move(held));
        trim();
        emit tileArrived(tile);
    }
    pump();
}

void TileFetcher::failed(const mercator::TileId& tile, QNetworkReply* reply, int status) {
    // Missing tiles, refusals and a machine without network all end here: the map shows its
    // own background there, and the tile is asked for again only after a pause that doubles
    // with every failure.
    Failure& failure = failures_[tile];
    ++failure.count;
    const std::chrono::milliseconds pause = std::min<std::chrono::milliseconds>(
        settings_.firstRetry * (1LL << std::min(failure.count - 1, 20)), settings_.longestRetry);
    const Instant now = clock_.now();
    failure.retryAt = now + std::chrono::duration_cast<Instant::duration>(pause);
    // A server that says it is overloaded or that we ask too much gets no request at all until
    // the pause it names (or, naming none, the tile's own pause) has passed.
    if (status == 429 || status == 503) {
        const std::optional<std::chrono::seconds> asked =
            retryAfter(reply->rawHeader("Retry-After"), now, settings_.longestServerPause);
        const Instant until =
            asked ? now + std::chrono::duration_cast<Instant::duration>(*asked) : failure.retryAt;
        if (!serverPausedUntil_ || *serverPausedUntil_ < until)
            serverPausedUntil_ = until;
    }
}

void TileFetcher::armRetry() {
    // A download that ends pumps again; a timer is needed only when a pause holds back a tile
    // that a free download slot could fetch.
    std::optional<Instant> soonest;
    if (inFlight_.size() < settings_.parallel) {
        const Instant now = clock_.now();
        for (const mercator::TileId& tile : affordable()) {
            if (images_.contains(tile) || inFlight_.contains(tile))
                continue;
            Instant due = now;
            const auto failure = failures_.constFind(tile);
            if (failure != failures_.cend())
                due = std::max(due, failure->retryAt);
            if (serverPausedUntil_)
                due = std::max(due, *serverPausedUntil_);
            if (due > now && (!soonest || due < *soonest))
                soonest = due;
        }
    }
    if (!soonest) {
        if (waiting_)
            waiting_->cancel();
        waiting_.reset();
        return;
    }
    if (waiting_ && waitingUntil_ <= *soonest)
        return;
    if (waiting_)
        waiting_->cancel();
    waiting_ = std::make_unique<Cancellation>();
    waitingUntil_ = *soonest;
    wakeAt(*soonest, waiting_.get()); // runs on its own; cancelled when no longer needed
}

QCoro::Task<> TileFetcher::wakeAt(Instant due, QPointer<Cancellation> cancellation) {
    // Awaited by nobody: nothing may escape, and the fetcher may be gone when it wakes (its
    // destructor cancels the wait).
    const QPointer<TileFetcher> self(this);
    Clock& clock = clock_;
    try {
        co_await clock.sleep(waitUntil(due, clock.now()), cancellation);
    } catch (...) {
        co_return;
    }
    if (!self || !cancellation || cancellation->isCancelled())
        co_return;
    self->waiting_.reset();
    self->pump();
}

} // namespace rondevo
