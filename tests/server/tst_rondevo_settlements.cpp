/*
 * Drives the server through its HTTP routes to check how payments between squad members change
 * what each one owes. `Crew` builds the starting point: it signs people in, creates the squad,
 * then posts four bills, in that order because each step needs ids from the one before. Tests pay,
 * confirm or undo through its helpers, read the balances back and flatten them with `describe`
 * into one line of text. That line is compared with `before` or with a variant worked out by hand.
 * Each test function and each data row builds its own `Crew`, so it starts again from those four
 * bills.
 */
#include "RondevoHarness.h"
#include "money/Balances.h"
#include "records/Squad.h"

#include <QTest>

#include <map>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Five friends in one squad with four bills between them, and one outsider in a squad of
// their own. By hand, in VND: a +27500, b +17500, c -50000, d +47500, e -42500; in USD
// a -3.34, b -3.33, c +6.67. No two amounts are equal at any step of the plan, so the plans
// below do not depend on the random ids.
struct Crew {
    RondevoHarness server;
    // Keyed by the letters a to e. Tests speak in letters; `call` and `pay` turn them into tokens
    // and ids, and `nameOf` turns ids back into letters.
    std::map<char, RondevoHarness::Account> people;
    RondevoHarness::Account outsider;
    std::string squad;
    std::string outsiderSquad;

    Crew() {
        for (char name : std::string("abcde"))
            people[name] = server.signIn(std::string(1, name));
        outsider = server.signIn("Outsider");
        // The creator is left out of memberIds: a joins by creating the squad and still appears in
        // its balances.
        std::string members;
        for (char name : std::string("bcde"))
            members += (members.empty() ? "\"" : ",\"") + people[name].id + "\"";
        squad = field(call('a', "POST", "/api/rondevo/squads",
                           R"({"name":"Crew","emoji":"","description":"","color":"#7C3AED",)"
                           R"("memberIds":[)" +
                               members + "]}"),
                      "squadId");
        outsiderSquad = field(server.call("POST", "/api/rondevo/squads", outsider.token,
                                          R"({"name":"Solo","emoji":"","description":"",)"
                                          R"("color":"#7C3AED","memberIds":[]})"),
                              "squadId");
        // Worked for VND: 100000 over five gives a +80000 and the others -20000. Then 90000 over
        // abc makes a 50000, b 40000 and c -50000, and 90000 over abde ends at a 27500, b 17500, d
        // 47500 and e -42500. The first bill has to stay first, because
        // aShareMarkedPaidCountsAsSettled picks it as message 0.
        postBill('a', 100000, "VND", "abcde");
        postBill('b', 90000, "VND", "abc");
        // 10 USD does not divide by three: a's share is 3.34, b's and c's are 3.33, so c, who
        // paid, is owed 6.67. It also puts a second currency beside VND, to show that the two are
        // kept apart.
        postBill('c', 10, "USD", "abc");
        postBill('d', 90000, "VND", "abde");
    }

    void postBill(char payer, double total, const std::string& currency,
                  const std::string& sharers) {
        std::vector<std::string> ids;
        for (char name : sharers)
            ids.push_back(people[name].id);
        const auto bill = Bill::equalSplit("Dinner", total, currency, people[payer].id, ids);
        const Reply reply = call(payer, "POST", "/api/rondevo/squads/" + squad + "/messages/bill",
                                 R"({"bill":)" + bill->toJson() + "}");
        // qFatal ends the whole run: with a bill missing, the expected balances would no longer
        // hold and later failures would only mislead.
        if (reply.status != 200)
            qFatal("bill refused: %s", reply.body.c_str());
    }

    // 'x' stands for the outsider, other letters for someone in `people`. That lookup uses
    // operator[], which adds an empty account for an unknown letter, so pass only a to e or x.
    Reply call(char who, const std::string& method, const std::string& target,
               const std::string& body = "{}") {
        return server.call(method, target, who == 'x' ? outsider.token : people[who].token, body);
    }

    // The payer is the caller, so the body names just the payee, the currency and the amount. With
    // 17 significant digits a double survives printing and parsing unchanged, so 47501 or 0.005 is
    // judged as written, not after rounding.
    Reply pay(char from, char to, double amount, const std::string& currency = "VND") {
        return call(from, "POST", "/api/rondevo/squads/" + squad + "/settlements",
                    R"({"to":")" + people[to].id + R"(","currency":")" + currency +
                        R"(","amount":)" + QByteArray::number(amount, 'g', 17).toStdString() + "}");
    }

    char nameOf(const std::string& id) {
        for (const auto& [name, account] : people)
            if (account.id == id)
                return name;
        // An id from outside `people` shows up as '?' in the text, so it fails the comparison
        // instead of being dropped.
        return '?';
    }

    // "VND a=35000,b=25000 | c>a:35000; USD ..."
    QString describe(const SquadBalances& balances) {
        // Keeps the order in which everything arrives, so comparing the text also checks the order
        // of currencies, members and transfers. Members at zero are printed too, as in d=0.
        QStringList sections;
        for (const CurrencyBalances& section : balances.currencies) {
            QStringList nets, plan;
            for (const BalanceLine& line : section.balances)
                nets << QString("%1=%2").arg(nameOf(line.userId)).arg(line.net);
            for (const TransferLine& line : section.transfers)
                plan << QString("%1>%2:%3")
                            .arg(nameOf(line.from))
                            .arg(nameOf(line.to))
                            .arg(line.amount);
            sections << QString::fromStdString(section.currency) + " " + nets.join(',') + " | " +
                            plan.join(',');
        }
        return sections.join("; ");
    }

    // A refusal ends the run, so a test that expects one has to go through `call` and look at the
    // status itself.
    SquadBalances balances(char who = 'a') {
        const Reply reply = call(who, "GET", "/api/rondevo/squads/" + squad + "/balances");
        if (reply.status != 200)
            qFatal("balances refused: %s", reply.body.c_str());
        return SquadBalances::fromJson(reply.body);
    }

    SquadData snapshot(char who) {
        return SquadData::fromJson(call(who, "GET", "/api/rondevo/squads").body);
    }

    // Needs a recorded payment: value() throws if the settlements are absent, and back() is
    // undefined on an empty list. It also relies on the newest settlement being last.
    Settlement lastSettlement() { return snapshot('a').settlements.value().back(); }

    // A plain text search, not JSON parsing: it finds the quoted name, colon and opening quote
    // without spaces, then takes everything up to the next quote. From {"squadId":"s1"} it returns
    // s1. It suits string values without escaped quotes, such as ids.
    static std::string field(const Reply& reply, const std::string& name) {
        const std::string key = "\"" + name + "\":\"";
        const std::size_t at = reply.body.find(key);
        if (at == std::string::npos)
            qFatal("no %s in %s", name.c_str(), reply.body.c_str());
        const std::size_t start = at + key.size();
        return reply.body.substr(start, reply.body.find('"', start) - start);
    }
};

