/*
 * Runs a real TLS server inside the test process and plays back scripted answers. The certificates
 * are made once with the openssl tool, on first use, and shared by the servers created afterwards.
 * serve() gathers bytes per connection until a request is whole, records it, announces it and
 * hands it to answer(), which holds it while paused or else picks a pending stream, the next
 * queued reply, the fallback or a 404, in that order. Writes are asynchronous, so slow and
 * streamed bodies depend on the event loop running.
 */
#include "support/ScriptedHttpsServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <zlib.h>

namespace rondevo::test {

namespace {

// A CA and a certificate for localhost / 127.0.0.1 signed by it, made once per process with
// the openssl tool: real TLS with a trust anchor that exists only for this test run.
struct TestPki {
    // Lives as long as the process-wide instance, because testCaFile() hands out a path inside it.
    QTemporaryDir directory;
    QSslCertificate ca;
    QSslCertificate certificate;
    QSslKey key;

    TestPki() {
        const QString dir = directory.path();
        QFile extensions(dir + "/server.ext");
        extensions.open(QIODevice::WriteOnly);
        extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                         "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        // Closed before openssl runs, so that the buffered text is on disk when -extfile reads it.
        extensions.close();
        // -nodes leaves the private keys unencrypted, so openssl asks for no passphrase and
        // QSslKey can read the file as it is.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        run(QStringList{"req", "-x509"} + ec +
            QStringList{"-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj",
                        "/CN=Rondevo Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                        "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        run(QStringList{"req"} + ec +
            QStringList{"-keyout", dir + "/server.key", "-out", dir + "/server.csr", "-subj",
                        "/CN=localhost"});
        run({"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
             dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2",
             "-extfile", dir + "/server.ext"});
        // value(0) yields a null certificate when the file holds none, which the check below turns
        // into an exception.
        ca = QSslCertificate::fromPath(dir + "/ca.pem").value(0);
        certificate = QSslCertificate::fromPath(dir + "/server.pem").value(0);
        QFile keyFile(dir + "/server.key");
        keyFile.open(QIODevice::ReadOnly);
        key = QSslKey(&keyFile, QSsl::Ec);
        if (ca.isNull() || certificate.isNull() || key.isNull())
            throw std::runtime_error("could not make the test certificates");
    }

    static void run(const QStringList& arguments) {
        QProcess openssl;
        openssl.start("openssl", arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl failed: " +
                                     openssl.readAllStandardError().toStdString());
    }
};

TestPki& pki() {
    // Built on the first call; if the constructor throws, the next call tries again.
    static TestPki instance;
    return instance;
}

// Index of the blank line that ends the header block, or -1.
qsizetype headerEnd(const QByteArray& buffer) {
    return buffer.indexOf("\r\n\r\n");
}

} // namespace

QByteArray ScriptedReply::gzipped(const QByteArray& plain) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound() is the worst case for this input, so one deflate() call with Z_FINISH can end
    // the stream; out is cut to the real size afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Checked only after deflateEnd(), so the zlib state is released on failure too.
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    // The first match wins when a header is repeated; an absent header gives nullopt, while a
    // present one without a value gives an empty array.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

ScriptedHttpsServer::ScriptedHttpsServer(QObject* parent)
    : QObject(parent) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(pki().certificate);
    configuration.setPrivateKey(pki().key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients need no certificate
    server_.setSslConfiguration(configuration);
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several connections, so the queue is drained until
        // nextPendingConnection() returns null.
        while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection()))
            serve(socket);
    });
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the scripted server cannot listen");
}

void ScriptedHttpsServer::trustTestCa() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(pki().ca);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString ScriptedHttpsServer::testCaFile() {
    return pki().directory.path() + "/ca.pem";
}

QUrl ScriptedHttpsServer::baseUrl(const QString& path) const {
    return QUrl(QStringLiteral("https://localhost:%1%2").arg(server_.serverPort()).arg(path));
}

void ScriptedHttpsServer::serve(QSslSocket* socket) {
    socket->setParent(this);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        // A request may come in several parts, so bytes collect in a property of the socket and
        // are parsed afresh on each arrival.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const qsizetype end = headerEnd(buffer);
        if (end < 0)
            return;

        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line. For "POST /a HTTP/1.1" with "Content-Length: 2" as its only
        // header, end is 35 and the request is whole at 35 + 4 + 2 = 41 bytes.
        if (buffer.size() < end + 4 + length)
            return; // the body is still arriving
        request.body = buffer.mid(end + 4, length);
        socket->setProperty("buffer", QByteArray());
        // Recorded before the signal and answered after it, so a slot sees the request in
        // requests() and can act, say cancel, before any reply goes out.
        requests_.append(request);
        emit requestReceived();
        answer(socket, request);
    });
}

