#pragma once

// An HTTPS server inside the test process, on 127.0.0.1 and a port the system picks, that
// records every request byte for byte and answers with replies the test scripts. Its
// certificate comes from a test CA made for this process; trustTestCa() makes the process's
// TLS clients trust exactly that CA (on top of the system's).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace rondevo::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                            // as sent: path and query
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const; // case-insensitive
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool hang = false; // never answer: for time-outs and cancellation
    QList<QPair<QByteArray, QByteArray>> headers = {}; // more header lines, e.g. Location
    bool drop = false;          // close the connection without a word, the request read
    bool announceLength = true; // without, the body ends where the connection closes
    // The body in this many pieces, one every `trickleEvery`: a slow link that keeps moving.
    int trickleChunks = 0;
    std::chrono::milliseconds trickleEvery{0};
    bool keepAlive = false;    // the connection stays open after the reply
    bool headersFirst = false; // `headers` before Content-Type and Content-Length
    bool gzip = false; // the body compressed, with Content-Encoding: gzip, as the server does

    // The body a gzip stream of `plain` (with gzip set, the server compresses it itself).
    static QByteArray gzipped(const QByteArray& plain);

    static ScriptedReply hanging() {
        ScriptedReply reply;
        reply.hang = true;
        return reply;
    }
    // A never-ending text/event-stream that opens with `start`; the test writes more of it
    // through writeOnOpenReply().
    static ScriptedReply eventStream(QByteArray start) {
        ScriptedReply reply;
        reply.body = std::move(start);
        reply.contentType = "text/event-stream";
        reply.keepAlive = true;
        reply.announceLength = false;
        return reply;
    }
    static ScriptedReply dropped() {
        ScriptedReply reply;
        reply.drop = true;
        return reply;
    }
};

class ScriptedHttpsServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedHttpsServer(QObject* parent = nullptr);

    // Makes clients of this process trust the test CA; call once before the first request.
    static void trustTestCa();
    // The test CA as a PEM file, for code that is told which authorities to trust by path.
    static QString testCaFile();

    QUrl baseUrl(const QString& path = QString()) const; // https://localhost:<port><path>

    // Replies are taken in order; once the queue is empty, `fallback` answers.
    void enqueue(ScriptedReply reply) { queue_.append(std::move(reply)); }
    void setFallback(std::function<ScriptedReply(const RecordedRequest&)> fallback) {
        fallback_ = std::move(fallback);
    }

    const QList<RecordedRequest>& requests() const { return requests_; }
    // Targets of the requests so far, as "METHOD /path?query".
    QStringList log() const;

    // While paused, requests are recorded but held unanswered; resume() answers them in order.
    void pause() { paused_ = true; }
    void resume();

    // The next request is answered with a body streamed as the connection drains: `prefix`,
    // then zero bytes up to `totalBytes` in all, so a body of any size is served without being
    // held. bytesStreamed() counts what was handed to the connection, for a test to see where a
    // client stopped reading.
    void streamNext(QByteArray contentType, QByteArray prefix, qint64 totalBytes,
                    bool announceLength);
    qint64 bytesStreamed() const { return bytesStreamed_; }

    // The connection of the last reply with keepAlive, while it is open: a test writes more of
    // a never-ending body on it (an event stream), or closes it.
    bool hasOpenReply() const { return !open_.isNull(); }
    void writeOnOpenReply(const QByteArray& bytes);
    void closeOpenReply();

signals:
    void requestReceived();

private:
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const RecordedRequest& request);

    QSslServer server_;
    QList<ScriptedReply> queue_;
    std::function<ScriptedReply(const RecordedRequest&)> fallback_;
    QList<RecordedRequest> requests_;
    bool paused_ = false;
    QList<QPair<QPointer<QSslSocket>, RecordedRequest>> held_;

    struct Stream {
        QByteArray contentType;
        QByteArray prefix;
        qint64 totalBytes = 0;
        bool announceLength = true;
    };
    void stream(QSslSocket* socket, const Stream& body);
    std::optional<Stream> nextStream_;
    QPointer<QSslSocket> open_;
    qint64 bytesStreamed_ = 0;
};

} // namespace rondevo::test
