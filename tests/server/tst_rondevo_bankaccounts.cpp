/*
 * Drives the bank-account route of a profile over a test server and checks who can read, save and
 * delete the account. Each test builds its own RondevoWorld, so no state passes from one test or
 * data row to the next. Accounts go in through PUT and come back through the squad data of a
 * chosen viewer, decoded as SquadData. Where secrecy matters the raw reply text is searched as
 * well, since decoding would drop a number sent under an unexpected field. The last test fetches a
 * demo photo with an empty token.
 */
#include "RondevoWorld.h"
#include "seed/DemoPhotos.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Joins the parts as they are, with no JSON escaping, so arguments must hold no quotes or
// backslashes. The account number is sent as a string, which keeps the leading zeros of
// "0011001234567".
std::string accountBody(const std::string& bank, const std::string& number,
                        const std::string& name) {
    return R"({"bank":")" + bank + R"(","accountNumber":")" + number + R"(","accountName":")" +
           name + R"("})";
}

// Names the account by its owner's id alone. The caller's token is passed separately, which lets a
// test combine the owner's path with another user's token.
std::string path(const RondevoHarness::Account& who) {
    return "/api/rondevo/profiles/" + who.id + "/bank-account";
}

} // namespace

// Where a payer takes transfers: saved by its owner only, checked, and shown only to the owner
// and the owner's squad-mates.
class RondevoBankAccountsTest : public QObject {
    Q_OBJECT

private slots:
    void squadMatesSeeTheAccountAndOutsidersDoNot() {
        RondevoWorld world;
        const Reply saved = world.server.call("PUT", path(world.owner), world.owner.token,
                                              accountBody("970436", "0011001234567", "LE VAN A"));
        QCOMPARE(saved.status, 200);
        // The owner's id is not part of the request body, yet the record read back must carry it,
        // so the whole record is compared rather than the three fields sent.
        const BankAccount expected{world.owner.id, "970436", "0011001234567", "LE VAN A"};

        const SquadData mine = world.squadData(world.owner);
        // QVERIFY leaves the test on failure, so the dereference in the next step is never reached
        // without an account.
        QVERIFY(mine.bankAccountOf(world.owner.id));
        QCOMPARE(*mine.bankAccountOf(world.owner.id), expected);
        const SquadData mate = world.squadData(world.friendOfOwner);
        QVERIFY(mate.bankAccountOf(world.owner.id));
        QCOMPARE(*mate.bankAccountOf(world.owner.id), expected);
        // The outsider shares no squad with the owner; profiles never carry it.
        QVERIFY(!world.squadData(world.outsider).bankAccountOf(world.owner.id));
        // Another route is checked here: app-data must not hold the number even for the friend,
        // who does get it through the squads. The search runs on the raw text, so the field's name
        // makes no difference.
        for (const auto* who : {&world.friendOfOwner, &world.outsider})
            QVERIFY(world.server.call("GET", "/api/rondevo/app-data", who->token)
                        .body.find("0011001234567") == std::string::npos);

        // Both viewers read again after the delete, because the account must go from the
        // squad-mate's view as well as from the owner's.
        QCOMPARE(world.server.call("DELETE", path(world.owner), world.owner.token).status, 200);
        QVERIFY(!world.squadData(world.friendOfOwner).bankAccountOf(world.owner.id));
        QVERIFY(!world.squadData(world.owner).bankAccountOf(world.owner.id));
    }

