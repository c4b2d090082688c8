/*
 * Checks how a squad's debts are worked out, shown, paid and answered. Crew supplies the shared
 * scene by editing the fixture's JSON snapshot, which load() then hands to the store. Changes to
 * that snapshot therefore come before load(), while routes for later requests may be scripted
 * after it. A test gives a BalancesViewModel the store and the squad, then reads its sections and
 * payments or awaits one of its requests and inspects the server's log. The last test reads the
 * same data through SquadDetailViewModel, where payments appear among the messages.
 */
#include "ViewFixture.h"
#include "squads/BalancesViewModel.h"
#include "squads/SquadDetailViewModel.h"

#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// One member's share of a bill. The paid flag is set on the payer's own share, so that it creates
// no debt.
QJsonObject split(const QString& userId, double amount, bool paid) {
    return {{"userId", userId}, {"amount", amount}, {"paid", paid}};
}

// A bill travels as a squad message. The payer is also the message's author, and the splits must
// add up to the total by themselves, as nothing here checks them.
QJsonObject bill(const QString& id, const QString& payer, double total, const QString& currency,
                 const QJsonArray& splits) {
    return {{"id", id},
            {"squadId", "s1"},
            {"userId", payer},
            {"type", "bill"},
            {"content", "Dinner"},
            {"timestamp", "2025-03-01T05:30:00.000Z"},
            {"bill", QJsonObject{{"title", "Dinner"},
                                 {"total", total},
                                 {"currency", currency},
                                 {"paidBy", payer},
                                 {"splits", splits}}}};
}

// Dated a day after the bills, so a payment follows the debts it settles.
QJsonObject settlement(const QString& id, const QString& from, const QString& to,
                       const QString& currency, double amount, const QString& state) {
    return {{"id", id},
            {"squadId", "s1"},
            {"from", from},
            {"to", to},
            {"currency", currency},
            {"amount", amount},
            {"state", state},
            {"createdAt", "2025-03-02T05:30:00.000Z"}};
}

// Linh (u1, signed in), Minh (u2) and Hoa (u3). In dong Minh paid 150000 for all three; in
// dollars Linh paid 10. So Linh and Hoa owe Minh 50000 each, Minh and Hoa owe Linh 3.33 each.
struct Crew : ViewFixture {
    // The base fixture already has Linh and Minh, so just Hoa's profile is added before the squad
    // names all three.
    Crew() {
        QJsonArray users = appData["users"].toArray();
        users.append(profileJson("u3", "Hoa"));
        appData["users"] = users;
        squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2", "u3"})};
        // Three shares of 50000 make 150000. Ten dollars do not divide by three, so the payer's
        // share takes the odd cent: 3.34 + 3.33 + 3.33 = 10.
        squadsData["messages"] = QJsonArray{
            bill("b1", "u2", 150000, "VND",
                 {split("u1", 50000, false), split("u2", 50000, true), split("u3", 50000, false)}),
            bill("b2", "u1", 10, "USD",
                 {split("u1", 3.34, true), split("u2", 3.33, false), split("u3", 3.33, false)})};
    }
    // Has to be called before load(). It replaces the whole list, so at most one member has an
    // account, and the details are the same whoever that is.
    void giveBankAccount(const QString& userId) {
        squadsData["bankAccounts"] = QJsonArray{QJsonObject{{"userId", userId},
                                                            {"bank", "970436"},
                                                            {"accountNumber", "0011001234567"},
                                                            {"accountName", "TRAN MINH"}}};
    }
    // The server's figures, as text: "VND u1=-50000,... | u1>u2:50000,...".
    static QString describe(const BalancesViewModel& model) {
        // A member reads as name, sign and amount, as in "Linh=-1 ₫50,000": net gives the
        // direction as 1, 0 or -1, and the amount carries no minus. A section without transfers
        // ends in "| ".
        QStringList sections;
        for (const QVariant& value : model.sections()) {
            const QVariantMap section = value.toMap();
            QStringList members, transfers;
            for (const QVariant& member : section["members"].toList())
                members << member.toMap()["name"].toString() + "=" +
                               QString::number(member.toMap()["net"].toInt()) + " " +
                               member.toMap()["amount"].toString();
            for (const QVariant& transfer : section["transfers"].toList())
                transfers << transfer.toMap()["fromName"].toString() + ">" +
                                 transfer.toMap()["toName"].toString() + " " +
                                 transfer.toMap()["amount"].toString();
            sections << section["currency"].toString() + ": " + members.join(", ") + " | " +
                            transfers.join(", ");
        }
        return sections.join("; ");
    }
};

// Derived from Crew's two bills: Linh is owed 3.33 twice, which makes $6.66, and Minh 50000 twice,
// which makes ₫100,000. The text also fixes the order, USD before VND although the dong bill comes
// first, and the English number format.
const QString ownFigures = "USD: Linh=1 $6.66, Minh=-1 $3.33, Hoa=-1 $3.33 | "
                           "Minh>Linh $3.33, Hoa>Linh $3.33; "
                           "VND: Linh=-1 ₫50,000, Minh=1 ₫100,000, Hoa=-1 ₫50,000 | "
                           "Linh>Minh ₫50,000, Hoa>Minh ₫50,000";

} // namespace

