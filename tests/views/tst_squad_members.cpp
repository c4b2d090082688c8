/*
 * Checks the model behind a squad's member screen against a scripted server. The fixture writes
 * squad and user data, loads it into a store, then gives the model that store and a squad id. Some
 * tests read the model's rows by role name; others run an action and compare what it sent,
 * signalled or stored. A scripted reply has to be in `routes` before the action that asks for it.
 * Each test builds its own fixture, so request counts start afresh.
 */
#include "ViewFixture.h"
#include "squads/SquadMembersViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// Squad s1 of u1 ("Linh", the user), u2 and u3, made by `creator`; u4 is a friend outside it.
struct MembersFixture : ViewFixture {
    // Declared in the derived struct, so it is destroyed before the base's store, to which it was
    // handed a plain pointer.
    SquadMembersViewModel model;

    explicit MembersFixture(const QString& creator = "u1") {
        // The user is a member whoever the creator is, so a change of `creator` alters the role
        // and not the membership.
        QJsonObject squad = squadJson("s1", "Crew", QJsonArray{"u1", "u2", "u3"});
        squad["createdBy"] = creator;
        squadsData["squads"] = QJsonArray{squad};
        appData["users"] =
            QJsonArray{profileJson("u1", "Linh"), profileJson("u2", "Minh"),
                       profileJson("u3", "Hà"), profileJson("u4", "Bảo"), profileJson("u5", "An")};
        // Minh is both a friend and a member, which lets the candidate list show that members are
        // left out. Hà is a member but no friend.
        appData["friends"] = QJsonArray{profileJson("u2", "Minh"), profileJson("u4", "Bảo"),
                                        profileJson("u5", "An")};
        // The data above must be complete by now, because this call brings it into the store that
        // the model reads.
        load();
        model.setStore(store.get());
        model.setSquadID("s1");
    }
    QStringList column(const char* role) const {
        QStringList values;
        const QHash<int, QByteArray> names = model.members()->roleNames();
        // A reverse lookup from role name to number. A name the model lacks gives 0, which is
        // Qt::DisplayRole, rather than an error. Booleans read through toString() become "true" or
        // "false", hence the string lists in the test data.
        const int key = names.key(role);
        for (int row = 0; row < model.members()->rowCount(); ++row)
            values << model.members()->data(model.members()->index(row), key).toString();
        return values;
    }
    QStringList candidateNames() const {
        QStringList names;
        const int key = model.candidates()->roleNames().key("name");
        for (int row = 0; row < model.candidates()->rowCount(); ++row)
            names << model.candidates()->data(model.candidates()->index(row), key).toString();
        return names;
    }
};

} // namespace

// QTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows for
// the test of the same name.
class TestSquadMembers : public QObject {
    Q_OBJECT

private slots:
    // What the screen offers follows the shared rules, by the user's role.
    void offersFollowTheUsersRole_data() {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QStringList>("removable"); // per member, in order
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<bool>("canInvite");
        QTest::addColumn<QStringList>("creatorColumn");
        // The creator may remove the others but not oneself. The friends arrive as Minh, Bảo, An;
        // Minh drops out as a member, and An is expected before Bảo, so the order is not that of
        // the friend list.
        QTest::newRow("the user made it")
            << "u1" << QStringList{"false", "true", "true"} << QStringList{"An", "Bảo"} << true
            << QStringList{"true", "false", "false"};
        QTest::newRow("someone else made it")
            << "u2" << QStringList{"false", "false", "false"} << QStringList{} << false
            << QStringList{"false", "true", "false"};
    }
    void offersFollowTheUsersRole() {
        QFETCH(QString, creator);
        QFETCH(QStringList, removable);
        QFETCH(QStringList, candidates);
        QFETCH(bool, canInvite);
        QFETCH(QStringList, creatorColumn);
        MembersFixture f(creator);
        QVERIFY(f.model.available());
        QCOMPARE(f.column("name"), (QStringList{"Linh", "Minh", "Hà"}));
        QCOMPARE(f.column("isMe"), (QStringList{"true", "false", "false"}));
        QCOMPARE(f.column("canRemove"), removable);
        QCOMPARE(f.column("isCreator"), creatorColumn);
        QCOMPARE(f.candidateNames(), candidates);
        QCOMPARE(f.model.canInvite(), canInvite);
        // This is about the user, not about whether the squad has a creator: with "u2" it must be
        // false although Minh's row says true.
        QCOMPARE(f.model.isCreator(), creator == "u1");
    }

    void actionsSendTheirRoute_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("body");
        QTest::newRow("add") << "add"
                             << "POST /api/rondevo/squads/s1/members"
                             << R"({"userId":"u4"})";
        QTest::newRow("remove") << "remove"
                                << "DELETE /api/rondevo/squads/s1/members/u2"
                                << "{}";
        QTest::newRow("leave") << "leave"
                               << "POST /api/rondevo/squads/s1/leave"
                               << "{}";
    }
    void actionsSendTheirRoute() {
        QFETCH(QString, action);
        QFETCH(QString, route);
        QFETCH(QString, body);
        // The default creator is u1, so the user holds the role that may add and remove.
        MembersFixture f;
        f.routes.insert(route, {200, R"({"ok":true})"});
        QSignalSpy left(&f.model, &SquadMembersViewModel::left);
        if (action == "add")
            QVERIFY(await(f.model.runAdd("u4")).value);
        else if (action == "remove")
            QVERIFY(await(f.model.runRemove("u2")).value);
        else
            QVERIFY(await(f.model.runLeave()).value);
        QCOMPARE(f.count(route), 1);
        QByteArray sent;
        for (const auto& request : f.server.requests())
            if (QString::fromLatin1(request.method + ' ' + request.target) == route)
                sent = request.body;
        // Compared as parsed JSON, so spacing and key order do not matter.
        QCOMPARE(QJsonDocument::fromJson(sent), QJsonDocument::fromJson(body.toUtf8()));
        QCOMPARE(left.count(), action == "leave" ? 1 : 0);
        QVERIFY(f.count("GET /api/rondevo/squads") >= 2); // the change is loaded back
    }

    // A refusal reaches the store's alert in the server's words, and nothing is left busy.
    void aRefusalIsShown() {
        MembersFixture f;
        // 409 stands for a refusal by the server. The awaited result is not looked at here; the
        // store's error and the busy flag carry the check.
        f.routes.insert("POST /api/rondevo/squads/s1/members",
                        {409, R"({"error":"This person is already in the squad"})"});
        await(f.model.runAdd("u4"));
        QCOMPARE(f.store->error(), QString("This person is already in the squad"));
        QVERIFY(!f.model.busy());
    }

    void anInvitationLinkGoesToTheClipboard() {
        MembersFixture f;
        const QString link = "com.tessiva.rondevo://invite/abc.1893456000.ff";
        f.routes.insert(
            "POST /api/rondevo/squads/s1/invitations",
            {200,
             QString(R"({"link":"%1","expiresAt":"2030-01-01T00:00:00Z"})").arg(link).toUtf8()});
        QSignalSpy copied(&f.model, &SquadMembersViewModel::invitationCopied);
        // One call has to do three things: keep the link and its expiry from the reply, put the
        // link on the clipboard, and emit the signal once.
        QVERIFY(await(f.model.runInvite()).value);
        QCOMPARE(f.model.invitationLink(), link);
        QCOMPARE(f.model.invitationExpiresAt(), QString("2030-01-01T00:00:00Z"));
        QCOMPARE(copied.count(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
    }
};

// The clipboard needs a GUI application object, which this macro creates in a build with Qt Gui.
// The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSquadMembers)
#include "tst_squad_members.moc"
