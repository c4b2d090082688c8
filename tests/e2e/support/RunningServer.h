#pragma once

// The real rondevo-server for end-to-end tests, and what its development outbox holds.

#include "TestPostgres.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace rondevo::test {

// Starts rondevo-server with a small demo city in a scratch directory on a free port (its data
// in a PostgreSQL schema of its own when the test runs on PostgreSQL), and learns from its
// first lines which CA to trust and where it listens.
class RunningServer {
public:
    explicit RunningServer(QStringList extraArguments = {}) {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(RONDEVO_SERVER_BINARY,
                      QStringList{"--data-dir", directory.path(), "--listen", "127.0.0.1:0",
                                  "--seed-demo", "--demo-places", "300", "--threads", "2",
                                  "--dev-outbox"} +
                          databaseArguments() + extraArguments);
        static const QRegularExpression caLine("CA certificate: (\\S+)");
        static const QRegularExpression listenLine("Listening on (https://\\S+)");
        while (baseUrl.isEmpty() && process.waitForReadyRead(20000)) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (const auto match = caLine.match(line); match.hasMatch())
                    caFile = match.captured(1);
                if (const auto match = listenLine.match(line); match.hasMatch())
                    baseUrl = match.captured(1);
            }
        }
    }
    ~RunningServer() {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }

    QStringList databaseArguments() const {
        if (!schema)
            return {};
        return {"--database", QString::fromStdString(schema->url())};
    }

    std::unique_ptr<rondevo::testdb::PostgresSchema> schema =
        rondevo::testdb::postgresSchemaIfAsked(); // dropped after the server has stopped
    QTemporaryDir directory;
    QProcess process;
    QString caFile;
    QString baseUrl;
};

// The newest code the development outbox holds for the address.
inline QString mailedCode(QNetworkAccessManager& network, const QString& baseUrl,
                          const QString& email) {
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(baseUrl + "/api/dev/outbox?email=" + email)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000))
        return {};
    const QJsonArray messages =
        QJsonDocument::fromJson(reply->readAll()).object().value("messages").toArray();
    reply->deleteLater();
    return messages.isEmpty() ? QString() : messages.last().toObject().value("code").toString();
}

} // namespace rondevo::test