class TestBalancesScreen : public QObject {
    Q_OBJECT

private slots:
    // Whatever the server says, the figures on screen are its own when it answers, and the
    // screen tells when they are not what the app counts from the bills.
    void showsTheServersFigures_data() {
        QTest::addColumn<QString>("reply"); // none, same, other
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("agrees");
        QTest::addColumn<QString>("shown");

        // No route is scripted, so the model falls back on its own count. With nothing to compare
        // against, it must not report a disagreement.
        QTest::newRow("no answer: the app's own count") << "none" << false << true << ownFigures;
        QTest::newRow("the same figures") << "same" << true << true << ownFigures;
        // The server's answer replaces the app's count as a whole: the dollar section disappears
        // because the reply names VND alone.
        QTest::newRow("other figures are shown, and flagged")
            << "other" << true << false << QString("VND: Linh=0 ₫0, Minh=0 ₫0, Hoa=0 ₫0 | ");
    }
    // The "same" row feeds the model's own count back as the reply, so it can be scripted only
    // after the store and squad are set. The language is set because the expected figures are
    // formatted text.
    void showsTheServersFigures() {
        QFETCH(QString, reply);
        QFETCH(bool, fromServer);
        QFETCH(bool, agrees);
        QFETCH(QString, shown);
        Crew f;
        f.load();
        BalancesViewModel model;
        model.setLanguage("en");
        model.setStore(f.store.get());
        model.setSquadID("s1");
        const QString route = "GET /api/rondevo/squads/s1/balances";
        if (reply == "same")
            f.routes[route] = {200, model.own().toJson().c_str()};
        else if (reply == "other")
            f.routes[route] = {
                200, R"({"squadId":"s1","currencies":[{"currency":"VND","balances":[)"
                     R"({"userId":"u1","net":0},{"userId":"u2","net":0},{"userId":"u3","net":0}],)"
                     R"("transfers":[]}]})"};
        QVERIFY(await(model.runLoad()).value);
        QCOMPARE(model.fromServer(), fromServer);
        QCOMPARE(model.agrees(), agrees);
        QCOMPARE(Crew::describe(model), shown);
    }

    // The payer of a dong transfer gets a code only when the payee has an account to take it.
    void offersACodeForTheWholeTransfer_data() {
        QTest::addColumn<QString>("account"); // whose bank account the snapshot shows
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("code");

        QTest::newRow("payee with an account") << "u2"
                                               << "VND"
                                               << "u2" << true;
        // The account belongs to Hoa, while the money goes to Minh; another member's account must
        // not be offered.
        QTest::newRow("payee without one") << "u3"
                                           << "VND"
                                           << "u2" << false;
        // Minh has an account, but in dollars he owes Linh, so she has no transfer to him in that
        // currency.
        QTest::newRow("not dong") << "u2"
                                  << "USD"
                                  << "u2" << false;
        // Linh is the one being paid in dollars, so her own account gives her nothing to pay.
        QTest::newRow("a transfer that is not the user's") << "u1"
                                                           << "USD"
                                                           << "u1" << false;
    }
    void offersACodeForTheWholeTransfer() {
        QFETCH(QString, account);
        QFETCH(QString, currency);
        QFETCH(QString, to);
        QFETCH(bool, code);
        Crew f;
        f.giveBankAccount(account);
        f.load();
        BalancesViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        // Asks for the code directly, before the list is searched. Both answers must match, or the
        // screen would offer a button that leads nowhere or hide one that works.
        const QVariantMap shown = model.payByCode(currency, to);
        QCOMPARE(!shown.isEmpty(), code);
        bool offered = false;
        // Currency and payee do not single out a transfer: in dong both Linh and Hoa pay Minh. The
        // mine flag picks the signed-in user's.
        for (const QVariant& section : model.sections())
            for (const QVariant& transfer : section.toMap()["transfers"].toList())
                if (section.toMap()["currency"] == currency && transfer.toMap()["to"] == to &&
                    transfer.toMap()["mine"].toBool())
                    offered = transfer.toMap()["canPayByCode"].toBool();
        QCOMPARE(offered, code);
        if (code) {
            // EMV tag 54, five digits: the transfer's 50000 dong, to Minh's account.
            QVERIFY(shown["payload"].toString().contains("540550000"));
            QVERIFY(shown["payload"].toString().contains("0011001234567"));
            QCOMPARE(shown["payee"].toString(), QString("Minh"));
        }
    }

