/*
 * Checks how squad bills and payments become net balances per currency, and how those balances
 * become a short list of transfers. The table tests write input and expected output as compact
 * strings: `nets` and `events` parse the input, and the `describe` overloads print results for
 * comparison. A randomised test then checks properties that hold for whatever ledger comes out,
 * and the last tests cover the major-unit form and the JSON round trips. Ledger and transfer
 * amounts are whole smallest units, while bills and payments are entered in major units.
 */
#include "money/Balances.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

using namespace rondevo;

namespace {

// "a=30,b=-10" -> nets in that order.
std::vector<MemberNet> nets(const QString& text) {
    // Empty parts are skipped, so an empty string gives no nets. Each remaining entry needs its
    // "=", because both halves are indexed without a check.
    std::vector<MemberNet> out;
    for (const QString& entry : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList pair = entry.split('=');
        out.push_back({pair[0].toStdString(), pair[1].toLongLong()});
    }
    return out;
}

// Writes each transfer as "from>to:amount" in plan order, so a comparison also fails when the
// right payments come in the wrong order. The amount needs its own `arg` call because the overload
// taking several arguments accepts strings only.
QString describe(const std::vector<Transfer>& plan) {
    QStringList parts;
    for (const Transfer& transfer : plan)
        parts << QString("%1>%2:%3")
                     .arg(QString::fromStdString(transfer.from),
                          QString::fromStdString(transfer.to))
                     .arg(transfer.amount);
    return parts.join(',');
}

// A ledger with an empty plan still prints its separator, which is why an expected text such as
// "VND a=0,b=0,c=0 | " ends in a blank.
QString describe(const std::vector<CurrencyLedger>& ledgers) {
    QStringList sections;
    for (const CurrencyLedger& ledger : ledgers) {
        QStringList members;
        for (const MemberNet& member : ledger.members)
            members << QString("%1=%2").arg(QString::fromStdString(member.userId)).arg(member.net);
        sections << QString::fromStdString(ledger.currency) + " " + members.join(',') + " | " +
                        describe(ledger.plan);
    }
    return sections.join("; ");
}

// One event per entry:
//   "bill CUR payer total a,b,c [paid-members]"  an equal split as the composer makes it
//   "pay CUR from to amount state"               a payment between members
//   "other CUR payer total a,b"                  a bill of another squad
struct Events {
    // Bills travel as squad messages and payments as settlements, the two inputs `squadLedgers`
    // takes.
    std::vector<SquadMessage> messages;
    std::vector<Settlement> settlements;
};

// One counter numbers both kinds of entry, so no id repeats within a scenario. Words are read by
// position: "pay VND b a 30 recorded" becomes a settlement of 30 from b to a. Anything whose first
// word is not "pay" is read as a bill.
Events events(const QStringList& lines) {
    Events out;
    int next = 0;
    for (const QString& line : lines) {
        const QStringList words = line.split(' ');
        const std::string id = std::to_string(++next);
        if (words[0] == "pay") {
            // The state goes through `fromWire` as plain text, so a scenario can also use a word
            // the enum lacks, such as "disputed".
            out.settlements.push_back({id, "s", words[2].toStdString(), words[3].toStdString(),
                                       words[1].toStdString(), words[4].toDouble(),
                                       Wire<SettlementState>::fromWire(words[5].toStdString()),
                                       "2027-01-02T10:00:00Z"});
            continue;
        }
        std::vector<std::string> members;
        for (const QString& member : words[4].split(','))
            members.push_back(member.toStdString());
        // The order of the sharers matters for the expected figures, since it decides who carries
        // a remainder unit.
        auto bill = Bill::equalSplit("Dinner", words[3].toDouble(), words[1].toStdString(),
                                     words[2].toStdString(), members);
        // A line that makes no bill is a mistake in the test table, so the run aborts and names
        // the line.
        if (!bill)
            qFatal("no bill from %s", qPrintable(line));
        // The sixth word is optional; the members it lists get their shares marked paid, on top of
        // whatever the split already marked.
        if (words.size() > 5)
            for (BillSplit& split : bill->splits)
                if (words[5].split(',').contains(QString::fromStdString(split.userId)))
                    split.paid = true;
        // Only the squad id differs for "other"; the bill itself is built in the same way.
        const std::string squadId = words[0] == "other" ? "elsewhere" : "s";
        out.messages.push_back({id, squadId, bill->paidBy, "bill", bill->title, *bill,
                                "2027-01-02T10:00:00Z", std::nullopt});
    }
    return out;
}

// The id must stay "s", the one `events` writes into its records, or the ledgers would leave them
// out. The members a, b and c also fix the order of the expected balances.
const Squad squad{"s", "Team", "👥", "", "#112233", {"a", "b", "c"}, "a", "2027-01-01T00:00:00Z"};

} // namespace