// The plan pairs the largest debt with the largest credit and repeats. c owes 50000 and d is due
// 47500, so c pays d 47500 and still owes 2500. Now e's 42500 is the largest debt: it covers a's
// 27500, then 15000 of b's 17500. The last 2500 from c closes b.
const QString before = "USD a=-3.34,b=-3.33,c=6.67,d=0,e=0 | a>c:3.34,b>c:3.33; "
                       "VND a=27500,b=17500,c=-50000,d=47500,e=-42500 | "
                       "c>d:47500,e>a:27500,e>b:15000,c>b:2500";

} // namespace

// Payments between squad-mates and the balances the server derives from them and the bills.
class RondevoSettlementsTest : public QObject {
    Q_OBJECT

private slots:
    void balancesAreDerivedFromTheBills() {
        Crew crew;
        // e neither created the squad nor paid a bill, and still reads the full table.
        QCOMPARE(crew.describe(crew.balances('e')), before);
    }

    // What the app computes from its own snapshot is what the server answers, for every member.
    void theSnapshotGivesTheSameBalances() {
        Crew crew;
        // Afterwards c owes 30000 and d is due 27500, level with a, so whom e pays first can
        // depend on the random ids. That is why the second payment is read from the plan instead
        // of being written out.
        QCOMPARE(crew.pay('c', 'd', 20000).status, 200);
        // Then half of whatever the plan asks first.
        const TransferLine next = crew.balances().currencies.at(1).transfers.at(0);
        // Section 1 is VND, since USD comes first. The first transfer is 27500 whichever way the
        // tie falls, and half of it, 13750, is still a whole dong; a fraction would be refused.
        QCOMPARE(crew.pay(crew.nameOf(next.from), crew.nameOf(next.to), next.amount / 2).status,
                 200);
        for (char who : std::string("abcde")) {
            const SquadData data = crew.snapshot(who);
            QVERIFY(data.settlements);
            QCOMPARE(data.settlements->size(), std::size_t(2));
            // This is the app's path: squad, messages and settlements from one member's snapshot
            // go in, and the server's answer to that member must come out. squads.at(0) is the
            // right one because these five belong to a single squad.
            QCOMPARE(toSquadBalances(crew.squad, squadLedgers(data.squads.at(0), data.messages,
                                                              *data.settlements)),
                     crew.balances(who));
        }
    }

