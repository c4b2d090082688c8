#include "RondevoWorld.h"
#include "base/Clock.h"
#include "records/Replies.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

std::string squadBody(const std::string& name, const std::string& colour,
                      const std::string& memberIds) {
    return R"({"name":")" + name + R"(","emoji":"","description":"","color":")" + colour +
           R"(","memberIds":)" + memberIds + "}";
}

const std::string purple = "#7C3AED";

} // namespace

// Squads and their conversation: creating, posting, bills, reactions and paying one's share.
class RondevoSquadsTest : public QObject {
    Q_OBJECT

    static SquadMessage messageWithId(const SquadData& data, const std::string& id) {
        for (const SquadMessage& message : data.messages)
            if (message.id == id)
                return message;
        qFatal("message %s missing", id.c_str());
    }

private slots:
    void aNewSquadListsItsCreatorFirstAndReachesEveryMember() {
        RondevoWorld world;
        std::string body = squadBody(
            "Runners", purple, "[\"" + world.outsider.id + "\",\"" + world.outsider.id + "\"]");
        body.replace(body.find(R"("emoji":"")"), 10, R"("emoji":"🏃")");
        body.replace(body.find(R"("description":"")"), 16, R"("description":"Sunday runs")");
        const std::string id =
            RondevoWorld::field(world.post(world.owner, "/api/rondevo/squads", body), "squadId");
        const SquadData seen = world.squadData(world.outsider);
        QCOMPARE(seen.squads.size(), std::size_t(1));
        const Squad expected{id,
                             "Runners",
                             "🏃",
                             "Sunday runs",
                             purple,
                             {world.owner.id, world.outsider.id},
                             world.owner.id,
                             formatTimestamp(world.server.now())};
        QCOMPARE(seen.squads.front(), expected);
        QVERIFY(world.squadData(world.friendOfOwner).squads.size() == 1); // only the world's squad
    }

