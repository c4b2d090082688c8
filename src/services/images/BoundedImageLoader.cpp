#include "images/BoundedImageLoader.h"

#include "api/APIError.h"
#include "api/Completion.h"
#include "api/OffThread.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>

#include <atomic>

namespace rondevo {

namespace {

// Pictures are decoded on threads of their own: a screen full of large photos then keeps two
// cores busy at most, and never delays the work the store hands to the shared pool.
class DecodingPool : public QThreadPool {
public:
    DecodingPool() { setMaxThreadCount(2); }
};
Q_GLOBAL_STATIC(DecodingPool, decodingPool)

QMutex observerMutex;
std::function<void(BoundedImageLoader::DecodeStep)> decodeObserver;

void tellObserver(BoundedImageLoader::DecodeStep step) {
    std::function<void(BoundedImageLoader::DecodeStep)> observer;
    {
        const QMutexLocker lock(&observerMutex);
        observer = decodeObserver;
    }
    if (observer)
        observer(step);
}

// Qt's PNG reader scales while it reads the rows only for 8-bit truecolour pictures (with or
// without alpha) that are not interlaced; every other kind is decoded whole first. The header
// chunk comes right after the signature, at a fixed place.
bool pngScaledWhileRead(const QByteArray& bytes) {
    if (bytes.size() < 29 || bytes.mid(12, 4) != "IHDR")
        return false;
    const int depth = quint8(bytes[24]);
    const int colour = quint8(bytes[25]);
    const int interlace = quint8(bytes[28]);
    return depth == 8 && (colour == 2 || colour == 4 || colour == 6) && interlace == 0;
}

// A sequential JPEG whose first scan carries every component is decoded a band of rows at a
// time, at an eighth of its size or more; a progressive one, or one whose components come in
// scans of their own, keeps the coefficients of the whole picture until its last scan.
bool jpegScaledWhileRead(const QByteArray& bytes) {
    int frameComponents = 0;
    qsizetype at = 2; // after the start of image
    while (at + 4 <= bytes.size()) {
        if (quint8(bytes[at]) != 0xFF)
            return false;
        const int marker = quint8(bytes[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length follows
            at += 2;
            continue;
        }
        const int length = (quint8(bytes[at + 2]) << 8) | quint8(bytes[at + 3]);
        const qsizetype body = at + 4;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Baseline or extended sequential; precision, height and width come before the
            // component count.
            if ((marker != 0xC0 && marker != 0xC1) || body + 5 >= bytes.size())
                return false;
            frameComponents = quint8(bytes[body + 5]);
        } else if (marker == 0xDA) {
            return frameComponents > 0 && body < bytes.size() &&
                   quint8(bytes[body]) == frameComponents;
        } else if (marker == 0xD9 || length < 2) {
            return false;
        }
        at += 2 + length;
    }
    return false;
}

bool scaledWhileRead(const QByteArray& format, const QByteArray& bytes) {
    if (format == "png")
        return pngScaledWhileRead(bytes);
    if (format == "jpeg")
        return jpegScaledWhileRead(bytes);
    return false;
}

bool decodable(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "gif" || format == "bmp" ||
           format == "webp";
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The decoding of one picture, shared by the caller and the worker: when the caller stops
// waiting, the worker still has what it writes to, and nobody reads it.
struct DecodeJob {
    QByteArray bytes;
    QSize bounds;
    std::atomic<bool> abandoned{false};
    QImage image;
    std::optional<ImageLoadError::Reason> failure;
};

// Decodes on the picture pool and resumes the caller on its own thread. A cancellation resumes
// the caller at once with CancelledError; a decoding that has not started by then never does.
QCoro::Task<QImage> decodeOffThread(QByteArray bytes, QSize bounds,
                                    QPointer<Cancellation> cancellation) {
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();
    const auto job = std::make_shared<DecodeJob>();
    job->bytes = std::move(bytes);
    job->bounds = bounds;

    std::function<void()> work = [job] {
        if (job->abandoned)
            return;
        try {
            job->image = BoundedImageLoader::decode(job->bytes, job->bounds);
        } catch (const ImageLoadError& error) {
            job->failure = error.reason();
        } catch (const std::exception&) {
            job->failure = ImageLoadError::NotAnImage; // out of memory in a decoder
        }
        job->bytes.clear();
        tellObserver(BoundedImageLoader::DecodeStep::Finished);
    };
    try {
        co_await runOffThread(std::move(work), cancellation, nullptr, decodingPool());
    } catch (const CancelledError&) {
        job->abandoned = true;
        throw;
    }
    if (job->failure)
        throw ImageLoadError(*job->failure);
    co_return std::move(job->image);
}

// What the whole download's deadline acts on: the reply of the hop under way.
struct Watch {
    QPointer<QNetworkReply> reply;
    bool timedOut = false;
};

// Sleeps through the deadline and then aborts the hop under way, unless the download ended
// first (which cancels `stop`).
QCoro::Task<> abortAfter(Clock& clock, std::chrono::nanoseconds deadline,
                         QPointer<Cancellation> stop, std::shared_ptr<Watch> watch) {
    try {
        co_await clock.sleep(deadline, stop);
    } catch (const CancelledError&) {
        co_return;
    }
    watch->timedOut = true;
    if (watch->reply && watch->reply->isRunning())
        watch->reply->abort();
}

struct CancelOnExit {
    Cancellation& cancellation;
    ~CancelOnExit() { cancellation.cancel(); }
};

struct Hop {
    std::optional<QUrl> location; // where a redirect points, as written
    QByteArray body;
};

// One request of a download. Redirects come back as they are, for the caller to count and
// look at: Qt's own following asked for some hops twice and ended a chain of three with the
// second redirect's empty reply.
QCoro::Task<Hop> fetchOnce(QNetworkAccessManager* network, QUrl url, qint64 maxBytes,
                           QPointer<Cancellation> cancellation, std::shared_ptr<Watch> watch) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "image/*");
    const DeletedLater<QNetworkReply> reply(network->get(request));
    QNetworkReply* const pending = reply.get();
    watch->reply = pending;