    void aPaymentMovesTheBalancesAndShowsInTheConversation() {
        Crew crew;
        QCOMPARE(crew.pay('c', 'd', 47500).status, 200);
        const Settlement recorded = crew.lastSettlement();
        QCOMPARE(recorded.state.value(), SettlementState::Recorded);
        QCOMPARE(recorded.from, crew.people['c'].id);
        // 47500 is the whole c>d transfer, so d drops to 0 and c to -2500. The largest debt is now
        // e's, which moves e's transfers ahead of c's.
        QCOMPARE(crew.describe(crew.balances()),
                 QString("USD a=-3.34,b=-3.33,c=6.67,d=0,e=0 | a>c:3.34,b>c:3.33; "
                         "VND a=27500,b=17500,c=-2500,d=0,e=-42500 | "
                         "e>a:27500,e>b:15000,c>b:2500"));
        const SquadData data = crew.snapshot('b');
        // The payment is the newest message, sent in the payer's name, and its content is the
        // settlement's id instead of readable text.
        const SquadMessage& last = data.messages.back();
        QCOMPARE(last.type, std::string("settlement"));
        QCOMPARE(last.content, recorded.id);
        QCOMPARE(last.userId, crew.people['c'].id);
        QCOMPARE(last.squadId, crew.squad);
        // The outsider sees neither the payment nor its message.
        const SquadData outside = crew.snapshot('x');
        // The list has to be present as well as empty; an absent one fails here.
        QVERIFY(outside.settlements && outside.settlements->empty());
        for (const SquadMessage& message : outside.messages)
            QVERIFY(message.type != "settlement");
    }

    // A marked share and a payment for it would count twice; the share alone settles it.
    void aShareMarkedPaidCountsAsSettled() {
        Crew crew;
        // Message 0 is the 100000 bill, in which e's share is 20000, owed to a.
        const SquadData data = crew.snapshot('e');
        QCOMPARE(crew.call('e', "PATCH",
                           "/api/rondevo/squads/messages/" + data.messages.at(0).id + "/bill-paid")
                     .status,
                 200);
        // The 20000 takes e from -42500 to -22500 and a from 27500 to 7500. b is now due more than
        // a, so e pays b first, and c's leftover 2500 goes to a instead of b.
        QCOMPARE(crew.describe(crew.balances()),
                 QString("USD a=-3.34,b=-3.33,c=6.67,d=0,e=0 | a>c:3.34,b>c:3.33; "
                         "VND a=7500,b=17500,c=-50000,d=47500,e=-22500 | "
                         "c>d:47500,e>b:17500,e>a:5000,c>a:2500"));
    }

    // 409 means a well-formed payment that the plan does not hold, 400 one that is wrong whatever
    // the balances are. The form decides first: 2e12 is also more than c owes, yet it answers 400.
    void paymentsThePlanDoesNotAskAreRefused_data() {
        QTest::addColumn<char>("from");
        QTest::addColumn<char>("to");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("status");

        // One dong above the 47500 that c>d allows.
        QTest::newRow("more than owed") << 'c' << 'd' << 47501.0 << "VND" << 409;
        QTest::newRow("someone else's debt") << 'a' << 'd' << 100.0 << "VND" << 409;
        QTest::newRow("a creditor paying") << 'd' << 'c' << 100.0 << "VND" << 409;
        // c has a debt and a has a credit, but the plan sends c's money to d and b only.
        QTest::newRow("to a member the plan does not pay") << 'c' << 'a' << 100.0 << "VND" << 409;
        QTest::newRow("another currency") << 'c' << 'd' << 3.0 << "USD" << 409;
        QTest::newRow("a currency never used") << 'c' << 'd' << 100.0 << "JPY" << 409;
        QTest::newRow("zero") << 'c' << 'd' << 0.0 << "VND" << 400;
        QTest::newRow("negative") << 'c' << 'd' << -5000.0 << "VND" << 400;
        QTest::newRow("over the limit") << 'c' << 'd' << 2e12 << "VND" << 400;
        QTest::newRow("part of a dong") << 'c' << 'd' << 0.5 << "VND" << 400;
        // a>c is a real USD transfer, so the half cent alone causes the refusal.
        QTest::newRow("part of a cent") << 'a' << 'c' << 0.005 << "USD" << 400;
        QTest::newRow("lower-case code") << 'c' << 'd' << 100.0 << "vnd" << 400;
        QTest::newRow("to oneself") << 'c' << 'c' << 100.0 << "VND" << 400;
    }
    void paymentsThePlanDoesNotAskAreRefused() {
        QFETCH(char, from);
        QFETCH(char, to);
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(int, status);
        Crew crew;
        const Reply reply = crew.pay(from, to, amount, currency.toStdString());
        QCOMPARE(reply.status, status);
        // A refusal must leave no trace, neither in the balances nor in the list of settlements.
        QCOMPARE(crew.describe(crew.balances()), before);
        QVERIFY(crew.snapshot('a').settlements->empty());
    }

