// The store going away (the app quitting, a screen test ending) with operations in flight:
// each one must resume, see the cancellation and end, not stay suspended on a reply that will
// never be delivered.

#include "support/StoreFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using rondevo::test::StoreFixture;

class TestAppStateTeardown : public QObject {
    Q_OBJECT

private slots:
    void destroyingTheStoreEndsOperationsInFlight_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("sign-in") << "sign-in";
        QTest::newRow("mutation") << "mutation";
        QTest::newRow("upload") << "upload";
    }

    void destroyingTheStoreEndsOperationsInFlight() {
        QFETCH(QString, operation);
        StoreFixture f;
        if (operation != "sign-in")
            f.signIn();
        f.server.pause(); // every request from now on is read and left unanswered
        QSignalSpy received(&f.server, &test::ScriptedHttpsServer::requestReceived);

        AppState& store = *f.store;
        QCoro::Task<> task = operation == "refresh"    ? store.refresh(true)
                             : operation == "sign-in"  ? store.login("u1@example.com", "pw")
                             : operation == "mutation" ? store.mutate("/api/rondevo/x")
                                                       : store.uploadAvatar("jpeg");
        QTRY_VERIFY(received.count() >= 1);
        QVERIFY(!task.isReady());

        f.store.reset();
        QVERIFY(task.isReady());
    }
};

QTEST_GUILESS_MAIN(TestAppStateTeardown)
#include "tst_appstate_teardown.moc"