    void squadBodiesAreChecked_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, const std::string& body, const char* error) {
            QTest::newRow(name) << QString::fromStdString(body) << error;
        };
        row("blank name", squadBody(" ", purple, "[]"), "Squad name is required");
        row("colour by name", squadBody("A", "purple", "[]"),
            "color must be a colour written #RRGGBB");
        row("unknown member", squadBody("A", purple, "[\"ghost\"]"),
            "Every member must be an existing user");
        row("member ids not texts", squadBody("A", purple, "[1]"),
            "memberIds must be a list of texts");
        std::string nameless = squadBody("A", purple, "[]");
        nameless.erase(1, nameless.find(',')); // drops "name":"A",
        row("name missing", nameless, "name must be a text");
    }
    void squadBodiesAreChecked() {
        QFETCH(QString, body);
        QFETCH(QString, error);
        RondevoWorld world;
        const Reply response =
            world.server.call("POST", "/api/rondevo/squads", world.owner.token, body.toStdString());
        QCOMPARE(response.status, 400);
        QCOMPARE(QString::fromStdString(Failure::fromJson(response.body).error), error);
    }

    void messagesArriveInOrderAndPhotoLinksMustBeHttps_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("text") << "text"
                              << R"({"content":"Tối nay nhé"})" << 200;
        QTest::newRow("blank text") << "text"
                                    << R"({"content":"  \n"})" << 400;
        QTest::newRow("https photo") << "image"
                                     << R"({"imageUrl":"https://example.test/p.jpg"})" << 200;
        QTest::newRow("http photo") << "image"
                                    << R"({"imageUrl":"http://example.test/p.jpg"})" << 400;
        QTest::newRow("photo link of another type") << "image"
                                                    << R"({"imageUrl":7})" << 400;
    }
    void messagesArriveInOrderAndPhotoLinksMustBeHttps() {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        QFETCH(int, status);
        RondevoWorld world;
        const Reply response = world.server.call(
            "POST", world.fill("/api/rondevo/squads/{squad}/messages/") + kind.toStdString(),
            world.friendOfOwner.token, body.toStdString());
        QCOMPARE(response.status, status);
        const SquadData data = world.squadData(world.owner);
        QCOMPARE(data.messages.size(), std::size_t(status == 200 ? 3 : 2));
        if (status == 200) {
            const SquadMessage& last = data.messages.back();
            QCOMPARE(QString::fromStdString(last.type), kind);
            QCOMPARE(last.userId, world.friendOfOwner.id);
            QVERIFY(body.toStdString().find(last.content) != std::string::npos);
        }
    }

    void billsAreCheckedAndOnlyThePayersShareStartsPaid() {
        RondevoWorld world;
        const std::string path = world.fill("/api/rondevo/squads/{squad}/messages/bill");
        const std::string bad = world.fill(
            R"({"bill":{"title":"Taxi","total":100,"currency":"VND","paidBy":"{user}",)"
            R"("splits":[{"userId":"{user}","amount":50,"paid":true},{"userId":"{friend}","amount":40,"paid":false}]}})");
        QCOMPARE(world.server.call("POST", path, world.owner.token, bad).status, 400);

        // The friend claims to have paid already: only the payer's own share may start paid.
        const std::string claim = world.fill(
            R"({"bill":{"title":"Taxi","total":90,"currency":"VND","paidBy":"{user}",)"
            R"("splits":[{"userId":"{user}","amount":45,"paid":false},{"userId":"{friend}","amount":45,"paid":true}]}})");
        QCOMPARE(world.server.call("POST", path, world.owner.token, claim).status, 200);
        const Bill bill = *world.squadData(world.owner).messages.back().bill;
        const std::vector<BillSplit> splits{{world.owner.id, 45, true},
                                            {world.friendOfOwner.id, 45, false}};
        QCOMPARE(bill.splits, splits);
        QCOMPARE(world.squadData(world.owner).messages.back().content, std::string("Taxi"));
    }

    void payingMarksOnlyTheCallersShare_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::newRow("a share in the bill") << "{bill}" << 200;
        QTest::newRow("a text message") << "{message}" << 409;
    }
    void payingMarksOnlyTheCallersShare() {
        QFETCH(QString, message);
        QFETCH(int, status);
        RondevoWorld world;
        const Reply response = world.server.call(
            "PATCH",
            world.fill("/api/rondevo/squads/messages/" + message.toStdString() + "/bill-paid"),
            world.friendOfOwner.token);
        QCOMPARE(response.status, status);
        const Bill bill = *messageWithId(world.squadData(world.owner), world.ids["bill"]).bill;
        QCOMPARE(bill.splits.at(0).paid, true); // the owner paid the whole bill
        QCOMPARE(bill.splits.at(1).paid, status == 200);
    }

    void aMemberWithoutAShareCannotPay() {
        RondevoWorld world;
        const std::string squad = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/squads",
                       squadBody("Trio", purple, "[\"" + world.outsider.id + "\"]")),
            "squadId");
        world.post(world.owner, "/api/rondevo/squads/" + squad + "/messages/bill",
                   R"({"bill":{"title":"Solo","total":5,"currency":"USD","paidBy":")" +
                       world.owner.id + R"(","splits":[{"userId":")" + world.owner.id +
                       R"(","amount":5,"paid":true}]}})");
        const std::string bill = world.squadData(world.outsider).messages.back().id;
        const Reply response = world.server.call(
            "PATCH", "/api/rondevo/squads/messages/" + bill + "/bill-paid", world.outsider.token);
        QCOMPARE(response.status, 409);
    }

    void aSecondTapOfTheSameEmojiTakesTheReactionBack() {
        RondevoWorld world;
        const std::string path = world.fill("/api/rondevo/squads/messages/{message}/reactions");
        world.post(world.owner, path, R"({"emoji":"👍"})");
        world.post(world.friendOfOwner, path, R"({"emoji":"❤️"})");
        world.post(world.friendOfOwner, path, R"({"emoji":"👍"})");
        std::vector<Reaction> expected{{"👍", {world.owner.id, world.friendOfOwner.id}},
                                       {"❤️", {world.friendOfOwner.id}}};
        QCOMPARE(*messageWithId(world.squadData(world.owner), world.ids["message"]).reactions,
                 expected);

        world.post(world.owner, path, R"({"emoji":"👍"})");
        world.post(world.friendOfOwner, path, R"({"emoji":"❤️"})");
        expected = {{"👍", {world.friendOfOwner.id}}};
        QCOMPARE(*messageWithId(world.squadData(world.owner), world.ids["message"]).reactions,
                 expected);
    }
};

QTEST_GUILESS_MAIN(RondevoSquadsTest)
#include "tst_rondevo_squads.moc"
