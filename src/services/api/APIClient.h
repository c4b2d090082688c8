#pragma once

#include "api/APIError.h"
#include "api/Cancellation.h"
#include "api/Endpoints.h"
#include "api/Inflate.h"
#include "api/OffThread.h"
#include "json/DecodeError.h"
#include "json/ParserMemory.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

class QNetworkAccessManager;

namespace rondevo {

// Turns a path, a method, an optional body and an optional bearer token into one HTTPS request
// against a fixed origin, and the reply into a decoded record or an error. It never retries,
// refreshes tokens or caches on its own; which token to send and what a 401 means is the
// store's business. Cheap to copy; holds no per-request state.
//
// On the wire: redirects are followed only within the origin, so neither the token nor a body
// ever reaches another server, and a write only by one that keeps its method (307, 308); every
// request but a GET carries an Idempotency-Key, the one of the user action it belongs to, which
// the network stack keeps when it re-sends a request whose connection dropped, so the server
// applies a write at most once; no header value carries a control character, whoever supplied
// it; a request fails after a time without progress, when its reply arrives slower than a
// floor, and at an overall deadline; a reply with too many or too large headers, or larger than
// the limit, is cut off as soon as that is known; and a compressed or large reply is inflated
// and decoded on a worker thread, never on the caller's.
class APIClient {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};
    // The full snapshot of a large city is a few MB; 64 MiB leaves room for catalogues far
    // beyond any real one while keeping a hostile or broken server from exhausting memory.
    static constexpr qint64 defaultReplyLimit = qint64(64) << 20;
    // A failure body is one short message; anything longer is not one.
    static constexpr qint64 failureBodyLimit = qint64(64) << 10;
    // The most of a body that waits in the network stack for this thread to read it.
    static constexpr qint64 readBatch = qint64(1) << 20;
    // Replies up to this size decode where they arrive: the thread hop would cost more.
    static constexpr qsizetype offThreadDecodeFrom = qsizetype(32) << 10;
    // However steadily it moves, a request ends at its deadline: a read (GET) and a write.
    static constexpr std::chrono::milliseconds defaultReadDeadline{180'000};
    static constexpr std::chrono::milliseconds defaultWriteDeadline{120'000};
    // Once the reply's headers are in, every window this long must bring at least this many
    // bytes of its body (about 200 B/s): a server that drips keeps the idle time-out at bay
    // for ever, not this.
    static constexpr std::chrono::milliseconds defaultRateWindow{20'000};
    static constexpr qint64 defaultRateFloor = qint64(4) << 10;
    // A reply's headers: no server of ours sends a tenth of either.
    static constexpr int maxReplyHeaders = 100;
    static constexpr qint64 maxReplyHeaderBytes = qint64(64) << 10;
    // Redirects followed in a row before the request fails; a write follows fewer, and only
    // those that keep its method.
    static constexpr int maxReadRedirects = 5;
    static constexpr int maxWriteRedirects = 2;

    APIClient(QUrl baseURL, QNetworkAccessManager* session);

    const QUrl& baseURL() const { return baseURL_; }
    // Time a request may go without any progress before it fails.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void setDeadlines(std::chrono::milliseconds read, std::chrono::milliseconds write) {
        readDeadline_ = read;
        writeDeadline_ = write;
    }
    void setRateFloor(qint64 bytes, std::chrono::milliseconds window) {
        rateFloor_ = bytes;
        rateWindow_ = window;
    }
    void setReplyLimit(qint64 bytes) { replyLimit_ = bytes; }
    // Fired when the client's owner goes away: every request in flight, and every one started
    // later, ends at once with CancelledError.
    void setShutdown(Cancellation* shutdown) { shutdown_ = shutdown; }

    // Decodes a 2xx body as the record T. Fails with APIError (status and message as the
    // server or this client put them), TransportError, or CancelledError. A write carries
    // `idempotencyKey`, the key of the user action it belongs to, else a fresh one.
    template <class T>
    QCoro::Task<T> request(QString path, QByteArray method,
                           std::optional<QByteArray> body = std::nullopt,
                           std::optional<QString> token = std::nullopt,
                           QString contentType = QStringLiteral("application/json"),
                           QPointer<Cancellation> cancellation = nullptr,
                           std::optional<QByteArray> idempotencyKey = std::nullopt) const {
        Received reply =
            co_await send(std::move(path), std::move(method), std::move(body), std::move(token),
                          std::move(contentType), cancellation, std::move(idempotencyKey));
        co_return co_await decodeReceived<T>(std::move(reply), std::move(cancellation));
    }

    // A read of a resource the caller holds a version of: with `etag` (the ETag of the copy it
    // holds) it is sent as If-None-Match, and a 304 leaves `value` empty. `etag` in the result
    // is the version the caller holds afterwards; empty when the server named none worth
    // sending back.
    template <class T>
    struct Fetched {
        std::optional<T> value;
        QByteArray etag;
    };
    static constexpr qsizetype maxETagBytes = 256;
    template <class T>
    QCoro::Task<Fetched<T>> fetch(QString path, QByteArray etag,
                                  std::optional<QString> token = std::nullopt,
                                  QPointer<Cancellation> cancellation = nullptr) const {
        Received reply =
            co_await send(std::move(path), "GET", std::nullopt, std::move(token),
                          QStringLiteral("application/json"), cancellation, std::nullopt, etag);
        if (reply.notModified)
            co_return Fetched<T>{std::nullopt, std::move(etag)};
        // Sent back as a header later: a value that could not be is not kept.
        QByteArray version = reply.etag.size() <= maxETagBytes && isSafeHeaderValue(reply.etag)
                                 ? std::move(reply.etag)
                                 : QByteArray();
        T value = co_await decodeReceived<T>(std::move(reply), std::move(cancellation));
        co_return Fetched<T>{std::move(value), std::move(version)};
    }

    // A key/value map as compact JSON. Throws std::invalid_argument for a number JSON cannot
    // hold (NaN, infinities) anywhere inside.
    static QByteArray json(const QJsonObject& map);
    // A record in its own JSON form.
    template <class Record>
    static QByteArray body(const Record& record) {
        return QByteArray::fromStdString(record.toJson());
    }
    // Percent-encodes text for use as one path segment: every UTF-8 byte outside A–Z a–z 0–9
    // "-._~" becomes %XX, and so do the dots of "." and "..". URL parsers read an escaped dot
    // as a dot, so a path holding either segment is refused unsent rather than resolved to
    // the route above. Text that is not valid UTF-16 gives the empty text.
    static QString segment(const QString& text);
    // The path of a route of the endpoint table with its ids, each escaped by segment(): the
    // one way a path is made. Throws std::invalid_argument for the wrong number of ids.
    static QString path(api::Route route, std::initializer_list<QString> ids = {});
    // Whether a bearer token can go into a header as it is: printable ASCII, nothing else. A
    // session whose token is not is no session.
    static bool isUsableToken(std::string_view token);
    // Whether a header value carries no control character (C0, DEL), the line breaks that
    // would end the header early among them.
    static bool isSafeHeaderValue(QByteArrayView value);
    // The one-part form body of an avatar upload.
    static QByteArray multipartJPEG(const QByteArray& jpeg, const QString& boundary);

    static QString unexpectedResponse();
    static QString requestFailed(int status);
    static QString replyTooLarge();
    static QString timedOut();
    static QString signInAgain();

private:
    // A 2xx body as it arrived; `gzip` when it still has to be inflated.
    struct Received {
        QByteArray bytes;
        bool gzip = false;
        QByteArray etag;
        bool notModified = false; // a 304 to a conditional read: no body
    };
    // One round trip, redirects the network stack followed included.
    struct Exchange {
        int status = 0;
        QByteArray bytes;
        QByteArray location;
        bool gzip = false;
        QByteArray etag;
    };

    // Decodes a 2xx body: where it arrived when small and plain, else on a worker thread.
    template <class T>
    QCoro::Task<T> decodeReceived(Received reply, QPointer<Cancellation> cancellation) const {
        if (!reply.gzip && reply.bytes.size() < offThreadDecodeFrom)
            co_return decode<T>(reply.bytes);

        // The worker owns the bytes and the result; the caller takes the record by moving it.
        // (The work is a named local: g++ 12 mishandles a lambda made inside co_await.)
        auto decoded = std::make_shared<std::optional<T>>();
        auto failure = std::make_shared<QString>(unexpectedResponse());
        std::function<void()> work = [decoded, failure, received = std::move(reply),
                                      limit = replyLimit_]() mutable {
            if (received.gzip) {
                QByteArray plain;
                const Inflated inflated = inflateGzip(received.bytes, limit, plain);
                received.bytes = QByteArray();
                if (inflated == Inflated::TooLarge)
                    *failure = replyTooLarge();
                if (inflated != Inflated::Complete)
                    return;
                received.bytes = std::move(plain);
            }
            try {
                decoded->emplace(decode<T>(received.bytes));
            } catch (const APIError&) {
            }
            received.bytes = QByteArray();
            json::releaseParserMemory();
        };
        co_await runOffThread(std::move(work), std::move(cancellation), shutdown_);
        if (!*decoded)
            throw APIError(0, *failure);
        co_return std::move(**decoded);
    }

    template <class T>
    static T decode(const QByteArray& bytes) {
        try {
            return T::fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        } catch (const DecodeError&) {
            throw APIError(0, unexpectedResponse());
        }
    }

    QCoro::Task<Received> send(QString path, QByteArray method, std::optional<QByteArray> body,
                               std::optional<QString> token, QString contentType,
                               QPointer<Cancellation> cancellation,
                               std::optional<QByteArray> idempotencyKey,
                               QByteArray ifNoneMatch = {}) const;
    QCoro::Task<Exchange> exchange(QNetworkRequest request, QByteArray method,
                                   std::optional<QByteArray> body,
                                   QPointer<Cancellation> cancellation, QDeadlineTimer ends) const;
    QUrl resolve(const QString& path) const;
    bool sameOrigin(const QUrl& url) const;

    QUrl baseURL_;
    QPointer<QNetworkAccessManager> session_;
    std::chrono::milliseconds timeout_ = defaultTimeout;
    std::chrono::milliseconds readDeadline_ = defaultReadDeadline;
    std::chrono::milliseconds writeDeadline_ = defaultWriteDeadline;
    qint64 rateFloor_ = defaultRateFloor;
    std::chrono::milliseconds rateWindow_ = defaultRateWindow;
    qint64 replyLimit_ = defaultReplyLimit;
    QPointer<Cancellation> shutdown_;
};

} // namespace rondevo
