#pragma once

#include "api/APIError.h"
#include "api/Cancellation.h"
#include "json/DecodeError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string_view>

class QNetworkAccessManager;

namespace rondevo {

// Turns a path, a method, an optional body and an optional bearer token into one HTTPS request
// against a fixed origin, and the reply into a decoded record or an error. It never retries,
// refreshes tokens or caches on its own; which token to send and what a 401 means is the
// store's business. Cheap to copy; holds no per-request state.
class APIClient {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};

    APIClient(QUrl baseURL, QNetworkAccessManager* session);

    const QUrl& baseURL() const { return baseURL_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Decodes a 2xx body as the record T. Fails with APIError (status and message as the
    // server or this client put them), TransportError, or CancelledError.
    template <class T>
    QCoro::Task<T> request(QString path, QByteArray method,
                           std::optional<QByteArray> body = std::nullopt,
                           std::optional<QString> token = std::nullopt,
                           QString contentType = QStringLiteral("application/json"),
                           QPointer<Cancellation> cancellation = nullptr) const {
        const QByteArray reply =
            co_await send(std::move(path), std::move(method), std::move(body), std::move(token),
                          std::move(contentType), std::move(cancellation));
        try {
            co_return T::fromJson(std::string_view(reply.constData(), std::size_t(reply.size())));
        } catch (const DecodeError&) {
            throw APIError(0, unexpectedResponse());
        }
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

private:
    QCoro::Task<QByteArray> send(QString path, QByteArray method, std::optional<QByteArray> body,
                                 std::optional<QString> token, QString contentType,
                                 QPointer<Cancellation> cancellation) const;
    QUrl resolve(const QString& path) const;

    QUrl baseURL_;
    QPointer<QNetworkAccessManager> session_;
    std::chrono::milliseconds timeout_ = defaultTimeout;
};

} // namespace rondevo