    std::optional<ImageLoadError::Reason> refused;
    bool cancelled = false;
    const auto refuse = [&refused, pending](ImageLoadError::Reason reason) {
        if (!refused)
            refused = reason;
        pending->abort();
    };
    // A declared length over the cap ends the download before its body; a body that grows
    // past the cap without one ends as soon as it does.
    QObject::connect(pending, &QNetworkReply::metaDataChanged, pending, [&, pending] {
        const QVariant length = pending->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse(ImageLoadError::TooLarge);
    });
    QObject::connect(pending, &QNetworkReply::downloadProgress, pending,
                     [&](qint64 received, qint64) {
                         if (received > maxBytes)
                             refuse(ImageLoadError::TooLarge);
                     });
    QMetaObject::Connection cancelling;
    if (cancellation)
        cancelling = QObject::connect(cancellation, &Cancellation::cancelled, pending,
                                      [&cancelled, pending] {
                                          cancelled = true;
                                          pending->abort();
                                      });

    // The network access deletes its replies when it goes (a window closing at exit): the
    // fetch then ends as failed rather than waiting for a finish that never comes.
    Completion over;
    over.finishOn(pending, &QNetworkReply::finished);
    over.cancelOn(pending, &QObject::destroyed);
    if (pending->isFinished())
        over.finish();
    const bool replyGone = co_await over.wait();
    QObject::disconnect(cancelling);
    if (replyGone || !reply.get())
        throw ImageLoadError(ImageLoadError::Failed);
    // The reply is deleted later; nothing it emits until then may reach this finished call.
    QObject::disconnect(pending, nullptr, nullptr, nullptr);

    if (cancelled)
        throw CancelledError();
    if (refused)
        throw ImageLoadError(*refused);
    if (watch->timedOut)
        throw ImageLoadError(ImageLoadError::TimedOut);
    if (pending->error() != QNetworkReply::NoError)
        throw ImageLoadError(ImageLoadError::Failed);
    const int status = pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isRedirect(status)) {
        const QByteArray location = pending->rawHeader("Location").trimmed();
        if (location.isEmpty())
            throw ImageLoadError(ImageLoadError::Failed);
        co_return Hop{QUrl::fromEncoded(location, QUrl::StrictMode), {}};
    }
    const QString type =
        pending->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    if (!type.startsWith(QLatin1String("image/")))
        throw ImageLoadError(ImageLoadError::NotAnImage);
    QByteArray bytes = pending->readAll();
    if (bytes.size() > maxBytes)
        throw ImageLoadError(ImageLoadError::TooLarge);
    co_return Hop{std::nullopt, std::move(bytes)};
}

} // namespace