class TestBalances : public QObject {
    Q_OBJECT

private slots:
    // A positive net is money to receive, a negative one money to pay.
    void simplifies_data() {
        QTest::addColumn<QString>("nets");
        QTest::addColumn<QString>("plan");

        QTest::newRow("nothing owed") << "a=0,b=0"
                                      << "";
        QTest::newRow("one pair") << "a=25,b=-25"
                                  << "b>a:25";
        QTest::newRow("two debtors, largest first") << "a=30,b=-10,c=-20"
                                                    << "c>a:20,b>a:10";
        QTest::newRow("two creditors, largest first") << "a=-30,b=10,c=20"
                                                      << "a>c:20,a>b:10";
        QTest::newRow("equal creditors by id") << "c=10,b=10,a=-20"
                                               << "a>b:10,a>c:10";
        QTest::newRow("equal debtors by id") << "z=20,y=-10,x=-10"
                                             << "x>z:10,y>z:10";
        // The largest debtor and creditor are chosen anew after each payment. c pays a 30, leaving
        // a=20; d pays a 20, as a precedes b at equal amounts, leaving d=-5. Now e=-15 is the
        // larger debtor and pays b 15, and d pays b the last 5.
        QTest::newRow("a remainder is matched again") << "a=50,b=20,c=-30,d=-25,e=-15"
                                                      << "c>a:30,d>a:20,e>b:15,d>b:5";
        QTest::newRow("pairs that cancel use one payment each") << "a=7,b=-7,c=3,d=-3"
                                                                << "b>a:7,d>c:3";
    }

    void simplifies() {
        QFETCH(QString, nets);
        QFETCH(QString, plan);
        // The fetched variable hides the function of the same name, hence the `::`.
        QCOMPARE(describe(simplifyTransfers(::nets(nets))), plan);
    }

    // Expected figures are in smallest units: 5 USD appears as 500, while VND and JPY amounts keep
    // their value.
    void ledgers_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("ledgers");

