/*
 * Checks which links count as squad invitations and what becomes of a delivered token, using a
 * store fixture whose routes script the server's replies and whose request log shows what was
 * sent. A token delivered before sign-in stays pending and is posted once the user signs in; one
 * delivered while signed in is posted without further prompting. Success shows up as the joined
 * signal, refusal as the store's error text, and both leave nothing pending.
 */
#include "store/SquadInvitationInbox.h"
#include "support/StoreFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using rondevo::test::StoreFixture;

namespace {

// Method and path together form the key for the fixture's routes and for its request counts.
const QString accept = "POST /api/rondevo/squad-invitations/accept";
const QString invitationLink = "com.tessiva.rondevo://invite/0a1b.1893456000.c0ffee";

} // namespace

class TestSquadInvitationInbox : public QObject {
    Q_OBJECT

private slots:
    void onlyInvitationLinksAreTaken_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token"); // empty: not an invitation
        QTest::newRow("invitation") << invitationLink << "0a1b.1893456000.c0ffee";
        QTest::newRow("sign-in callback") << "com.tessiva.rondevo://auth/callback#code=1"
                                          << "";
        QTest::newRow("another scheme") << "https://invite/0a1b.1.c0"
                                        << "";
        QTest::newRow("no token") << "com.tessiva.rondevo://invite/"
                                  << "";
        QTest::newRow("two segments") << "com.tessiva.rondevo://invite/a/b"
                                      << "";
        QTest::newRow("a query") << "com.tessiva.rondevo://invite/a?b=1"
                                 << "";
        // %2F is an escaped slash; decoded, this would be the same two segments as the a/b row.
        QTest::newRow("escaped bytes") << "com.tessiva.rondevo://invite/a%2Fb"
                                       << "";
    }
    void onlyInvitationLinksAreTaken() {
        QFETCH(QString, text);
        QFETCH(QString, token);
        // value_or() folds "no token" into the empty string the data rows use for refused links.
        QCOMPARE(SquadInvitationInbox::tokenOf(text).value_or(QString()), token);
    }

    // A invitationLink opened before signing in waits; the sign-in takes it, once.
    void aLinkWaitsForTheSignIn() {
        StoreFixture f;
        // The route has to exist before signIn(), because signing in is what sends the waiting
        // token.
        f.routes.insert(accept, {200, R"({"squadId":"s9"})"});
        SquadInvitationInbox inbox(*f.store);
        QSignalSpy joined(&inbox, &SquadInvitationInbox::joined);
        QVERIFY(inbox.deliver(invitationLink));
        QVERIFY(inbox.hasPending());
        QCOMPARE(f.count(accept), 0);

        f.signIn();
        QTRY_COMPARE(joined.count(), 1);
        QCOMPARE(joined.first().first().toString(), QString("s9"));
        QCOMPARE(f.count(accept), 1);
        for (const auto& request : f.server.requests())
            if (request.target == "/api/rondevo/squad-invitations/accept")
                QCOMPARE(QJsonDocument::fromJson(request.body).object().value("token").toString(),
                         QString("0a1b.1893456000.c0ffee"));
        QVERIFY(!inbox.hasPending());
        QVERIFY(f.count("GET /api/rondevo/squads") >= 1); // the new squad is loaded
    }

    void aRefusedLinkIsToldInTheServersWords() {
        StoreFixture f;
        f.signIn();
        // Already signed in, so the reply must be scripted before deliver() sets off the request.
        f.routes.insert(
            accept,
            {410, R"({"error":"This invitation has expired. Ask for a new invitationLink."})"});
        SquadInvitationInbox inbox(*f.store);
        QSignalSpy joined(&inbox, &SquadInvitationInbox::joined);
        QVERIFY(inbox.deliver(invitationLink));
        QTRY_COMPARE(f.store->error(),
                     QString("This invitation has expired. Ask for a new invitationLink."));
        QCOMPARE(joined.count(), 0);
        // A refusal uses the token up as well: it is not kept for another attempt.
        QVERIFY(!inbox.hasPending());
        QVERIFY(!inbox.deliver("com.tessiva.rondevo://auth/callback#code=1"));
    }
};

QTEST_GUILESS_MAIN(TestSquadInvitationInbox)
#include "tst_squad_invitation_inbox.moc"