    // The app sends a payment again with the same key when the network lost the reply.
    void aPaymentSentTwiceIsRecordedOnce() {
        Crew crew;
        const std::string body =
            "{\"to\":\"" + crew.people['d'].id + "\",\"currency\":\"VND\",\"amount\":20000}";
        const std::map<std::string, std::string> key{{"Idempotency-Key", "pay-d-once"}};
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Goes to the harness directly because `call` has no parameter for headers.
            const Reply reply =
                crew.server.call("POST", "/api/rondevo/squads/" + crew.squad + "/settlements",
                                 crew.people['c'].token, body, "application/json", key);
            QCOMPARE(reply.status, 200);
        }
        // Both sends answer 200, so the status cannot tell a replay from a second payment; the
        // count can.
        QCOMPARE(crew.snapshot('c').settlements->size(), std::size_t(1));
    }

    void paymentsToOutsidersAndOtherSquadsAreRefused() {
        Crew crew;
        // Written out because `pay` looks the payee up in `people`, which does not hold the
        // outsider. A payee from outside the squad is a 400, not a 409.
        QCOMPARE(crew.server
                     .call("POST", "/api/rondevo/squads/" + crew.squad + "/settlements",
                           crew.people['c'].token,
                           R"({"to":")" + crew.outsider.id + R"(","currency":"VND","amount":100})")
                     .status,
                 400);
        // Callers from outside a squad get 404 for reading and paying alike, even if they belong
        // to another squad.
        QCOMPARE(crew.call('x', "GET", "/api/rondevo/squads/" + crew.squad + "/balances").status,
                 404);
        QCOMPARE(
            crew.call('a', "GET", "/api/rondevo/squads/" + crew.outsiderSquad + "/balances").status,
            404);
        QCOMPARE(
            crew.call('x', "POST", "/api/rondevo/squads/" + crew.squad + "/settlements",
                      R"({"to":")" + crew.people['a'].id + R"(","currency":"VND","amount":100})")
                .status,
            404);
        QCOMPARE(crew.describe(crew.balances()), before);
    }

    // Each row answers the same payment (c paid d 47500) in turn; the balances after the last
    // answer tell whether it still counts.
    void onlyThePayeeAnswersAPayment_data() {
        QTest::addColumn<QString>("answers"); // "who:confirm|undo=status ..."
        QTest::addColumn<bool>("counts");

        // A payment counts as soon as it is recorded, and only the payee's undo takes it out. A
        // confirmed payment can still be undone, but an undone one is final, and repeating an
        // answer gives 409.
        QTest::newRow("confirmed") << "d:confirm=200" << true;
        QTest::newRow("undone") << "d:undo=200" << false;
        QTest::newRow("confirmed, then undone") << "d:confirm=200 d:undo=200" << false;
        QTest::newRow("confirmed twice") << "d:confirm=200 d:confirm=409" << true;
        QTest::newRow("undone, then confirmed") << "d:undo=200 d:confirm=409" << false;
        QTest::newRow("undone twice") << "d:undo=200 d:undo=409" << false;
        QTest::newRow("the payer confirms") << "c:confirm=403" << true;
        QTest::newRow("the payer undoes") << "c:undo=403" << true;
        QTest::newRow("another member confirms") << "e:confirm=403 e:undo=403" << true;
        QTest::newRow("an outsider") << "x:confirm=404 x:undo=404" << true;
    }
    void onlyThePayeeAnswersAPayment() {
        QFETCH(QString, answers);
        QFETCH(bool, counts);
        Crew crew;
        QCOMPARE(crew.pay('c', 'd', 47500).status, 200);
        const Settlement recorded = crew.lastSettlement();
        for (const QString& answer : answers.split(' ')) {
            // From "d:confirm=200", `who` is d, mid(2) leaves "confirm=200", and the parts around
            // the = are the action and the expected status.
            const char who = answer.at(0).toLatin1();
            const QString action = answer.mid(2).section('=', 0, 0);
            const int status = answer.section('=', 1).toInt();
            const Reply reply = crew.call(who, "PATCH",
                                          "/api/rondevo/squads/settlements/" + recorded.id + "/" +
                                              action.toStdString());
            QVERIFY2(reply.status == status, qPrintable(answer + " " + reply.body.c_str()));
        }
        // Drops the USD section, which comes first and does not change here.
        const QString vnd = crew.describe(crew.balances()).section("; ", 1);
        // Both outcomes are checked because one is not enough: with `counts` false, the first line
        // would also accept balances that match neither state.
        QCOMPARE(vnd.startsWith("VND a=27500,b=17500,c=-2500,d=0,"), counts);
        QCOMPARE(vnd.startsWith("VND a=27500,b=17500,c=-50000,d=47500,"), !counts);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc file has to be included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(RondevoSettlementsTest)
#include "tst_rondevo_settlements.moc"
