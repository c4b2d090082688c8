#include "config/ApiConfiguration.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/RunningServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

namespace {

// Passes the bytes of every connection between the app and the server unchanged. While
// `cutting`, it ends a connection the moment the server starts to answer: the request has
// arrived and been applied, and its reply is lost on the way, as on a link that drops.
class Relay : public QObject {
public:
    explicit Relay(quint16 serverPort)
        : serverPort_(serverPort) {
        listener_.listen(QHostAddress::LocalHost);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* app = listener_.nextPendingConnection())
                relay(app);
        });
    }

    quint16 port() const { return listener_.serverPort(); }
    bool cutting = false;
    int cut = 0; // replies lost

private:
    void relay(QTcpSocket* app) {
        auto* server = new QTcpSocket(app);
        server->connectToHost(QHostAddress::LocalHost, serverPort_);
        connect(app, &QTcpSocket::readyRead, server,
                [app, server] { server->write(app->readAll()); });
        connect(server, &QTcpSocket::readyRead, app, [this, app, server] {
            if (cutting) {
                ++cut;
                server->abort();
                app->abort();
                return;
            }
            app->write(server->readAll());
        });
        connect(app, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::disconnected, app, &QTcpSocket::disconnectFromHost);
        connect(app, &QTcpSocket::disconnected, app, &QObject::deleteLater);
    }

    QTcpServer listener_;
    quint16 serverPort_;
};

} // namespace

class TestStoreAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void fromSignUpToSignOut() {
        test::RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);

        test::PlatformDoubles f;
        f.clock.setNow(currentInstant());
        AppState store(ApiConfiguration::fromText(server.baseUrl), f.platform());
        // The milliseconds make the address differ from one run to the next, so sign-up does not
        // meet an account left by an earlier run.
        const QString email =
            "e2e-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";

        const QJsonObject signup{
            {"fullName", "Thảo Lê"}, {"email", email}, {"password", "correct horse"}};
        QVERIFY(await(store.authAction("/api/auth/signup", signup)).value);
        const QString code = test::mailedCode(f.network, server.baseUrl, email);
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
        // QVERIFY2 returns from the test when there is no id, so the dereference below is reached
        // only with a value.
        QVERIFY2(meetingId.value,
                 meetingId.apiError ? qPrintable(meetingId.apiError->message()) : "");
        QVERIFY(store.meeting(*meetingId.value));

        QVERIFY(await(store.createSquad("Đồng nghiệp", "💼", "", {})).value);
        QCOMPARE(store.squads().squads.size(), 1u);

        QVERIFY(await(store.mutate("/api/rondevo/notifications/read-all", "PATCH")).value);
        QVERIFY(!store.hasError());

        QVERIFY(await(store.logout()).value);
        QVERIFY(!store.signedIn());

        // Sharing the platform with the first store matters: anything logout had left there would
        // be found by restore().
        AppState nextStart(ApiConfiguration::fromText(server.baseUrl), f.platform());
        QVERIFY(await(nextStart.restore()).value);
        QVERIFY(!nextStart.signedIn() && !nextStart.restoring() && !nextStart.hasError());
    }

    // A refresh when nothing changed is a 304 for the app data: the store keeps what it has
    // and tells no screen about it; after a write, what changed is published again.
    void aRefreshWithNothingNewPublishesNothing() {
        test::RunningServer server;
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
        QVERIFY(
            await(store.verify(email, test::mailedCode(f.network, server.baseUrl, email))).value);
        QVERIFY(await(store.refresh(false)).value);

        QSignalSpy data(&store, &AppState::dataChanged);
        QVERIFY(await(store.refresh(false)).value);
        QVERIFY(!store.hasError());
        QCOMPARE(data.count(), 0);
        QCOMPARE(store.data().locations.size(), 300u);

        const NewMeeting meeting("Cà phê sáng", "", "2031-05-01", "08:00", "☕", "private", "", "",
                                 0, {});
        QVERIFY(await(store.createMeeting(meeting)).value);
        QCOMPARE(data.count(), 1);
        QCOMPARE(store.data().meetings.size(), 1u);
    }

    // A squad created while the link drops every reply, then created again by the user's
    // "try again" once it holds: the server applied the first, and the retry carries its key,
    // so there is one squad, not two.
    void aWriteWhoseReplyWasLostIsAppliedOnceWhenRetried() {
        test::RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);
        Relay relay(quint16(QUrl(server.baseUrl).port()));
        QUrl relayed(server.baseUrl);
        relayed.setPort(relay.port());

        test::PlatformDoubles f;
        f.clock.setNow(currentInstant());
        AppState store(ApiConfiguration::fromText(relayed.toString()), f.platform());
        const QString email =
            "retry-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";
        QVERIFY(await(store.authAction(
                          "/api/auth/signup",
                          {{"fullName", "Minh"}, {"email", email}, {"password", "correct horse"}}))
                    .value);
        const QString code = test::mailedCode(f.network, server.baseUrl, email);
        QVERIFY(await(store.verify(email, code)).value);
        QVERIFY(store.squads().squads.empty());

        relay.cutting = true;
        const auto lost = await(store.createSquad("Đồng nghiệp", "💼", "", {}));
        QVERIFY(lost.transportError);
        QVERIFY(relay.cut >= 1);

        relay.cutting = false;
        const auto retried = await(store.createSquad("Đồng nghiệp", "💼", "", {}));
        QVERIFY2(retried.value, retried.apiError ? qPrintable(retried.apiError->message()) : "");
        QCOMPARE(store.squads().squads.size(), 1u);

        // A new tap after the answer is a new squad.
        QVERIFY(await(store.createSquad("Đồng nghiệp", "💼", "", {})).value);
        QCOMPARE(store.squads().squads.size(), 2u);
    }
};

QTEST_GUILESS_MAIN(TestStoreAgainstServer)
#include "tst_store_against_server.moc"
