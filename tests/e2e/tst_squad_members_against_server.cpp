#include "squads/SquadMembersViewModel.h"
#include "store/SquadInvitationInbox.h"
#include "support/SignedUpPerson.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

// A squad's members against the real server: the creator hands a link to someone who has no
// account yet; they open it, sign up, and are in the squad; the creator then takes them out.
class TestSquadMembersAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void aLinkBringsANewcomerInAfterSigningUp() {
        test::RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);
        const auto creator = test::signUp(server, "Thảo Lê", "creator");
        QVERIFY(creator);
        QVERIFY(await(creator->store->createSquad("Hội lẩu", "🍜", "", {})).value);
        QCOMPARE(creator->store->squads().squads.size(), std::size_t(1));
        const QString squadId = QString::fromStdString(creator->store->squads().squads[0].id);

        SquadMembersViewModel members;
        members.setStore(creator->store.get());
        members.setSquadID(squadId);
        QVERIFY(members.canInvite());
        QVERIFY(await(members.runInvite()).value);
        const QString link = members.invitationLink();
        QVERIFY2(link.startsWith("com.tessiva.rondevo://invite/"), qPrintable(link));

        // The newcomer's app opens with the link before there is any account.
        test::Person newcomer;
        newcomer.device->clock.setNow(currentInstant());
        newcomer.store = std::make_unique<AppState>(ApiConfiguration::fromText(server.baseUrl),
                                                    newcomer.device->platform());
        SquadInvitationInbox inbox(*newcomer.store);
        QSignalSpy joined(&inbox, &SquadInvitationInbox::joined);
        QVERIFY(inbox.deliver(link));
        newcomer.email =
            "newcomer-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";
        const QJsonObject signup{
            {"fullName", "Minh Trần"}, {"email", newcomer.email}, {"password", "correct horse"}};
        QVERIFY(await(newcomer.store->authAction("/api/auth/signup", signup)).value);
        const QString code =
            test::mailedCode(newcomer.device->network, server.baseUrl, newcomer.email);
        QVERIFY(await(newcomer.store->verify(newcomer.email, code)).value);
        QTRY_COMPARE(joined.count(), 1);
        QCOMPARE(joined.first().first().toString(), squadId);
        QTRY_COMPARE(newcomer.store->squads().squads.size(), std::size_t(1));

        // The creator sees them, may take them out, and the newcomer's squad is gone.
        QVERIFY(await(creator->store->refresh(false)).value);
        QCOMPARE(members.members()->rowCount(), 2);
        QVERIFY(await(members.runRemove(newcomer.id())).value);
        QCOMPARE(members.members()->rowCount(), 1);
        QVERIFY(await(newcomer.store->refresh(false)).value);
        QVERIFY(newcomer.store->squads().squads.empty());

        // The same link again: used already.
        QVERIFY(inbox.deliver(link));
        QTRY_COMPARE(newcomer.store->error(),
                     QString("This invitation has already been used. Ask for a new link."));
    }
};

QTEST_MAIN(TestSquadMembersAgainstServer)
#include "tst_squad_members_against_server.moc"