QStringList ScriptedHttpsServer::log() const {
    QStringList lines;
    for (const RecordedRequest& request : requests_)
        lines << QString::fromLatin1(request.method + ' ' + request.target);
    return lines;
}

void ScriptedHttpsServer::resume() {
    // Cleared first, or answer() would put each request straight back into held_. Sockets that
    // closed meanwhile have become null and are skipped.
    paused_ = false;
    const auto held = std::exchange(held_, {});
    for (const auto& [socket, request] : held)
        if (socket)
            answer(socket, request);
}

void ScriptedHttpsServer::answer(QSslSocket* socket, const RecordedRequest& request) {
    if (paused_) {
        held_.append({socket, request});
        return;
    }
    // Taken out as it is used, so it serves one request, and ahead of the queue, which keeps its
    // replies.
    if (nextStream_) {
        stream(socket, *std::exchange(nextStream_, std::nullopt));
        return;
    }
    ScriptedReply reply;
    if (!queue_.isEmpty())
        reply = queue_.takeFirst();
    else if (fallback_)
        reply = fallback_(request);
    else
        reply = {404, R"({"error":"Nothing scripted"})"};
    if (reply.hang)
        return;
    if (reply.drop) {
        socket->abort();
        return;
    }

    // Compressed before the head is built, so Content-Length gives the compressed size.
    if (reply.gzip) {
        reply.body = ScriptedReply::gzipped(reply.body);
        reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    QByteArray extra;
    for (const auto& [name, value] : reply.headers)
        extra += name + ": " + value + "\r\n";
    if (reply.headersFirst)
        head += extra;
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.announceLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (!reply.headersFirst)
        head += extra;
    head += reply.keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
    if (reply.keepAlive) {
        socket->write(head + reply.body);
        open_ = socket;
        return;
    }
    if (reply.trickleChunks <= 0) {
        socket->write(head + reply.body);
        socket->disconnectFromHost();
        return;
    }

    socket->write(head);
    // The client may hang up before the last timer fires; the socket is then deleted and this
    // turns null.
    const QPointer<QSslSocket> target(socket);
    // Rounded up so the pieces cover the body: 404 bytes in 8 pieces gives 51, seven full ones and
    // a last of 47. When the pieces run past the end, the remaining ones are empty.
    const qsizetype piece = (reply.body.size() + reply.trickleChunks - 1) / reply.trickleChunks;
    for (int i = 0; i < reply.trickleChunks; ++i) {
        const QByteArray chunk = reply.body.mid(i * piece, piece);
        const bool last = i == reply.trickleChunks - 1;
        QTimer::singleShot(reply.trickleEvery * (i + 1), this, [target, chunk, last] {
            if (!target)
                return;
            target->write(chunk);
            if (last)
                target->disconnectFromHost();
        });
    }
}

void ScriptedHttpsServer::writeOnOpenReply(const QByteArray& bytes) {
    if (open_)
        open_->write(bytes);
}

void ScriptedHttpsServer::closeOpenReply() {
    // Emptied before disconnecting, so hasOpenReply() is false at once.
    if (auto socket = std::exchange(open_, nullptr))
        socket->disconnectFromHost();
}

void ScriptedHttpsServer::streamNext(QByteArray contentType, QByteArray prefix, qint64 totalBytes,
                                     bool announceLength) {
    nextStream_ = Stream{std::move(contentType), std::move(prefix), totalBytes, announceLength};
}

void ScriptedHttpsServer::stream(QSslSocket* socket, const Stream& body) {
    QByteArray head = "HTTP/1.1 200 Scripted\r\nContent-Type: " + body.contentType + "\r\n";
    if (body.announceLength)
        head += "Content-Length: " + QByteArray::number(body.totalBytes) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    // Topped up whenever less than a few pieces wait to be sent, so the server holds no more
    // of the body than that, whatever its size.
    constexpr qint64 piece = 64 * 1024;
    // Shared, since the connected copy of topUp and the one called here must advance the same
    // count.
    auto sent = std::make_shared<qint64>(0);
    const auto topUp = [this, socket, body, sent] {
        while (*sent < body.totalBytes &&
               socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * piece) {
            QByteArray chunk = body.prefix.mid(*sent, piece);
            // With a prefix of 10 bytes and a total of 100000, the first piece is 10 + 65526 bytes
            // and the second 0 + 34464.
            const qint64 zeros =
                std::min(piece - chunk.size(), body.totalBytes - *sent - chunk.size());
            chunk.append(QByteArray(zeros, '\0'));
            socket->write(chunk);
            *sent += chunk.size();
            bytesStreamed_ += chunk.size();
        }
        if (*sent >= body.totalBytes)
            socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
    topUp();
}

} // namespace rondevo::test
