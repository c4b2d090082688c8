#pragma once

#include "api/APIError.h"
#include "api/Cancellation.h"
#include "api/OffThread.h"
#include "json/DecodeError.h"
#include "json/ParserMemory.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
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
// ever reaches another server; every request but a GET carries an Idempotency-Key, which
// the network stack keeps when it re-sends a request whose connection dropped, so the server
// applies a write at most once; the time-out counts time without progress, not the whole
// exchange; a reply larger than the limit is cut off as soon as that is known; and a large
// reply is decoded on a worker thread, never on the caller's.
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

    APIClient(QUrl baseURL, QNetworkAccessManager* session);

    const QUrl& baseURL() const { return baseURL_; }
    // Time a request may go without any progress before it fails.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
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
        QByteArray reply = co_await send(std::move(path), std::move(method), std::move(body),
                                         std::move(token), std::move(contentType), cancellation,
                                         std::move(idempotencyKey));
        if (reply.size() < offThreadDecodeFrom)
            co_return decode<T>(reply);

        // The worker owns the bytes and the result; the caller takes the record by moving it.
        // (The work is a named local: g++ 12 mishandles a lambda made inside co_await.)
        auto decoded = std::make_shared<std::optional<T>>();
        std::function<void()> work = [decoded, bytes = std::move(reply)]() mutable {
            try {
                decoded->emplace(decode<T>(bytes));
            } catch (const APIError&) {
            }
            bytes = QByteArray();
            json::releaseParserMemory();
        };
        co_await runOffThread(std::move(work), std::move(cancellation), shutdown_);
        if (!*decoded)
            throw APIError(0, unexpectedResponse());
        co_return std::move(**decoded);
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
    // "-._~" becomes %XX. Text that is not valid UTF-16 gives the empty text.
    static QString segment(const QString& text);
    // The one-part form body of an avatar upload.
    static QByteArray multipartJPEG(const QByteArray& jpeg, const QString& boundary);

    static QString unexpectedResponse();
    static QString replyTooLarge();

private:
    template <class T>
    static T decode(const QByteArray& bytes) {
        try {
            return T::fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        } catch (const DecodeError&) {
            throw APIError(0, unexpectedResponse());
        }
    }

    QCoro::Task<QByteArray> send(QString path, QByteArray method, std::optional<QByteArray> body,
                                 std::optional<QString> token, QString contentType,
                                 QPointer<Cancellation> cancellation,
                                 std::optional<QByteArray> idempotencyKey) const;
    QUrl resolve(const QString& path) const;

    QUrl baseURL_;
    QPointer<QNetworkAccessManager> session_;
    std::chrono::milliseconds timeout_ = defaultTimeout;
    qint64 replyLimit_ = defaultReplyLimit;
    QPointer<Cancellation> shutdown_;
};

} // namespace rondevo