    void aStrangersSquadSeesTheAccountOnlyOnceItsOwnerOpenedUp_data() {
        QTest::addColumn<QString>("ownerAction"); // what the owner does after being added
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing") << "" << false;
        // Inviting is the stranger's act, like adding the owner to the squad, so it must not open
        // the account. The two rows that expect true need a step by the owner.
        QTest::newRow("the stranger invites the owner to a meeting") << "invited" << false;
        QTest::newRow("the owner writes in the squad") << "text" << true;
        QTest::newRow("the owner accepts the stranger's invitation") << "accept" << true;
    }
    void aStrangersSquadSeesTheAccountOnlyOnceItsOwnerOpenedUp() {
        QFETCH(QString, ownerAction);
        QFETCH(bool, shown);
        RondevoWorld world;
        // The account is saved before the squad exists. When the stranger sees nothing, the reason
        // is therefore the relation between the two, not a missing account.
        QCOMPARE(world.server
                     .call("PUT", path(world.owner), world.owner.token,
                           accountBody("970436", "0011001234567", "LE VAN A"))
                     .status,
                 200);
        // Someone the owner never dealt with puts them in a squad of their own.
        const std::string squad = RondevoWorld::field(
            world.post(world.outsider, "/api/rondevo/squads",
                       R"({"name":"Strangers","emoji":"","description":"","color":"#7C3AED",)"
                       R"("memberIds":[")" +
                           world.owner.id + R"("]})"),
            "squadId");
        // An empty ownerAction matches neither this branch nor the next, which leaves the owner
        // merely added to the squad.
        if (ownerAction == "text")
            world.post(world.owner, "/api/rondevo/squads/" + squad + "/messages/text",
                       R"({"content":"hello"})");
        // Accepting needs an invitation first, so both rows create the meeting and only "accept"
        // goes on to answer it. The meeting is separate from the squad, yet accepting it opens the
        // account to the stranger's squad view.
        if (ownerAction == "invited" || ownerAction == "accept") {
            const std::string meeting =
                RondevoWorld::field(world.post(world.outsider, "/api/rondevo/meetings",
                                               world.newMeeting(world.owner.id)),
                                    "meetingId");
            if (ownerAction == "accept")
                QCOMPARE(world.server
                             .call("PATCH", "/api/rondevo/meetings/" + meeting + "/respond",
                                   world.owner.token, R"({"status":"accepted"})")
                             .status,
                         200);
        }

        const Reply seen = world.server.call("GET", "/api/rondevo/squads", world.outsider.token);
        QCOMPARE(seen.status, 200);
        const SquadData squads = SquadData::fromJson(seen.body);
        QCOMPARE(squads.bankAccountOf(world.owner.id) != nullptr, shown);
        // The decoded data and the raw text must agree: a hidden account is left out of the reply
        // itself, not just skipped by the decoder.
        QCOMPARE(seen.body.find("0011001234567") != std::string::npos, shown);
        // The owner's squad-mate of old still sees it, and the owner their own.
        QVERIFY(world.squadData(world.friendOfOwner).bankAccountOf(world.owner.id));
        QVERIFY(world.squadData(world.owner).bankAccountOf(world.owner.id));
    }

    // The friend may read the account as a squad-mate, but reading gives no right to change it.
    // The refusal is 404 rather than 403.
    void onlyTheOwnerChangesIt() {
        RondevoWorld world;
        const std::string body = accountBody("970436", "0011001234567", "LE VAN A");
        QCOMPARE(
            world.server.call("PUT", path(world.owner), world.friendOfOwner.token, body).status,
            404);
        QCOMPARE(world.server.call("DELETE", path(world.owner), world.friendOfOwner.token).status,
                 404);
        // The refused PUT must have stored nothing under the owner's name.
        QVERIFY(!world.squadData(world.owner).bankAccountOf(world.owner.id));
    }

    void accountsAreChecked_data() {
        QTest::addColumn<QString>("body");
        // A fragment of the expected error text. It is searched for within the reply body, so the
        // rest of the message may vary.
        QTest::addColumn<QString>("error");
        QTest::newRow("bank not on the list")
            << QString::fromStdString(accountBody("123456", "0011001234567", "LE VAN A"))
            << "bank must be a bank of the VietQR list";
        // Thirteen characters, within the allowed length, so the letter is what gets this number
        // refused.
        QTest::newRow("account number with letters")
            << QString::fromStdString(accountBody("970436", "00110012345A7", "LE VAN A"))
            << "accountNumber must have 6 to 19 digits";
        // Twenty digits, one more than the limit of 19.
        QTest::newRow("account number too long")
            << QString::fromStdString(accountBody("970436", "00110012345678901234", "LE VAN A"))
            << "accountNumber must have 6 to 19 digits";
        // Vietnamese letters with marks are refused rather than turned into plain A-Z.
        QTest::newRow("name with marks")
            << QString::fromStdString(accountBody("970436", "0011001234567", "LÊ VĂN A"))
            << "accountName must be 1 to 50 capital letters A-Z and single spaces";
        QTest::newRow("blank name")
            << QString::fromStdString(accountBody("970436", "0011001234567", ""))
            << "accountName must be 1 to 50 capital letters A-Z and single spaces";
        // The field is left out altogether, unlike the blank name above, and the reply only has to
        // mention its name.
        QTest::newRow("missing field") << R"({"bank":"970436","accountNumber":"0011001234567"})"
                                       << "accountName";
    }

    void accountsAreChecked() {
        QFETCH(QString, body);
        QFETCH(QString, error);
        RondevoWorld world;
        const Reply reply =
            world.server.call("PUT", path(world.owner), world.owner.token, body.toStdString());
        QCOMPARE(reply.status, 400);
        QVERIFY2(reply.body.find(error.toStdString()) != std::string::npos, reply.body.c_str());
        // A 400 must leave no partly saved account behind, even when two of the three fields were
        // valid.
        QVERIFY(!world.squadData(world.owner).bankAccountOf(world.owner.id));
    }

    void demoPhotosAreServedWithoutAToken() {
        RondevoWorld world;
        const Reply photo = world.server.call("GET", std::string(demoCoffeePhoto), "");
        QCOMPARE(photo.status, 200);
        QCOMPARE(photo.headers.at("content-type"), std::string("image/jpeg"));
        QVERIFY(photo.body.starts_with("\xFF\xD8")); // a JPEG
        // An unknown name beside the demo photo gets 404, so a request without a token is answered
        // by what exists there rather than with 401.
        QCOMPARE(world.server.call("GET", "/demo/photos/other.jpg", "").status, 404);
    }
};

// Runs the class without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RondevoBankAccountsTest)
#include "tst_rondevo_bankaccounts.moc"
