/*
 * Checks who may add, remove or invite squad members, and what a change of membership does to what
 * each person can see. `Crew` extends a prepared world with a third member and turns role names
 * such as "friend" into accounts. Tests send one request or a short series, compare the status,
 * then read the squad back through a chosen user's snapshot, so a refusal must also leave the
 * members as they were. Joining order (owner, friend, third) matters: it is compared as a list and
 * decides who inherits the squad.
 */
#include "RondevoWorld.h"
#include "records/Replies.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// The owner's squad "Crew" holds the owner (its creator), the friend and a third member.
struct Crew {
    // Has to stay declared first: the initializers of `third` and `squadPath` both read it.
    RondevoWorld world;
    RondevoHarness::Account third = world.server.signIn("Third");
    std::string squadPath = "/api/rondevo/squads/" + world.ids["squad"];

    // The third person joins through the public route, called by the owner because a plain member
    // would get 403. Joining last puts them behind the friend in the member list.
    Crew() {
        QCOMPARE(world.server
                     .call("POST", squadPath + "/members", world.owner.token,
                           R"({"userId":")" + third.id + R"("})")
                     .status,
                 200);
    }
    // A name other than the three members gives the outsider, so a misspelt role in a data row
    // would silently act as the outsider.
    const RondevoHarness::Account& account(const QString& who) const {
        if (who == "owner")
            return world.owner;
        if (who == "friend")
            return world.friendOfOwner;
        if (who == "third")
            return third;
        return world.outsider;
    }
    // Answers from that user's own snapshot, so nullopt means the user cannot see the squad,
    // whether they are not in it or it no longer exists.
    std::optional<Squad> squadAs(const RondevoHarness::Account& who) {
        for (const Squad& squad : world.squadData(who).squads)
            if (squad.id == world.ids["squad"])
                return squad;
        return std::nullopt;
    }
    // Lists the roles in the order the server keeps the ids: with the friend removed it gives
    // owner, third. It looks through the owner's eyes, so once the owner has left the result is
    // empty. Ids outside the four roles are skipped.
    QStringList members() {
        QStringList names;
        // The loop's reference to `members` keeps the Squad returned by value_or alive until the
        // loop ends.
        for (const std::string& id : squadAs(world.owner).value_or(Squad{}).members)
            for (const QString who : {"owner", "friend", "third", "outsider"})
                if (account(who).id == id)
                    names << who;
        return names;
    }
    // A fresh invitation link's token, made by `who`.
    std::string invitationToken(const RondevoHarness::Account& who) {
        const Reply reply = world.server.call("POST", squadPath + "/invitations", who.token, "{}");
        // A refusal and an unexpected link both come back as an empty string, so callers check for
        // that first. To see the status itself, post to the route directly.
        if (reply.status != 200)
            return {};
        const std::string link = SquadInvitationResponse::fromJson(reply.body).link;
        const std::string prefix = "com.tessiva.rondevo://invite/";
        // rfind with position 0 can match only at the start, which makes it a prefix test; what
        // follows the prefix is the token.
        return link.rfind(prefix, 0) == 0 ? link.substr(prefix.size()) : std::string();
    }
    // The token goes into the JSON unescaped, so it must not contain a quote or a backslash.
    Reply accept(const RondevoHarness::Account& who, const std::string& token) {
        return world.server.call("POST", "/api/rondevo/squad-invitations/accept", who.token,
                                 R"({"token":")" + token + R"("})");
    }
};

} // namespace

