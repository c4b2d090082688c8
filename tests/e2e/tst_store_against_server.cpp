#include "config/ApiConfiguration.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

// Starts rondevo-server with a small demo city in a scratch directory on a free port, and
// learns from its first lines which CA to trust and where it listens.
class RunningServer {
public:
    RunningServer() {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(RONDEVO_SERVER_BINARY,
                      {"--data-dir", directory.path(), "--listen", "127.0.0.1:0", "--seed-demo",
                       "--demo-places", "300", "--threads", "2"});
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

    QTemporaryDir directory;
    QProcess process;
    QString caFile;
    QString baseUrl;
};

class TestStoreAgainstServer : public QObject {
    Q_OBJECT

    // The newest code the development outbox holds for the address.
    static QString mailedCode(QNetworkAccessManager& network, const QString& baseUrl,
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

private slots:
    void fromSignUpToSignOut() {
        RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);

        test::PlatformDoubles f;
        f.clock.setNow(currentInstant());
        AppState store(ApiConfiguration::fromText(server.baseUrl), f.platform());
        const QString email =
            "e2e-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";

        const QJsonObject signup{
            {"fullName", "Thảo Lê"}, {"email", email}, {"password", "correct horse"}};
        QVERIFY(await(store.authAction("/api/auth/signup", signup)).value);
        const QString code = mailedCode(f.network, server.baseUrl, email);
        QCOMPARE(code.size(), 6);

        const auto verified = await(store.verify(email, code));
        QVERIFY2(verified.value, verified.apiError ? qPrintable(verified.apiError->message()) : "");
        QVERIFY(store.signedIn() && !store.hasError());
        const std::size_t catalogue = store.data().locations.size();
        QCOMPARE(catalogue, 300u); // the first snapshot of a session carries the catalogue

        QVERIFY(await(store.refresh(false)).value);
        QCOMPARE(store.data().locations.size(), catalogue); // kept across a partial refresh
        QCOMPARE(store.data().locationsIncluded, std::optional<bool>(false));

        const NewMeeting meeting("Cà phê sáng", "", "2031-05-01", "08:00", "☕", "private", "", "",
                                 0, {});
        const auto meetingId = await(store.createMeeting(meeting));
        QVERIFY2(meetingId.value,
                 meetingId.apiError ? qPrintable(meetingId.apiError->message()) : "");
        QVERIFY(store.meeting(*meetingId.value));

        QVERIFY(await(store.createSquad("Đồng nghiệp", "💼", "", {})).value);
        QCOMPARE(store.squads().squads.size(), 1u);

        QVERIFY(await(store.mutate("/api/rondevo/notifications/read-all", "PATCH")).value);
        QVERIFY(!store.hasError());

        QVERIFY(await(store.logout()).value);
        QVERIFY(!store.signedIn());

        AppState nextStart(ApiConfiguration::fromText(server.baseUrl), f.platform());
        QVERIFY(await(nextStart.restore()).value);
        QVERIFY(!nextStart.signedIn() && !nextStart.restoring() && !nextStart.hasError());
    }
};

QTEST_GUILESS_MAIN(TestStoreAgainstServer)
#include "tst_store_against_server.moc"
