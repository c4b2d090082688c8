/*
 * Answers the app's snapshot requests from a second process, which the parent steers through a
 * shared folder. The parent replaces the snapshot file or adds and removes a marker file, and the
 * child looks at both for each request, so a change shows in the next reply without a restart. At
 * the start the child prints one line with its URL and certificate authority file, and the
 * parent's constructor waits for that line before it returns.
 */
#include "store/SnapshotServer.h"

#include "data/SnapshotGenerator.h"
#include "support/ScriptedHttpsServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>
#include <stdexcept>

namespace rondevo::bench {

using test::RecordedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedReply;

SnapshotServer::SnapshotServer(const QString& program) {
    // Written before the child starts, so an early request already finds a valid, empty JSON
    // object.
    setAppData("{}");
    child_.setProgram(program);
    child_.setArguments({QStringLiteral("serve"), folder_.path()});
    child_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child_.start();
    // The child prints its URL and the authority that signed its certificate.
    if (!child_.waitForReadyRead(30'000))
        throw std::runtime_error("the snapshot server did not start");
    // The first bytes may be only part of the line, so this waits on, up to 5 seconds for each
    // further piece.
    while (!child_.canReadLine() && child_.waitForReadyRead(5'000)) {
    }
    const QStringList announced = QString::fromUtf8(child_.readLine()).trimmed().split(' ');
    baseUrl_ = QUrl(announced.value(0));
    // The default configuration belongs to the whole process, so the authority is trusted by
    // connections set up after this point.
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificates(QSslCertificate::fromPath(announced.value(1)));
    QSslConfiguration::setDefaultConfiguration(trust);
}

SnapshotServer::~SnapshotServer() {
    child_.kill();
    child_.waitForFinished();
}

void SnapshotServer::setAppData(const QByteArray& json) {
    // QSaveFile puts the new content in place at commit, so the child does not read a half-written
    // snapshot.
    QSaveFile file(folder_.filePath(QStringLiteral("appdata.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        throw std::runtime_error("cannot write the snapshot file");
}

void SnapshotServer::setCompressed(bool compressed) {
    QFile marker(folder_.filePath(QStringLiteral("gzip")));
    // Only the marker's existence counts. Repeating a call is harmless: an existing file opens
    // again, and a missing one is not removed.
    if (compressed ? !marker.open(QIODevice::WriteOnly) : (marker.exists() && !marker.remove()))
        throw std::runtime_error("cannot switch compression");
}

QByteArray SnapshotServer::snapshotWith(std::size_t places) {
    SnapshotShape shape;
    shape.places = places;
    return QByteArray::fromStdString(generateSnapshot(shape, 20261214).toJson());
}

int SnapshotServer::serve(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    ScriptedHttpsServer server;
    server.setFallback([folder](const RecordedRequest& request) {
        ScriptedReply reply{404, R"({"error":"No such route"})"};
        if (request.target.startsWith("/api/rondevo/squads")) {
            reply = ScriptedReply{200, R"({"squads":[],"messages":[]})"};
        } else if (request.target.startsWith("/api/rondevo/app-data")) {
            QFile file(folder + QStringLiteral("/appdata.json"));
            file.open(QIODevice::ReadOnly);
            reply = ScriptedReply{200, file.readAll()};
        }
        // Like the real server: from 2 KB on, to a client that accepts it.
        reply.gzip = QFile::exists(folder + QStringLiteral("/gzip")) &&
                     request.header("Accept-Encoding").value_or(QByteArray()).contains("gzip") &&
                     reply.body.size() >= 2048;
        return reply;
    });
    std::printf("%s %s\n", server.baseUrl().toString().toUtf8().constData(),
                ScriptedHttpsServer::testCaFile().toUtf8().constData());
    // Output to a pipe is buffered, so without the flush the line would stay here while exec runs,
    // and the parent would give up waiting.
    std::fflush(stdout);
    return app.exec();
}

} // namespace rondevo::bench
