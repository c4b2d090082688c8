#include "api/APIClient.h"

#include "api/Cancellation.h"
#include "api/Completion.h"
#include "api/TranslatedAPIError.h"
#include "records/Replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace rondevo {

namespace {

// An object that signals the coroutine awaiting it must not be deleted inside that emission:
// the coroutine may run to its end there.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};

// The same for an object someone else may delete first (the network session owns its replies).
struct DeletedLater {
    QPointer<QObject> object;
    ~DeletedLater() {
        if (object)
            object->deleteLater();
    }
};

bool isCancelled(const QPointer<Cancellation>& cancellation) {
    return cancellation && cancellation->isCancelled();
}

QString sessionGone() {
    return QStringLiteral("The network session is gone.");
}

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

QString APIClient::replyTooLarge() {
    return QStringLiteral("The server's reply is too large.");
}

QCoro::Task<QByteArray> APIClient::send(QString path, QByteArray method,
                                        std::optional<QByteArray> body,
                                        std::optional<QString> token, QString contentType,
                                        QPointer<Cancellation> cancellation,
                                        std::optional<QByteArray> idempotencyKey) const {
    const QUrl url = resolve(path);
    if (isCancelled(cancellation) || isCancelled(shutdown_))
        throw CancelledError();
    if (!session_)
        throw TransportError(QNetworkReply::OperationCanceledError, sessionGone());

    QNetworkRequest request(url);
    // The default policy follows a redirect to any origin, token and body included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    // The server words its messages in the interface language, which is the default locale.
    request.setRawHeader("Accept-Language", QLocale().bcp47Name().toLatin1());
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (method != "GET") {
        // One key per user action: the network stack re-sends a request whose connection
        // closed before the reply with the same headers, and the store names the key again
        // when the user retries, so the server can tell a repeat apart.
        if (!idempotencyKey)
            idempotencyKey = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        request.setRawHeader("Idempotency-Key", *idempotencyKey);
    }
    if (body)
        request.setRawHeader("Content-Type", contentType.toUtf8());
    else if (method != "GET")
        request.setRawHeader("Content-Length", "0");

    const QPointer<QNetworkReply> reply = body ? session_->sendCustomRequest(request, method, *body)
                                               : session_->sendCustomRequest(request, method);
    // The network thread hands the body over in batches as large as this thread lets them grow
    // (several MiB of a large catalogue otherwise): bounded, each readyRead copies at most this.
    reply->setReadBufferSize(readBatch);
    // Whatever ends the wait resumes this coroutine at once, from inside some signal; the
    // objects that signal are deleted later, never inside their own emission, and the reply
    // is only aborted once the coroutine runs again. `scope` is the context of every handler
    // that uses this frame, so none of them outlives it.
    const DeletedLater owned{reply.get()};
    const std::unique_ptr<Completion, DeleteLater> done(new Completion);
    const std::unique_ptr<QTimer, DeleteLater> idle(new QTimer);
    const QObject scope;

    enum class Ending { Normal, Cancelled, TimedOut, TooLarge, FailureTooLong };
    Ending ending = Ending::Normal;
    const auto endWith = [&ending, finish = done.get()](Ending why) {
        if (ending == Ending::Normal)
            ending = why;
        finish->finish(); // resumes the coroutine: nothing may follow
    };
    QObject::connect(reply, &QNetworkReply::finished, done.get(), &Completion::finish);
    QObject::connect(reply, &QObject::destroyed, done.get(), &Completion::finish);

    // The time-out counts time without progress: a large reply arriving steadily over a slow
    // link completes, a silent server does not hold the caller for ever.
    idle->setSingleShot(true);
    idle->setInterval(timeout_);
    QObject::connect(idle.get(), &QTimer::timeout, &scope, [&endWith] { endWith(Ending::TimedOut); });
    const auto progressed = [timer = idle.get()] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &scope, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &scope, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, progressed);
    idle->start();

    const auto statusOf = [reply] {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    const auto isSuccess = [](int status) { return status >= 200 && status <= 299; };
    const auto limitFor = [&](int status) {
        return isSuccess(status) ? replyLimit_ : failureBodyLimit;
    };
    // Refused as soon as the size is known, then again as the bytes arrive (a length can be
    // absent or untrue).
    QByteArray data;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, [&, reply] {
        const int status = statusOf();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        if (length.toLongLong() > limitFor(status))
            endWith(isSuccess(status) ? Ending::TooLarge : Ending::FailureTooLong);
        else if (isSuccess(status))
            data.reserve(length.toLongLong()); // no reallocation of a large body as it grows
    });
    QObject::connect(reply, &QIODevice::readyRead, &scope, [&, reply] {
        data += reply->readAll();
        const int status = statusOf();
        if (data.size() > limitFor(status))
            endWith(isSuccess(status) ? Ending::TooLarge : Ending::FailureTooLong);
    });
    for (const auto& source : {cancellation, shutdown_})
        if (source)
            QObject::connect(source, &Cancellation::cancelled, &scope,
                             [&endWith] { endWith(Ending::Cancelled); });

    if (!done->isFinished() && reply && !reply->isFinished())
        co_await done->wait();
    idle->stop();
    if (ending != Ending::Normal && reply)
        reply->abort();

    if (!reply)
        throw TransportError(QNetworkReply::OperationCanceledError, sessionGone());
    switch (ending) {
    case Ending::Cancelled:
        throw CancelledError();
    case Ending::TimedOut:
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    case Ending::TooLarge:
        throw APIError(0, replyTooLarge());
    case Ending::FailureTooLong: {
        const int status = statusOf();
        data = QByteArray();
        throw APIError(status, QStringLiteral("Request failed (%1)").arg(status));
    }
    case Ending::Normal:
        break;
    }
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        throw TransportError(reply->error(), QStringLiteral("The server redirected the request "
                                                            "to another address. It was not "
                                                            "followed."));
    if (isTransportFailure(reply->error()))
        throw TransportError(reply->error(), reply->errorString());

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        throw APIError(0, QStringLiteral("Invalid server response"));
    const int status = statusAttribute.toInt();
    data += reply->readAll();
    if (data.size() > limitFor(status)) {
        if (isSuccess(status))
            throw APIError(0, replyTooLarge());
        throw APIError(status, QStringLiteral("Request failed (%1)").arg(status));
    }
    if (status >= 200 && status <= 299)
        co_return data;

    std::optional<Failure> failure;
    try {
        failure = Failure::fromJson(std::string_view(data.constData(), std::size_t(data.size())));
    } catch (const DecodeError&) {
    }
    if (failure) {
        // A translated message names its English text as "errorKey"; the record leaves it out.
        const QJsonValue key = QJsonDocument::fromJson(data).object().value("errorKey");
        if (key.isString())
            throw TranslatedAPIError(status, QString::fromStdString(failure->error), key.toString());
        throw APIError(status, QString::fromStdString(failure->error));
    }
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
