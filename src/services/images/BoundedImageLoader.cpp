/*
 * Downloads one picture under limits and decodes it no larger than asked. load checks the address,
 * starts the request and lets signal handlers and a parallel deadline coroutine abort it; each
 * records its cause before aborting, and load turns that cause into an exception once the reply
 * has finished. The body then has to pass the type and size checks before decode sees it.
 * loadOrNull wraps load and turns failures into values.
 */
#include "images/BoundedImageLoader.h"

#include "api/APIError.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoronetworkreply.h>

#include <memory>

namespace rondevo {

namespace {

// The wait in load can resume from inside the reply's own finished signal, so the reply is left to
// the event loop instead of being destroyed while it is still emitting.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Sleeps through the deadline and then aborts the download, unless the download ended first
// (which cancels `stop`).
QCoro::Task<> abortAfter(Clock& clock, std::chrono::nanoseconds deadline,
                         QPointer<Cancellation> stop, QPointer<QNetworkReply> reply,
                         std::shared_ptr<bool> timedOut) {
    try {
        co_await clock.sleep(deadline, stop);
    } catch (const CancelledError&) {
        co_return;
    }
    // The flag is set before abort() because abort() emits finished, which can resume load at
    // once, and load reads the flag right after. A reply that is gone or already finished is not
    // marked as timed out.
    if (reply && reply->isRunning()) {
        *timedOut = true;
        reply->abort();
    }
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
    if (!network_)
        throw ImageLoadError(ImageLoadError::Failed);

    QNetworkRequest request(url);
    // Each redirect is looked at below before it is followed: a picture may move, but never to
    // plain http unless that is allowed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setRawHeader("Accept", "image/*");
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_->get(request));
    QNetworkReply* const pending = reply.get();

    std::optional<ImageLoadError::Reason> refused;
    bool cancelled = false;
    // The first reason wins: signals that arrive during or after the abort cannot replace it.
    const auto refuse = [&refused, pending](ImageLoadError::Reason reason) {
        if (!refused)
            refused = reason;
        pending->abort();
    };
    // Under the user-verified policy the reply waits for redirectAllowed() before it follows a
    // redirect, so a refused target is never requested.
    QObject::connect(pending, &QNetworkReply::redirected, pending, [&, pending](const QUrl& to) {
        if (fetchable(to))
            emit pending->redirectAllowed();
        else
            refuse(ImageLoadError::NotHttps);
    });
    // A declared length over the cap ends the download before its body; a body that grows
    // past the cap without one ends as soon as it does.
    QObject::connect(pending, &QNetworkReply::metaDataChanged, pending, [&, pending] {
        // A reply that declares no length gives an invalid value here and is left to the progress
        // check below.
        const QVariant length = pending->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes_)
            refuse(ImageLoadError::TooLarge);
    });
    QObject::connect(pending, &QNetworkReply::downloadProgress, pending,
                     [&](qint64 received, qint64) {
                         if (received > maxBytes_)
                             refuse(ImageLoadError::TooLarge);
                     });
    QMetaObject::Connection cancelling;
    if (cancellation)
        cancelling = QObject::connect(cancellation, &Cancellation::cancelled, pending,
                                      [&cancelled, pending] {
                                          cancelled = true;
                                          pending->abort();
                                      });

    Cancellation stopDeadline;
    // Shared with the deadline coroutine, so the flag lives as long as either side still holds it.
    const auto timedOut = std::make_shared<bool>(false);
    auto deadline = abortAfter(clock_, deadline_, &stopDeadline, pending, timedOut);
    Q_UNUSED(deadline);

    co_await qCoro(pending).waitForFinished();
    // The reply is deleted later; nothing it emits until then may reach this finished call.
    QObject::disconnect(pending, nullptr, nullptr, nullptr);
    // This connection starts at the cancellation, not at the reply, so the disconnect above does
    // not cover it. Left in place, a later cancel would write to a local of a finished call.
    QObject::disconnect(cancelling);
    stopDeadline.cancel();

    // Cancel, refusal and time-out all end in abort(), which also leaves a network error on the
    // reply. They are tested before error(), or each would be reported as Failed.
    if (cancelled)
        throw CancelledError();
    if (refused)
        throw ImageLoadError(*refused);
    if (*timedOut)
        throw ImageLoadError(ImageLoadError::TimedOut);
    if (pending->error() != QNetworkReply::NoError)
        throw ImageLoadError(ImageLoadError::Failed);
    // "Image/PNG" becomes "image/png" and passes; a missing header becomes an empty string and is
    // refused.
    const QString type =
        pending->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    if (!type.startsWith(QLatin1String("image/")))
        throw ImageLoadError(ImageLoadError::NotAnImage);
    const QByteArray bytes = pending->readAll();
    if (bytes.size() > maxBytes_)
        throw ImageLoadError(ImageLoadError::TooLarge);
    QImage image = decode(bytes, bounds);
    if (image.isNull())
        throw ImageLoadError(ImageLoadError::NotAnImage);
    co_return image;
}

// A null `cancellation` counts as a destroyed one, so passing none yields nothing even when the
// download succeeds.
QCoro::Task<std::optional<QImage>> BoundedImageLoader::loadOrNull(
    QUrl url, QSize bounds, QPointer<Cancellation> cancellation) {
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

QImage BoundedImageLoader::decode(const QByteArray& bytes, QSize bounds) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is read before the pixels are decoded, so the scaling can be set first. Bytes whose
    // size the reader cannot tell end as a null image.
    QSize size = reader.size();
    if (!size.isValid())
        return {};
    // A rotated picture is shown turned, so it must fit turned.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    if (bounds.isValid() && !bounds.isEmpty() &&
        (size.width() > bounds.width() || size.height() > bounds.height())) {
        // With bounds of 400x400, 4000x3000 becomes 400x300. A very thin picture can round down to
        // nothing: 10000x10 in 100x100 gives 100x0, which is raised to 100x1.
        QSize fitted = size.scaled(bounds, Qt::KeepAspectRatio);
        fitted = fitted.expandedTo(QSize(1, 1));
        // The reader scales first and turns afterwards, so the size goes back to the stored
        // orientation: a stored 4000x3000 shown as 3000x4000 fits as 300x400 and is requested as
        // 400x300.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            fitted.transpose();
        reader.setScaledSize(fitted);
    }
    return reader.read();
}

} // namespace rondevo