        QTest::newRow("no bills") << QStringList{} << "";
        // a paid 90000, of which 30000 is a's own share, so a is owed 60000.
        QTest::newRow("unpaid shares are owed to the payer")
            << QStringList{"bill VND a 90000 a,b,c"}
            << "VND a=60000,b=-30000,c=-30000 | "
               "b>a:30000,c>a:30000";
        QTest::newRow("a share marked paid is settled")
            << QStringList{"bill VND a 90000 a,b,c b"} << "VND a=30000,b=0,c=-30000 | c>a:30000";
        // A settled currency keeps its ledger, with every member at zero and no transfers; c is
        // listed without having shared the bill.
        QTest::newRow("every share paid leaves the currency at zero")
            << QStringList{"bill VND a 100 a,b b"} << "VND a=0,b=0,c=0 | ";
        // 1000 cents split three ways gives 334, 333 and 333, the extra cent going to a, the first
        // sharer. b paid 1000 and bears 333, which leaves 667 to receive.
        QTest::newRow("remainder units count exactly")
            << QStringList{"bill USD b 10 a,b,c"} << "USD a=-334,b=667,c=-333 | a>b:334,c>b:333";
        // b owes a 50 from the first bill and a owes b 30 from the second, so one payment of 20
        // settles both.
        QTest::newRow("bills in both directions net out")
            << QStringList{"bill VND a 100 a,b", "bill VND b 60 a,b"}
            << "VND a=20,b=-20,c=0 | b>a:20";
        QTest::newRow("currencies never mix, in code order")
            << QStringList{"bill VND a 100 a,b", "bill JPY b 100 a,b"}
            << "JPY a=-50,b=50,c=0 | a>b:50; VND a=50,b=-50,c=0 | b>a:50";
        QTest::newRow("a recorded payment counts")
            << QStringList{"bill VND a 90 a,b,c", "pay VND b a 30 recorded"}
            << "VND a=30,b=0,c=-30 | c>a:30";
        // c owed 30 and has paid 10, so c still owes 20 and a is owed 50 instead of 60.
        QTest::newRow("a confirmed payment counts")
            << QStringList{"bill VND a 90 a,b,c", "pay VND c a 10 confirmed"}
            << "VND a=50,b=-30,c=-20 | b>a:30,c>a:20";
        QTest::newRow("an undone payment counts for nothing")
            << QStringList{"bill VND a 90 a,b,c", "pay VND b a 30 undone"}
            << "VND a=60,b=-30,c=-30 | b>a:30,c>a:30";
        QTest::newRow("a state this build does not know counts for nothing")
            << QStringList{"bill VND a 90 a,b,c", "pay VND b a 30 disputed"}
            << "VND a=60,b=-30,c=-30 | b>a:30,c>a:30";
        // With no USD bill to set it against, the payment itself creates a debt: a now owes b the
        // 500 cents received.
        QTest::newRow("a payment in another currency is its own section")
            << QStringList{"bill VND a 90 a,b,c", "pay USD b a 5 recorded"}
            << "USD a=-500,b=500,c=0 | a>b:500; VND a=60,b=-30,c=-30 | b>a:30,c>a:30";
        // b owed 30 but paid 50, so b is now owed 20 and a only 10; c's 30 is shared out between
        // them, the larger claim first.
        QTest::newRow("overpaying makes the payer the creditor")
            << QStringList{"bill VND a 90 a,b,c", "pay VND b a 50 recorded"}
            << "VND a=10,b=20,c=-30 | c>b:20,c>a:10";
        // The result is empty rather than a ledger of zeros, since nothing in this squad uses the
        // currency.
        QTest::newRow("another squad's bill is not counted")
            << QStringList{"other VND a 90 a,b,c"} << "";
        // zed is second in the bill yet comes last in the ledger. Leaving such a person out would
        // break the zero sum, as a's 75 includes zed's 25.
        QTest::newRow("a member who left still owes, listed after the members")
            << QStringList{"bill VND a 100 a,zed,b,c"}
            << "VND a=75,b=-25,c=-25,zed=-25 | "
               "b>a:25,c>a:25,zed>a:25";
    }

    void ledgers() {
        QFETCH(QStringList, events);
        QFETCH(QString, ledgers);
        const Events input = ::events(events);
        QCOMPARE(describe(squadLedgers(squad, input.messages, input.settlements)), ledgers);
    }

    // Random squads, bills and payments: whatever they are, the plan pays every member exactly
    // what the ledger says, in whole smallest units, with fewer payments than members, and the
    // same plan comes out however the members are listed.
    void everyPlanSettlesExactly() {
        // The fixed seed makes a failing round come back on the next run with the same standard
        // library.
        std::mt19937_64 random(20270102);
        const std::vector<std::string> currencies{"VND", "USD", "JPY"};
        for (int round = 0; round < 400; ++round) {
            Squad group = squad;
            group.members.clear();
            const int memberCount = std::uniform_int_distribution<int>(2, 9)(random);
            for (int i = 0; i < memberCount; ++i)
                group.members.push_back("m" + std::to_string(i));
            // Shuffled so that the listed order differs from id order and a result that leaned on
            // either could show up.
            std::shuffle(group.members.begin(), group.members.end(), random);
            std::vector<SquadMessage> messages;
            std::vector<Settlement> settlements;
            const int billCount = std::uniform_int_distribution<int>(0, 12)(random);
            for (int i = 0; i < billCount; ++i) {
                std::vector<std::string> sharers;
                for (const std::string& member : group.members)
                    if (random() % 3 != 0)
                        sharers.push_back(member);
                // Each member joins with a chance of two in three, so nobody may be drawn; the
                // bill then falls to the first member listed.
                if (sharers.empty())
                    sharers.push_back(group.members.front());
                const std::string& currency = currencies[random() % currencies.size()];
                // The payer is drawn from the whole group and need not share the bill.
                const std::string& payer = group.members[random() % group.members.size()];
                const double total =
                    std::uniform_int_distribution<int>(1, 5'000'000)(random) / 100.0;
                auto bill = Bill::equalSplit("x", total, currency, payer, sharers);
                QVERIFY(bill);
                // A share the split already marked paid stays so; each other one is marked with a
                // chance of one in four.
                for (BillSplit& split : bill->splits)
                    split.paid = split.paid || random() % 4 == 0;
                messages.push_back(
                    {std::to_string(i), group.id, payer, "bill", "x", *bill, "", std::nullopt});
            }
            const int paymentCount = std::uniform_int_distribution<int>(0, 4)(random);
            for (int i = 0; i < paymentCount; ++i) {
                const std::string states[] = {"recorded", "confirmed", "undone"};
                // Sender and receiver are drawn separately and can be the same member; the checks
                // below must hold for that payment too.
                settlements.push_back({std::to_string(i), group.id,
                                       group.members[random() % group.members.size()],
                                       group.members[random() % group.members.size()],
                                       currencies[random() % currencies.size()],
                                       std::uniform_int_distribution<int>(1, 90000)(random) / 100.0,
                                       Wire<SettlementState>::fromWire(states[random() % 3]), ""});
            }

            const std::vector<CurrencyLedger> ledgers = squadLedgers(group, messages, settlements);
            for (const CurrencyLedger& ledger : ledgers) {
                std::map<std::string, std::int64_t> left;
                std::int64_t sum = 0;
                for (const MemberNet& member : ledger.members) {
                    left[member.userId] = member.net;
                    sum += member.net;
                }
                // What one member is owed another owes, so a currency's nets cancel out to the
                // unit.
                QCOMPARE(sum, std::int64_t(0));
                // Each payment should clear at least one member and the last clears two, so n
                // members need at most n - 1. Adding one on the left avoids subtracting from an
                // unsigned size, and the `max` lets an empty ledger pass with an empty plan.
                QVERIFY(ledger.plan.size() + 1 <= std::max<std::size_t>(ledger.members.size(), 1));
                for (const Transfer& transfer : ledger.plan) {
                    QVERIFY(transfer.amount > 0);
                    QVERIFY(transfer.from != transfer.to);
                    // Paying raises the sender's net and lowers the receiver's: with a=25 and
                    // b=-25, the transfer b>a:25 brings both to zero.
                    left[transfer.from] += transfer.amount;
                    left[transfer.to] -= transfer.amount;
                }
                for (const auto& [member, net] : left)
                    QVERIFY2(net == 0, qPrintable(QString::fromStdString(member)));

                std::vector<MemberNet> shuffled = ledger.members;
                std::shuffle(shuffled.begin(), shuffled.end(), random);
                // Ties must be broken by id and not by position, or clients listing members
                // differently would propose different payments.
                QCOMPARE(simplifyTransfers(shuffled), ledger.plan);
            }
            std::shuffle(messages.begin(), messages.end(), random);
            // The order of the bills must not matter either; the payments keep theirs here.
            QCOMPARE(squadLedgers(group, messages, settlements), ledgers);
        }
    }

    // The same bill as in the remainder case above, now converted from cents: 334 becomes 3.34 and
    // debts stay negative. The result must also survive being written to JSON and read back.
    void serverFormInMajorUnits() {
        const Events input = events({"bill USD b 10 a,b,c"});
        const SquadBalances balances =
            toSquadBalances("s", squadLedgers(squad, input.messages, input.settlements));
        const SquadBalances expected{"s",
                                     {{"USD",
                                       {{"a", -3.34}, {"b", 6.67}, {"c", -3.33}},
                                       {{"a", "b", 3.34}, {"c", "b", 3.33}}}}};
        QCOMPARE(balances, expected);
        QCOMPARE(SquadBalances::fromJson(balances.toJson()), expected);
    }

    // Reads a settlement from JSON, checks that a confirmed one counts towards the balances, and
    // expects writing and rereading it to give an equal record.
    void settlementRecordTravels() {
        const Settlement settlement = Settlement::fromJson(
            R"({"id":"p1","squadId":"s","from":"b","to":"a","currency":"VND","amount":30000,)"
            R"("state":"confirmed","createdAt":"2027-01-02T10:00:00Z"})");
        QCOMPARE(settlement.state.value(), SettlementState::Confirmed);
        QVERIFY(settlement.counts());
        QCOMPARE(Settlement::fromJson(settlement.toJson()), settlement);
    }
};

// The tests run without an application object, as they need neither an event loop nor a GUI.
QTEST_APPLESS_MAIN(TestBalances)
#include "tst_balances.moc"
