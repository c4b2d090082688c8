/*
 * Takes one new account through sign-up, the mailed code, a snapshot, a partial refresh, a
 * meeting, a squad, a notification change and sign-out, against a real server. The steps share one
 * store and build on what the earlier ones left in it, so their order is fixed and the first
 * failed check ends the test. A second store on the same platform doubles then plays the next
 * start of the app.
 */
#include "config/ApiConfiguration.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/RunningServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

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
};

QTEST_GUILESS_MAIN(TestStoreAgainstServer)
#include "tst_store_against_server.moc"
