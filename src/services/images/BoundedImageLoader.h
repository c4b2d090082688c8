#pragma once

#include "api/Cancellation.h"
#include "time/Clock.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>

class QNetworkAccessManager;

namespace rondevo {

// Why a picture could not be shown. Screens show one placeholder for all of them; the reason
// is for tests and for whoever reads a bug report.
class ImageLoadError : public std::exception {
public:
    enum Reason { NotHttps, TooLarge, NotAnImage, Failed, TimedOut };

    explicit ImageLoadError(Reason reason) : reason_(reason) {}
    Reason reason() const { return reason_; }
    const char* what() const noexcept override;

private:
    Reason reason_;
};

// Downloads pictures that any squad member may link, so every limit is the downloader's: https
// only (each redirect too), a size cap past which the download is aborted, a deadline on the
// whole download read from the injected clock, a reply that must say it is an image, and
// decoding at the size the picture is shown at (with the EXIF orientation), never at the size
// the file claims.
class BoundedImageLoader {
public:
    static constexpr qint64 defaultMaxBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::seconds defaultDeadline{20};
    static constexpr int maxRedirects = 5;

    BoundedImageLoader(QNetworkAccessManager* network, Clock& clock);

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }
    // Also fetches plain http addresses (and follows redirects to them), for links that may
    // be either; the other limits hold all the same.
    void setPlainHttpAllowed(bool allowed) { plainHttpAllowed_ = allowed; }
    void setDeadline(std::chrono::nanoseconds deadline) { deadline_ = deadline; }

    // The picture fitted inside `bounds` (keeping its proportions; never scaled up). An empty
    // `bounds` keeps the picture's own size. Fails with ImageLoadError or CancelledError.
    QCoro::Task<QImage> load(QUrl url, QSize bounds, QPointer<Cancellation> cancellation = nullptr);
    // The same for an item that shows a placeholder whatever went wrong: a null image for any
    // failure, and nothing at all once `cancellation` is cancelled or destroyed (the item that
    // owns it is gone, or loads another picture).
    QCoro::Task<std::optional<QImage>> loadOrNull(QUrl url, QSize bounds,
                                                  QPointer<Cancellation> cancellation);

    // Decodes bytes already in memory the same way; a null image when they are no picture.
    static QImage decode(const QByteArray& bytes, QSize bounds);

private:
    bool fetchable(const QUrl& url) const;

    QPointer<QNetworkAccessManager> network_;
    Clock& clock_;
    qint64 maxBytes_ = defaultMaxBytes;
    bool plainHttpAllowed_ = false;
    std::chrono::nanoseconds deadline_ = defaultDeadline;
};

} // namespace rondevo
