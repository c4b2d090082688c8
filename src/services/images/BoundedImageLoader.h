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
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace rondevo {

// Why a picture could not be shown. Screens show one placeholder for all of them; the reason
// is for tests and for whoever reads a bug report.
class ImageLoadError : public std::exception {
public:
    enum Reason {
        NotHttps,
        TooLarge,
        NotAnImage,
        Failed,
        TimedOut,
        TooManyPixels,
        TooManyRedirects
    };

    explicit ImageLoadError(Reason reason)
        : reason_(reason) {}
    Reason reason() const { return reason_; }
    const char* what() const noexcept override;

private:
    Reason reason_;
};

// Downloads pictures that any squad member may link, so every limit is the downloader's: https
// only (each redirect too), at most `maxRedirects` redirects, a size cap past which the
// download is aborted, a deadline on the whole download read from the injected clock, and a
// reply that must say it is an image.
//
// The bytes are decoded on a worker thread, never on the thread that draws the window. The
// picture's dimensions are read from its header first, and a picture beyond the bounds below
// is refused before any pixel is decoded; the rest are decoded at the size they are shown at
// (with the EXIF orientation), never at the size the file claims. Only PNG, JPEG, GIF, BMP and
// WebP are decoded.
class BoundedImageLoader {
public:
    static constexpr qint64 defaultMaxBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::seconds defaultDeadline{20};
    static constexpr int maxRedirects = 5;
    // No picture has a side longer than this or more pixels than this in all.
    static constexpr int maxSide = 16384;
    static constexpr qint64 maxPixels = 100'000'000;
    // A picture that has to be decoded whole before it can be scaled (a palette, greyscale,
    // 16-bit or interlaced PNG, a progressive JPEG, GIF, BMP, WebP, or any picture asked for
    // at its own size) holds all its pixels in memory once, so it has fewer: 24 megapixels is
    // 96 MB at four bytes a pixel. Truecolour PNGs that are not interlaced and sequential
    // JPEGs are scaled while they are read and may have up to `maxPixels`.
    static constexpr qint64 maxPixelsDecodedWhole = 24'000'000;

    BoundedImageLoader(QNetworkAccessManager* network, Clock& clock);

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }
    // Also fetches plain http addresses (and follows redirects to them), for links that may
    // be either; the other limits hold all the same.
    void setPlainHttpAllowed(bool allowed) { plainHttpAllowed_ = allowed; }
    void setDeadline(std::chrono::nanoseconds deadline) { deadline_ = deadline; }

    // The picture fitted inside `bounds` (keeping its proportions; never scaled up). An empty
    // `bounds` keeps the picture's own size. Fails with ImageLoadError or CancelledError; once
    // `cancellation` is cancelled the caller resumes at once, and a decoding still running on
    // the worker ends there unseen.
    QCoro::Task<QImage> load(QUrl url, QSize bounds, QPointer<Cancellation> cancellation = nullptr);
    // The same for an item that shows a placeholder whatever went wrong: a null image for any
    // failure, and nothing at all once `cancellation` is cancelled or destroyed (the item that
    // owns it is gone, or loads another picture).
    QCoro::Task<std::optional<QImage>> loadOrNull(QUrl url, QSize bounds,
                                                  QPointer<Cancellation> cancellation);

    // Decodes bytes already in memory under the same bounds, on the calling thread. Fails with
    // ImageLoadError (NotAnImage or TooManyPixels).
    static QImage decode(const QByteArray& bytes, QSize bounds);

    // For tests: told, on the thread that decodes, when a decoding reads a picture's header,
    // when it goes on to its pixels, and (on the loader's worker) when it is over, whether or
    // not anyone still waits for it. An empty function stops the telling.
    enum class DecodeStep { Header, Pixels, Finished };
    static void setDecodeObserver(std::function<void(DecodeStep)> observer);

private:
    bool fetchable(const QUrl& url) const;

    QPointer<QNetworkAccessManager> network_;
    Clock& clock_;
    qint64 maxBytes_ = defaultMaxBytes;
    bool plainHttpAllowed_ = false;
    std::chrono::nanoseconds deadline_ = defaultDeadline;
};

} // namespace rondevo
