#include "api/APIClient.h"

#include "api/Cancellation.h"
#include "api/Completion.h"
#include "api/TranslatedAPIError.h"
#include "logging/Logging.h"
#include "records/Replies.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
#include <string>
#include <vector>

namespace rondevo {

namespace {

// The texts this client words itself, for the translation tables: the alert looks every error
// up in the "Messages" context. (The failure with a status number is worded where it is made.)
[[maybe_unused]] constexpr const char* clientMessages[] = {
    QT_TRANSLATE_NOOP("Messages", "The server returned an unexpected response."),
    QT_TRANSLATE_NOOP("Messages", "The server's reply is too large."),
    QT_TRANSLATE_NOOP("Messages", "The request timed out."),
    QT_TRANSLATE_NOOP("Messages", "Please sign in again."),
    QT_TRANSLATE_NOOP("Messages", "Invalid API URL"),
    QT_TRANSLATE_NOOP("Messages", "Invalid request header"),
    QT_TRANSLATE_NOOP("Messages", "Invalid server response"),
    QT_TRANSLATE_NOOP("Messages", "The network session is gone."),
    QT_TRANSLATE_NOOP("Messages",
                      "The server redirected the request to another address. It was not followed."),
    QT_TRANSLATE_NOOP("Messages", "The server redirected the request too many times."),
};

bool isCancelled(const QPointer<Cancellation>& cancellation) {
    return cancellation && cancellation->isCancelled();
}

QString sessionGone() {
    return QStringLiteral("The network session is gone.");
}

QString redirectRefused() {
    return QStringLiteral("The server redirected the request to another address. It was not "
                          "followed.");
}

QString tooManyRedirects() {
    return QStringLiteral("The server redirected the request too many times.");
}

// A path segment that URL resolution would remove, escaped or not: RFC 3986 treats "%2E" as
// the dot itself, and so does every URL parser on the way, ours included.
bool isDotSegment(QStringView segment) {
    const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
    return decoded == QLatin1String(".") || decoded == QLatin1String("..");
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
//
// A dot segment is refused too, escaped or not: resolution would remove it, and a request
// meant for one resource would reach another (an id ".." naming the route above it).
QUrl APIClient::resolve(const QString& path) const {
    qsizetype pathEnd = 0;
    while (pathEnd < path.size() && path[pathEnd] != QLatin1Char('?') &&
           path[pathEnd] != QLatin1Char('#'))
        ++pathEnd;
    for (const QStringView segment : QStringView(path).first(pathEnd).split(QLatin1Char('/')))
        if (isDotSegment(segment))
            throw APIError(0, QStringLiteral("Invalid API URL"));
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid())
        throw APIError(0, QStringLiteral("Invalid API URL"));
    const QUrl resolved = baseURL_.resolved(reference);
    if (!sameOrigin(resolved))
        throw APIError(0, QStringLiteral("Invalid API URL"));
    return resolved;
}

// Worded where it is made: the status number in it keeps it from being a key of the table.
QString APIClient::requestFailed(int status) {
    return QCoreApplication::translate("Messages", "Request failed (%1)").arg(status);
}

QString APIClient::replyTooLarge() {
    return QStringLiteral("The server's reply is too large.");
}

QString APIClient::timedOut() {
    return QStringLiteral("The request timed out.");
}

QString APIClient::signInAgain() {
    return QStringLiteral("Please sign in again.");
}

bool APIClient::isSafeHeaderValue(QByteArrayView value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool APIClient::isUsableToken(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
}

bool APIClient::sameOrigin(const QUrl& url) const {
    return url.host() == baseURL_.host() && url.port() == baseURL_.port() &&
           url.scheme() == baseURL_.scheme();
}

QCoro::Task<APIClient::Received> APIClient::send(QString path, QByteArray method,
                                                 std::optional<QByteArray> body,
                                                 std::optional<QString> token, QString contentType,
                                                 QPointer<Cancellation> cancellation,
                                                 std::optional<QByteArray> idempotencyKey,
                                                 QByteArray ifNoneMatch) const {
    QUrl url = resolve(path);
    if (isCancelled(cancellation) || isCancelled(shutdown_))
        throw CancelledError();
    if (!session_)
        throw TransportError(QNetworkReply::OperationCanceledError, sessionGone());

    const bool write = method != "GET";
    // Every value is checked before it becomes a header: a line break inside one would end it
    // and start a header, or a whole request, of the sender's choosing. A token that cannot be
    // sent is no session at all.
    if (token && !isUsableToken(token->toStdString()))
        throw APIError(401, signInAgain());
    using Header = QPair<QByteArray, QByteArray>;
    QList<Header> headers{
        {"Accept", "application/json"},
        // The server words its messages in the interface language, the default locale.
        {"Accept-Language", QLocale().bcp47Name().toLatin1()},
        // Asked for by name, a compressed reply is left to this client to inflate, which it does
        // on a worker thread: the network stack would inflate on this one.
        {"Accept-Encoding", "gzip"},
    };
    if (token)
        headers.append(Header("Authorization", "Bearer " + token->toUtf8()));
    if (write) {
        // One key per user action: the network stack re-sends a request whose connection
        // closed before the reply with the same headers, and the store names the key again
        // when the user retries, so the server can tell a repeat apart.
        if (!idempotencyKey)
            idempotencyKey = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        headers.append(Header("Idempotency-Key", *idempotencyKey));
    }
    const bool conditional = !write && !ifNoneMatch.isEmpty();
    if (conditional)
        headers.append(Header("If-None-Match", ifNoneMatch));
    if (body)
        headers.append(Header("Content-Type", contentType.toUtf8()));
    else if (write)
        headers.append(Header("Content-Length", "0"));
    for (const auto& [name, value] : headers)
        if (!isSafeHeaderValue(value))
            throw APIError(0, QStringLiteral("Invalid request header"));

    // Redirects are followed here, not by the network stack: within the origin, a few in a
    // row, and for a write only those that keep its method (307, 308). The network stack would
    // turn a write into a GET after a 301, 302 or 303 and report the result as the write's.
    // The deadline is the whole request's, redirects included.
    const QDeadlineTimer ends(write ? writeDeadline_ : readDeadline_);
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);

        Exchange reply = co_await exchange(std::move(request), method, body, cancellation, ends);
        const int status = reply.status;
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            if (write && status != 307 && status != 308)
                throw APIError(0, unexpectedResponse());
            const QUrl target = url.resolved(QUrl::fromEncoded(reply.location, QUrl::StrictMode));
            if (reply.location.isEmpty() || !target.isValid())
                throw APIError(0, unexpectedResponse());
            if (!sameOrigin(target))
                throw TransportError(QNetworkReply::InsecureRedirectError, redirectRefused());
            if (redirects >= (write ? maxWriteRedirects : maxReadRedirects))
                throw TransportError(QNetworkReply::TooManyRedirectsError, tooManyRedirects());
            url = target;
            continue;
        }
        if (status >= 200 && status <= 299)
            co_return Received{std::move(reply.bytes), reply.gzip, std::move(reply.etag)};
        // Only an answer to the version named: to a plain read, a 304 makes no sense.
        if (status == 304 && conditional)
            co_return Received{{}, false, {}, true};