    void recordsThePlannedAmount() {
        Crew f;
        f.load();
        f.routes["POST /api/rondevo/squads/s1/settlements"] = {200, "{\"ok\":true}"};
        BalancesViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        // The caller names just the currency and the payee. The 50000 in the body below comes from
        // the plan that the model worked out.
        QVERIFY(await(model.runRecordPayment("VND", "u2")).value);
        // The position in the log is also the position in the recorded requests.
        const qsizetype sent = f.server.log().indexOf("POST /api/rondevo/squads/s1/settlements");
        QVERIFY(sent >= 0);
        QCOMPARE(bodyOf(f.server.requests()[sent]),
                 (QJsonObject{{"to", "u2"}, {"currency", "VND"}, {"amount", 50000}}));
        // Nothing the plan does not ask of the user is sent.
        QVERIFY(await(model.runRecordPayment("VND", "u3")).value);
        // The plan has no transfer from Linh to Hoa in dong, so the second call finishes without a
        // request and the count stays at 1.
        QCOMPARE(f.count("POST /api/rondevo/squads/s1/settlements"), 1);
    }

    // Linh, u1, is signed in. She may confirm a payment made to her while it is merely recorded,
    // and undo it until it is undone. As the payer or a bystander she may do neither.
    void onlyThePayeeAnswers_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<bool>("canUndo");

        QTest::newRow("recorded to me") << "u2"
                                        << "u1"
                                        << "recorded" << true << true;
        QTest::newRow("confirmed by me") << "u2"
                                         << "u1"
                                         << "confirmed" << false << true;
        QTest::newRow("undone by me") << "u2"
                                      << "u1"
                                      << "undone" << false << false;
        QTest::newRow("recorded by me") << "u1"
                                        << "u2"
                                        << "recorded" << false << false;
        QTest::newRow("between others") << "u3"
                                        << "u2"
                                        << "recorded" << false << false;
    }
    void onlyThePayeeAnswers() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, state);
        QFETCH(bool, canConfirm);
        QFETCH(bool, canUndo);
        Crew f;
        // The amount equals what Minh owes Linh in dollars, but the rows vary just the two people
        // and the state.
        f.squadsData["settlements"] = QJsonArray{settlement("p1", from, to, "USD", 3.33, state)};
        f.load();
        BalancesViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        QCOMPARE(model.payments().size(), 1);
        const QVariantMap payment = model.payments().at(0).toMap();
        QCOMPARE(payment["state"].toString(), state);
        QCOMPARE(payment["canConfirm"].toBool(), canConfirm);
        QCOMPARE(payment["canUndo"].toBool(), canUndo);
    }

    void answersGoToThePayment() {
        Crew f;
        // The slash in the id is deliberate. It has to be sent as %2F, or it would split the path
        // and miss the scripted routes.
        f.squadsData["settlements"] =
            QJsonArray{settlement("p/1", "u2", "u1", "USD", 3.33, "recorded")};
        f.load();
        f.routes["PATCH /api/rondevo/squads/settlements/p%2F1/confirm"] = {200, "{\"ok\":true}"};
        f.routes["PATCH /api/rondevo/squads/settlements/p%2F1/undo"] = {200, "{\"ok\":true}"};
        BalancesViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        // The flag chooses the answer: true confirms the payment, false undoes it.
        QVERIFY(await(model.runAnswer("p/1", true)).value);
        QVERIFY(await(model.runAnswer("p/1", false)).value);
        QCOMPARE(f.count("PATCH /api/rondevo/squads/settlements/p%2F1/confirm"), 1);
        QCOMPARE(f.count("PATCH /api/rondevo/squads/settlements/p%2F1/undo"), 1);
    }

    // A payment shows in the conversation as its own kind of message.
    void theConversationShowsPayments_data() {
        // A recorded payment gets no suffix; the two later states are appended to the same
        // sentence.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("recorded") << "recorded"
                                  << "Paid ₫50,000 to Minh";
        QTest::newRow("confirmed") << "confirmed"
                                   << "Paid ₫50,000 to Minh · confirmed";
        QTest::newRow("undone") << "undone"
                                << "Paid ₫50,000 to Minh · undone";
    }
    void theConversationShowsPayments() {
        QFETCH(QString, state);
        QFETCH(QString, text);
        Crew f;
        f.squadsData["settlements"] = QJsonArray{settlement("p1", "u1", "u2", "VND", 50000, state)};
        QJsonArray messages = f.squadsData["messages"].toArray();
        // The message refers to the payment by id and holds neither amount, payee nor state. The
        // text expected below can come only from the settlement record, so a changed state shows
        // without a new message.
        messages.append(QJsonObject{{"id", "p1"},
                                    {"squadId", "s1"},
                                    {"userId", "u1"},
                                    {"type", "settlement"},
                                    {"content", "p1"},
                                    {"timestamp", "2025-03-02T05:30:00.000Z"}});
        f.squadsData["messages"] = messages;
        f.load();
        SquadDetailViewModel chat;
        // The expected sentences are English, so the language is fixed before the rows are read.
        chat.setLanguage("en");
        chat.setStore(f.store.get());
        chat.setSquadID("s1");
        // Looked up by id, because the two bills share the conversation and the payment's position
        // is not what is tested.
        const QVariantMap row = chat.messages()->get(chat.messages()->indexOf("p1"));
        QCOMPARE(row["kind"].toString(), QString("settlement"));
        QCOMPARE(row["content"].toString(), text);
    }
};

QTEST_MAIN(TestBalancesScreen)
#include "tst_balances_screen.moc"