const char* ImageLoadError::what() const noexcept {
    switch (reason_) {
    case NotHttps:
        return "the picture is not on an https address";
    case TooLarge:
        return "the picture is larger than allowed";
    case NotAnImage:
        return "the address holds no picture";
    case TimedOut:
        return "the picture took too long to download";
    case TooManyPixels:
        return "the picture has more pixels than allowed";
    case TooManyRedirects:
        return "the picture moved more often than allowed";
    case Failed:
        break;
    }
    return "the picture could not be downloaded";
}

BoundedImageLoader::BoundedImageLoader(QNetworkAccessManager* network, Clock& clock)
    : network_(network)
    , clock_(clock) {}

bool BoundedImageLoader::fetchable(const QUrl& url) const {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") ||
            (plainHttpAllowed_ && scheme == QLatin1String("http")));
}

QCoro::Task<QImage> BoundedImageLoader::load(QUrl url, QSize bounds,
                                             QPointer<Cancellation> cancellation) {
    if (!fetchable(url))
        throw ImageLoadError(ImageLoadError::NotHttps);
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();

    QByteArray bytes;
    {
        // One deadline for the whole download, its redirects included.
        Cancellation stopDeadline;
        const auto watch = std::make_shared<Watch>();
        auto deadline = abortAfter(clock_, deadline_, &stopDeadline, watch);
        Q_UNUSED(deadline);
        // However the download ends, the deadline's sleep ends with it.
        const CancelOnExit stopping{stopDeadline};

        // Each redirect is looked at before it is followed: a picture may move a few times,
        // but never to plain http unless that is allowed.
        for (int redirects = 0;; ++redirects) {
            if (!network_)
                throw ImageLoadError(ImageLoadError::Failed);
            if (watch->timedOut)
                throw ImageLoadError(ImageLoadError::TimedOut);
            Hop hop = co_await fetchOnce(network_, url, maxBytes_, cancellation, watch);
            if (!hop.location) {
                bytes = std::move(hop.body);
                break;
            }
            if (!hop.location->isValid())
                throw ImageLoadError(ImageLoadError::Failed);
            if (redirects == maxRedirects)
                throw ImageLoadError(ImageLoadError::TooManyRedirects);
            url = url.resolved(*hop.location);
            if (!fetchable(url))
                throw ImageLoadError(ImageLoadError::NotHttps);
        }
    }
    co_return co_await decodeOffThread(std::move(bytes), bounds, cancellation);
}

QCoro::Task<std::optional<QImage>>
BoundedImageLoader::loadOrNull(QUrl url, QSize bounds, QPointer<Cancellation> cancellation) {
    QImage image;
    try {
        image = co_await load(std::move(url), bounds, cancellation);
    } catch (const CancelledError&) {
        co_return std::nullopt;
    } catch (const std::exception&) {
    }
    if (!cancellation || cancellation->isCancelled())
        co_return std::nullopt;
    co_return image;
}

void BoundedImageLoader::setDecodeObserver(std::function<void(DecodeStep)> observer) {
    const QMutexLocker lock(&observerMutex);
    decodeObserver = std::move(observer);
}

QImage BoundedImageLoader::decode(const QByteArray& bytes, QSize bounds) {
    tellObserver(DecodeStep::Header);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (!decodable(format))
        throw ImageLoadError(ImageLoadError::NotAnImage);
    // The header's size, read before any pixel: a few bytes can claim a gigantic canvas.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        throw ImageLoadError(ImageLoadError::NotAnImage);
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (stored.width() > maxSide || stored.height() > maxSide || pixels > maxPixels)
        throw ImageLoadError(ImageLoadError::TooManyPixels);

    // A rotated picture is shown turned, so it must fit turned.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize shown = turned ? stored.transposed() : stored;
    bool scaled = false;
    if (bounds.isValid() && !bounds.isEmpty() &&
        (shown.width() > bounds.width() || shown.height() > bounds.height())) {
        QSize fitted = shown.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (turned)
            fitted.transpose();
        reader.setScaledSize(fitted);
        scaled = fitted != stored;
    }
    if ((!scaled || !scaledWhileRead(format, bytes)) && pixels > maxPixelsDecodedWhole)
        throw ImageLoadError(ImageLoadError::TooManyPixels);

    tellObserver(DecodeStep::Pixels);
    QImage image = reader.read();
    if (image.isNull())
        throw ImageLoadError(ImageLoadError::NotAnImage);
    return image;
}

} // namespace rondevo