        QByteArray data = std::move(reply.bytes);
        if (reply.gzip) {
            // A failure body is a few hundred bytes at most: inflated here, within its limit.
            QByteArray plain;
            if (inflateGzip(data, failureBodyLimit, plain) != Inflated::Complete)
                throw APIError(status, requestFailed(status));
            data = std::move(plain);
        }
        std::optional<Failure> failure;
        try {
            failure =
                Failure::fromJson(std::string_view(data.constData(), std::size_t(data.size())));
        } catch (const DecodeError&) {
            // The status alone then says what failed.
            qCInfo(lcApi).noquote() << "an error reply without a readable message:"
                                    << QStringLiteral("HTTP %1").arg(status);
        }
        if (failure) {
            // A translated message names its English text as "errorKey"; the record leaves it
            // out.
            const QJsonValue key = QJsonDocument::fromJson(data).object().value("errorKey");
            if (key.isString())
                throw TranslatedAPIError(status, QString::fromStdString(failure->error),
                                         key.toString());
            throw APIError(status, QString::fromStdString(failure->error));
        }
        throw APIError(status, requestFailed(status));
    }
}

QCoro::Task<APIClient::Exchange> APIClient::exchange(QNetworkRequest request, QByteArray method,
                                                     std::optional<QByteArray> body,
                                                     QPointer<Cancellation> cancellation,
                                                     QDeadlineTimer ends) const {
    if (isCancelled(cancellation) || isCancelled(shutdown_))
        throw CancelledError();
    if (!session_)
        throw TransportError(QNetworkReply::OperationCanceledError, sessionGone());
    const QPointer<QNetworkReply> reply = body ? session_->sendCustomRequest(request, method, *body)
                                               : session_->sendCustomRequest(request, method);
    // The network thread hands the body over in batches as large as this thread lets them grow
    // (several MiB of a large catalogue otherwise): bounded, each readyRead copies at most this.
    reply->setReadBufferSize(readBatch);
    // Whatever ends the wait resumes this coroutine at once, from inside some signal; the
    // objects that signal are deleted later, never inside their own emission, and the reply
    // is only aborted once the coroutine runs again. `scope` is the context of every handler
    // that uses this frame, so none of them outlives it.
    const DeletedLater<QNetworkReply> owned(reply.get());
    const DeletedLater<Completion> done(new Completion);
    const DeletedLater<QTimer> idle(new QTimer);
    const DeletedLater<QTimer> deadline(new QTimer);
    const DeletedLater<QTimer> pace(new QTimer);
    const QObject scope;

    enum class Ending { Normal, Cancelled, TimedOut, TooLarge, FailureTooLong, Unexpected };
    Ending ending = Ending::Normal;
    const auto endWith = [&ending, finish = done.get()](Ending why) {
        if (ending == Ending::Normal)
            ending = why;
        finish->finish(); // resumes the coroutine: nothing may follow
    };
    done->finishOn(reply.get(), &QNetworkReply::finished);
    done->finishOn(reply.get(), &QObject::destroyed);

    // Three clocks end a request that does not move on. The idle one counts time without any
    // progress: a silent server does not hold the caller for ever. The pace one, once the
    // headers are in, wants a minimum of the body in every window: a server that sends a byte
    // now and then is never silent for long. The deadline holds whatever happens.
    idle->setSingleShot(true);
    idle->setInterval(timeout_);
    QObject::connect(idle.get(), &QTimer::timeout, &scope,
                     [&endWith] { endWith(Ending::TimedOut); });
    const auto progressed = [timer = idle.get()] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &scope, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &scope, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, progressed);
    idle->start();
    deadline->setSingleShot(true);
    deadline->setInterval(std::chrono::milliseconds(std::max<qint64>(0, ends.remainingTime())));
    QObject::connect(deadline.get(), &QTimer::timeout, &scope,
                     [&endWith] { endWith(Ending::TimedOut); });
    deadline->start();
    qint64 received = 0;
    qint64 receivedAtWindow = 0;
    pace->setInterval(rateWindow_);
    QObject::connect(pace.get(), &QTimer::timeout, &scope, [&] {
        if (received - receivedAtWindow < rateFloor_)
            endWith(Ending::TimedOut);
        else
            receivedAtWindow = received;
    });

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
        const auto headers = reply->rawHeaderPairs();
        qint64 headerBytes = 0;
        for (const auto& [name, value] : headers)
            headerBytes += name.size() + value.size() + 4;
        // The network stack drops every header of a block it will not parse (past 100 fields,
        // or past its own size limit) and then reads the body to the end of the connection,
        // which a server that keeps it open never reaches. A reply of ours always has headers.
        if (headers.isEmpty() || headers.size() > maxReplyHeaders ||
            headerBytes > maxReplyHeaderBytes) {
            endWith(Ending::Unexpected);
            return;
        }
        if (!pace->isActive()) {
            receivedAtWindow = received;
            pace->start();
        }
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
        const QByteArray batch = reply->readAll();
        received += batch.size();
        data += batch;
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
    deadline->stop();
    pace->stop();
    if (ending != Ending::Normal && reply)
        reply->abort();

    if (!reply)
        throw TransportError(QNetworkReply::OperationCanceledError, sessionGone());
    switch (ending) {
    case Ending::Cancelled:
        throw CancelledError();
    case Ending::TimedOut:
        throw TransportError(QNetworkReply::TimeoutError, timedOut());
    case Ending::TooLarge:
        throw APIError(0, replyTooLarge());
    case Ending::Unexpected:
        throw APIError(0, unexpectedResponse());
    case Ending::FailureTooLong: {
        const int status = statusOf();
        data = QByteArray();
        throw APIError(status, requestFailed(status));
    }
    case Ending::Normal:
        break;
    }
    if (isTransportFailure(reply->error()))
        throw TransportError(reply->error(), TransportError::textFor(reply->error()));

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        throw APIError(0, QStringLiteral("Invalid server response"));
    const int status = statusAttribute.toInt();
    data += reply->readAll();
    if (data.size() > limitFor(status)) {
        if (isSuccess(status))
            throw APIError(0, replyTooLarge());
        throw APIError(status, requestFailed(status));
    }
    // Only what was asked for: gzip, or the body as it is.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool gzip = encoding == "gzip" || encoding == "x-gzip";
    if (!gzip && !encoding.isEmpty() && encoding != "identity")
        throw APIError(isSuccess(status) ? 0 : status,
                       isSuccess(status) ? unexpectedResponse() : requestFailed(status));
    co_return Exchange{status, std::move(data), reply->rawHeader("Location"), gzip,
                       reply->rawHeader("ETag").trimmed()};
}

QByteArray APIClient::json(const QJsonObject& map) {
    if (!representable(map))
        throw std::invalid_argument("JSON cannot hold a number that is not finite");
    return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

QString APIClient::segment(const QString& text) {
    if (!text.isValidUtf16())
        return QString();
    return QString::fromStdString(api::escapeSegment(text.toStdString()));
}

QString APIClient::path(api::Route route, std::initializer_list<QString> ids) {
    // Text that is not valid UTF-16 leaves its segment empty, and no route takes that.
    std::vector<std::string> utf8;
    utf8.reserve(ids.size());
    for (const QString& id : ids)
        utf8.push_back(id.isValidUtf16() ? id.toStdString() : std::string());
    const std::vector<std::string_view> views(utf8.begin(), utf8.end());
    return QString::fromStdString(api::path(route, views));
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
