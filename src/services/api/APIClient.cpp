#include "api/APIClient.h"

#include "api/Cancellation.h"
#include "records/Replies.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace rondevo {

namespace {

struct ScopedConnection {
    QMetaObject::Connection connection;
    ~ScopedConnection() { QObject::disconnect(connection); }
};

struct DeleteLater {
    // Deleting a reply that is still awaited would never resume the coroutine.
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
    }
};

bool representable(const QJsonValue& value) {
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue& item) { return representable(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(),
                           [](const QJsonValue& item) { return representable(item); });
    }
    return true;
}

// Errors of the connection itself, as opposed to an HTTP status the server sent.
bool isTransportFailure(QNetworkReply::NetworkError code) {
    return code != QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied;
}

} // namespace

APIClient::APIClient(QUrl baseURL, QNetworkAccessManager* session)
    : baseURL_(std::move(baseURL))
    , session_(session) {}

QString APIClient::unexpectedResponse() {
    return QStringLiteral("The server returned an unexpected response.");
}

// Resolved as a relative reference (RFC 3986), so an absolute path replaces the base's own
// path. A path that leads to another host, port or scheme is refused before anything is sent:
// the token must never reach another origin.
QUrl APIClient::resolve(const QString& path) const {
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid())
        throw APIError(0, QStringLiteral("Invalid API URL"));
    const QUrl resolved = baseURL_.resolved(reference);
    if (resolved.host() != baseURL_.host() || resolved.port() != baseURL_.port() ||
        resolved.scheme() != baseURL_.scheme())
        throw APIError(0, QStringLiteral("Invalid API URL"));
    return resolved;
}

QCoro::Task<QByteArray> APIClient::send(QString path, QByteArray method,
                                        std::optional<QByteArray> body,
                                        std::optional<QString> token, QString contentType,
                                        QPointer<Cancellation> cancellation) const {
    const QUrl url = resolve(path);
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();
    if (!session_)
        throw TransportError(QNetworkReply::OperationCanceledError,
                             QStringLiteral("The network session is gone."));

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (body)
        request.setRawHeader("Content-Type", contentType.toUtf8());

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        body ? session_->sendCustomRequest(request, method, *body)
             : session_->sendCustomRequest(request, method));

    bool timedOut = false;
    bool cancelled = false;
    QNetworkReply* const pending = reply.get();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, pending, [&timedOut, pending] {
        timedOut = true;
        pending->abort();
    });
    timer.start(timeout_);
    // The reply outlives this call (it is deleted later), so the connection to the owner's
    // cancellation must end with the call, not with the reply.
    const ScopedConnection cancelling{
        cancellation ? QObject::connect(cancellation, &Cancellation::cancelled, pending,
                                        [&cancelled, pending] {
                                            cancelled = true;
                                            pending->abort();
                                        })
                     : QMetaObject::Connection()};

    co_await qCoro(reply.get()).waitForFinished();
    timer.stop();

    if (cancelled)
        throw CancelledError();
    if (timedOut)
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    if (isTransportFailure(reply->error()))
        throw TransportError(reply->error(), reply->errorString());

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        throw APIError(0, QStringLiteral("Invalid server response"));
    const int status = statusAttribute.toInt();
    const QByteArray data = reply->readAll();
    if (status >= 200 && status <= 299)
        co_return data;

    std::optional<Failure> failure;
    try {
        failure = Failure::fromJson(std::string_view(data.constData(), std::size_t(data.size())));
    } catch (const DecodeError&) {
    }
    if (failure)
        throw APIError(status, QString::fromStdString(failure->error));
    throw APIError(status, QStringLiteral("Request failed (%1)").arg(status));
}

QByteArray APIClient::json(const QJsonObject& map) {
    if (!representable(map))
        throw std::invalid_argument("JSON cannot hold a number that is not finite");
    return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

QString APIClient::segment(const QString& text) {
    if (!text.isValidUtf16())
        return QString();
    static constexpr char unreserved[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c != '\0' && std::char_traits<char>::find(unreserved, sizeof unreserved - 1, c)) {
            out.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(hex[byte >> 4]).append(hex[byte & 0xF]);
        }
    }
    return QString::fromLatin1(out);
}

QByteArray APIClient::multipartJPEG(const QByteArray& jpeg, const QString& boundary) {
    const QByteArray mark = boundary.toUtf8();
    QByteArray out;
    out.reserve(jpeg.size() + 2 * mark.size() + 160);
    out.append("--").append(mark).append("\r\n");
    out.append("Content-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n");
    out.append("Content-Type: image/jpeg\r\n\r\n");
    out.append(jpeg);
    out.append("\r\n--").append(mark).append("--\r\n");
    return out;
}

} // namespace rondevo