// Who changes a squad's members, over HTTP: the routes answer as the shared squad rules decide.
class RondevoSquadMembersTest : public QObject {
    Q_OBJECT

private slots:
    // The status depends first on who calls: someone outside the squad gets 404 for any change,
    // while a plain member without the right gets 403. Only for the creator does the target
    // matter: 409 if already in, 404 if not in, 400 for removing oneself.
    void membersChangeOnlyAsTheRulesSay_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target"); // whom the call is about
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("after");
        // In joining order. Refused calls must give back exactly this list, and an added member
        // goes to its end.
        const QStringList all{"owner", "friend", "third"};
        QTest::newRow("creator adds an outsider")
            << "owner"
            << "add"
            << "outsider" << 200 << QStringList{"owner", "friend", "third", "outsider"};
        QTest::newRow("creator adds a member again") << "owner"
                                                     << "add"
                                                     << "friend" << 409 << all;
        QTest::newRow("creator removes a member")
            << "owner"
            << "remove"
            << "friend" << 200 << QStringList{"owner", "third"};
        QTest::newRow("creator removes someone not in it") << "owner"
                                                           << "remove"
                                                           << "outsider" << 404 << all;
        QTest::newRow("creator removes themself") << "owner"
                                                  << "remove"
                                                  << "owner" << 400 << all;
        QTest::newRow("member adds an outsider") << "friend"
                                                 << "add"
                                                 << "outsider" << 403 << all;
        QTest::newRow("member removes another") << "friend"
                                                << "remove"
                                                << "third" << 403 << all;
        QTest::newRow("member removes the creator") << "friend"
                                                    << "remove"
                                                    << "owner" << 403 << all;
        // The target is empty because leaving concerns the caller; the leave branch of the test
        // never looks it up.
        QTest::newRow("member leaves") << "friend"
                                       << "leave"
                                       << "" << 200 << QStringList{"owner", "third"};
        QTest::newRow("outsider adds themself") << "outsider"
                                                << "add"
                                                << "outsider" << 404 << all;
        QTest::newRow("outsider removes a member") << "outsider"
                                                   << "remove"
                                                   << "friend" << 404 << all;
        QTest::newRow("outsider leaves") << "outsider"
                                         << "leave"
                                         << "" << 404 << all;
    }
    void membersChangeOnlyAsTheRulesSay() {
        QFETCH(QString, who);
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QStringList, after);
        Crew crew;
        // A reference into `crew`, not a copy, so `crew` has to outlive it.
        const RondevoHarness::Account& caller = crew.account(who);
        Reply reply;
        if (method == "add")
            reply = crew.world.server.call("POST", crew.squadPath + "/members", caller.token,
                                           R"({"userId":")" + crew.account(target).id + R"("})");
        else if (method == "remove")
            reply = crew.world.server.call(
                "DELETE", crew.squadPath + "/members/" + crew.account(target).id, caller.token);
        else
            reply = crew.world.server.call("POST", crew.squadPath + "/leave", caller.token, "{}");
        QCOMPARE(reply.status, status);
        // Read as the owner, which works for these rows because none of them takes the owner out.
        QCOMPARE(crew.members(), after);
    }

    // The creator leaving hands the squad to the member who has been in it longest; the last
    // one out takes the squad with them.
    void theCreatorLeavingPassesTheSquadOn() {
        Crew crew;
        QCOMPARE(
            crew.world.server.call("POST", crew.squadPath + "/leave", crew.world.owner.token, "{}")
                .status,
            200);
        // The old creator loses sight of the squad at once, so from here on it is read through the
        // friend.
        QVERIFY(!crew.squadAs(crew.world.owner));
        const std::optional<Squad> squad = crew.squadAs(crew.world.friendOfOwner);
        QVERIFY(squad);
        // The friend joined before the third member and so inherits the squad.
        QCOMPARE(squad->createdBy, crew.world.friendOfOwner.id);
        // Shows that the right moved along with the field: a friend who is a plain member gets 403
        // for this same call.
        QCOMPARE(crew.world.server
                     .call("DELETE", crew.squadPath + "/members/" + crew.third.id,
                           crew.world.friendOfOwner.token)
                     .status,
                 200);
        // The third member is out by now, so the friend is the last one in, and this leave removes
        // the squad instead of passing it on.
        QCOMPARE(crew.world.server
                     .call("POST", crew.squadPath + "/leave", crew.world.friendOfOwner.token, "{}")
                     .status,
                 200);
        QVERIFY(!crew.squadAs(crew.world.friendOfOwner));
        // Leaving a squad that is gone answers 404, the same as for someone who was never in it.
        QCOMPARE(crew.world.server
                     .call("POST", crew.squadPath + "/leave", crew.world.friendOfOwner.token, "{}")
                     .status,
                 404);
    }

    // A removed member no longer reads the conversation nor writes to it.
    void aRemovedMemberLosesTheSquad() {
        Crew crew;
        crew.world.server.call("DELETE", crew.squadPath + "/members/" + crew.third.id,
                               crew.world.owner.token);
        QVERIFY(!crew.squadAs(crew.third));
        // The squad was the third person's only one, so the whole message list has to be empty,
        // not just this squad's part of it.
        QVERIFY(crew.world.squadData(crew.third).messages.empty());
        QCOMPARE(crew.world.server
                     .call("POST", crew.squadPath + "/messages/text", crew.third.token,
                           R"({"content":"still here?"})")
                     .status,
                 404);
    }

    void anInvitationLetsANewcomerIn() {
        Crew crew;
        // A fresh account, known to nobody in the squad, so getting in rests on the invitation
        // alone.
        const auto newcomer = crew.world.server.signIn("Newcomer");
        const std::string token = crew.invitationToken(crew.world.owner);
        QVERIFY(!token.empty());
        const Reply accepted = crew.accept(newcomer, token);
        QCOMPARE(accepted.status, 200);
        // Accepting answers with the squad's id, which tells the newcomer where the link led.
        QCOMPARE(SquadResponse::fromJson(accepted.body).squadId, crew.world.ids["squad"]);
        QVERIFY(crew.squadAs(newcomer));
        // Inviter and newcomer opened up to each other: each finds the other by address now.
        QCOMPARE(crew.world.server
                     .call("POST", "/api/rondevo/profiles/lookup", crew.world.owner.token,
                           R"({"email":"Newcomer@example.test"})")
                     .status,
                 200);
        // Opening the link again once in changes nothing; nobody else gets in with it.
        QCOMPARE(crew.accept(newcomer, token).status, 200);
        // The token is now bound to the newcomer: the same person may repeat it with 200, while
        // another one gets 409 and stays out.
        const Reply reused = crew.accept(crew.world.outsider, token);
        QCOMPARE(reused.status, 409);
        QCOMPARE(reused.body,
                 std::string(
                     R"({"error":"This invitation has already been used. Ask for a new link."})"));
        QVERIFY(!crew.squadAs(crew.world.outsider));
    }

    // 400 covers tokens that were never issued in this form, and all of those share one message.
    // 410 covers genuine ones that have stopped working, and the text tells expired from
    // withdrawn.
    void badInvitationsAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("forged signature") << "forged" << 400 << "This invitation link is not valid";
        QTest::newRow("stretched expiry")
            << "stretched" << 400 << "This invitation link is not valid";
        QTest::newRow("not a token") << "garbage" << 400 << "This invitation link is not valid";
        QTest::newRow("expired") << "expired" << 410
                                 << "This invitation has expired. Ask for a new link.";
        QTest::newRow("its maker was taken out") << "maker gone" << 410
                                                 << "This invitation has been withdrawn. Ask for "
                                                    "a new link.";
        QTest::newRow("the squad is gone") << "squad gone" << 410
                                           << "This invitation has been withdrawn. Ask for a "
                                              "new link.";
    }
    void badInvitationsAreRefused() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        Crew crew;
        std::string token = crew.invitationToken(crew.world.owner);
        QVERIFY(!token.empty());
        if (kind == "forged") {
            // Changes the last character for certain: a 0 becomes 1, and anything else becomes 0.
            token.back() = token.back() == '0' ? '1' : '0';
        } else if (kind == "stretched") {
            // Replaces the field between the first two dots and leaves the rest as issued. With
            // "x.123.ab" the dots are at 1 and 5, so three characters from position 2 go, giving
            // "x.99999999999.ab". The signature was made for the old value, so the token is
            // refused as not valid, not read as one that lasts longer.
            const std::size_t first = token.find('.'), second = token.find('.', first + 1);
            token.replace(first + 1, second - first - 1, "99999999999");
        } else if (kind == "garbage") {
            token = "hello";
        } else if (kind == "expired") {
            // Moves the server's clock, not the real one. A link is already dead at exactly seven
            // days.
            crew.world.server.advance(std::chrono::hours(24 * 7));
        } else if (kind == "maker gone") {
            // The squad lives on under the friend, so what ends the link is that its maker is no
            // longer a member.
            crew.world.server.call("POST", crew.squadPath + "/leave", crew.world.owner.token, "{}");
        } else if (kind == "squad gone") {
            // The others have to go first: if the owner left while they were still in, the squad
            // would pass to the friend instead of disappearing. Removing them also needs the
            // owner's rights, which end with leaving.
            for (const auto* who : {&crew.world.friendOfOwner, &crew.third})
                crew.world.server.call("DELETE", crew.squadPath + "/members/" + who->id,
                                       crew.world.owner.token);
            crew.world.server.call("POST", crew.squadPath + "/leave", crew.world.owner.token, "{}");
        }
        // Signs in after the clock has moved, so the newcomer's own session is fresh and only the
        // invitation is old.
        const auto newcomer = crew.world.server.signIn("Newcomer");
        const Reply reply = crew.accept(newcomer, token);
        QCOMPARE(reply.status, status);
        // Compares the whole body, so an extra field or a changed wording fails too.
        QCOMPARE(QString::fromStdString(reply.body), R"({"error":")" + error + R"("})");
        QVERIFY(!crew.squadAs(newcomer));
    }

    // Links are counted per user in a day, only those made; the day over, links come again.
    void invitationLinksAreRateLimited() {
        Crew crew;
        // Each of the 30 must yield a token, so the limit cannot set in early; the next request is
        // the first one refused.
        for (int i = 0; i < 30; ++i)
            QVERIFY(!crew.invitationToken(crew.world.owner).empty());
        // Posted directly because `invitationToken` turns a refusal into an empty string and would
        // hide the 429.
        const Reply refused = crew.world.server.call("POST", crew.squadPath + "/invitations",
                                                     crew.world.owner.token, "{}");
        QCOMPARE(refused.status, 429);
        // A full 24 hours is enough to free the count again; the owner's session still works after
        // it.
        crew.world.server.advance(std::chrono::hours(24));
        QVERIFY(!crew.invitationToken(crew.world.owner).empty());
    }

    // Only the creator hands out links to the squad.
    void aMemberCannotInvite() {
        Crew crew;
        // The friend is a member and can see the squad, hence 403 and not the 404 an outsider
        // gets.
        QCOMPARE(
            crew.world.server
                .call("POST", crew.squadPath + "/invitations", crew.world.friendOfOwner.token, "{}")
                .status,
            403);
    }
};

// Generates a main that runs the private slots in turn, calling those with a matching _data
// function once per row.
QTEST_GUILESS_MAIN(RondevoSquadMembersTest)
#include "tst_rondevo_squad_members.moc"
