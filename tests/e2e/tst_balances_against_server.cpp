#include "money/Balances.h"
#include "records/Replies.h"
#include "squads/BalancesViewModel.h"
#include "squads/BankAccountViewModel.h"
#include "squads/QrCodeImage.h"
#include "squads/SquadDetailViewModel.h"
#include "support/SignedUpPerson.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::Person;
using rondevo::test::signUp;

// Five friends, four bills, against the real server: the balances each of them is shown are
// the server's and what their own app counts from its snapshot; one transfer paid through its
// VietQR code (scanned back), recorded and confirmed; the balances after it.
class TestBalancesAgainstServer : public QObject {
    Q_OBJECT

    Person& person(char name) { return *people.at(name); }
    QString idOf(char name) { return person(name).id(); }
    char nameOf(const QString& id) {
        for (const auto& [name, who] : people)
            if (who->id() == id)
                return name;
        return '?';
    }

    void postBill(char payer, double total, const std::string& currency,
                  const std::string& sharers) {
        std::vector<std::string> ids;
        for (char name : sharers)
            ids.push_back(idOf(name).toStdString());
        const auto bill =
            Bill::equalSplit("Dinner", total, currency, idOf(payer).toStdString(), ids);
        QVERIFY(bill);
        const QString path = APIClient::path(api::Route::postBill, {squadId});
        const QByteArray body = QByteArray("{\"bill\":") + bill->toJson().c_str() + "}";
        QVERIFY(await(person(payer).store->authorized<OKResponse>(path, "POST", body)).value);
    }

    // "VND a=27500,… | c>d:47500,…" from what the screen shows, by the members' letters.
    QString shown(BalancesViewModel& model) {
        QStringList sections;
        for (const QVariant& value : model.sections()) {
            const QVariantMap section = value.toMap();
            QStringList members, transfers;
            for (const QVariant& member : section["members"].toList())
                members << QString("%1%2")
                               .arg(nameOf(member.toMap()["userId"].toString()))
                               .arg(member.toMap()["net"].toInt() < 0   ? "-"
                                    : member.toMap()["net"].toInt() > 0 ? "+"
                                                                        : "0");
            for (const QVariant& transfer : section["transfers"].toList())
                transfers << QString("%1>%2 %3")
                                 .arg(nameOf(transfer.toMap()["from"].toString()))
                                 .arg(nameOf(transfer.toMap()["to"].toString()))
                                 .arg(transfer.toMap()["amount"].toString());
            sections << section["currency"].toString() + " " + members.join(',') + " | " +
                            transfers.join(", ");
        }
        return sections.join("; ");
    }

    // The screen of `who`, loaded from the server once their snapshot is fresh.
    std::unique_ptr<BalancesViewModel> screenOf(char who) {
        auto model = std::make_unique<BalancesViewModel>();
        model->setLanguage("en");
        model->setStore(person(who).store.get());
        model->setSquadID(squadId);
        return model;
    }
    bool load(char who, BalancesViewModel& model) {
        return await(person(who).store->refresh(false)).value && await(model.runLoad()).value;
    }

private slots:
    void initTestCase() {
        QVERIFY2(!server->baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server->caFile), std::nullopt);
        const std::map<char, QString> names{
            {'a', "An Phạm"}, {'b', "Bảo Ngô"}, {'c', "Chi Lê"}, {'d', "Dũng Võ"}, {'e', "Em Đỗ"}};
        for (const auto& [letter, name] : names) {
            people[letter] = signUp(*server, name, QString(letter));
            QVERIFY(people[letter]);
        }
        QStringList members;
        for (char name : std::string("bcde"))
            members << idOf(name);
        QVERIFY(await(person('a').store->createSquad("Nhà mình", "🏠", "", members)).value);
        squadId = QString::fromStdString(person('a').store->squads().squads.at(0).id);
    }

    void fourBillsSettledThroughOneCode() {
        // The payee of the code saves where to be paid.
        BankAccountViewModel account;
        account.setStore(person('d').store.get());
        account.setBank("970436");
        account.setAccountNumber("0011009876543");
        account.setAccountName("Võ Dũng");
        QVERIFY(await(account.runSave()).value);
        QVERIFY(account.saved());

        postBill('a', 100000, "VND", "abcde");
        postBill('b', 90000, "VND", "abc");
        postBill('c', 10, "USD", "abc");
        postBill('d', 90000, "VND", "abde");

        // By hand, in dong: a +27500, b +17500, c -50000, d +47500, e -42500; in dollars
        // a -3.34, b -3.33, c +6.67. Everyone is shown the server's figures, and their own app
        // counts the same from its snapshot.
        const QString before = "USD a-,b-,c+,d0,e0 | a>c $3.34, b>c $3.33; "
                               "VND a+,b+,c-,d+,e- | c>d ₫47,500, e>a ₫27,500, e>b ₫15,000, "
                               "c>b ₫2,500";
        for (char who : std::string("abcde")) {
            auto model = screenOf(who);
            QVERIFY(load(who, *model));
            QVERIFY(model->fromServer());
            QVERIFY2(model->agrees(), &who);
            QCOMPARE(shown(*model), before);
        }

        // c pays d the whole transfer by its code, which scans back to the very payload.
        auto payer = screenOf('c');
        QVERIFY(load('c', *payer));
        const QVariantMap code = payer->payByCode("VND", idOf('d'));
        QCOMPARE(code.value("amount").toString(), QString("₫47,500"));
        QCOMPARE(code.value("accountNumber").toString(), QString("0011009876543"));
        const QString payload = code.value("payload").toString();
        QVERIFY(payload.contains("0006970436011300110098765430208QRIBFTTA"));
        QVERIFY(payload.contains("540547500"));
        const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
        QVERIFY2(!zbarimg.isEmpty(), "zbarimg (zbar-tools) is not installed");
        QTemporaryDir scratch;
        const QString file = scratch.filePath("code.png");
        QVERIFY(QrCodeImage::render(payload, 6).save(file));
        QProcess scan;
        scan.start(zbarimg, {"--quiet", "--raw", file});
        QVERIFY(scan.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), payload);

        QVERIFY(await(payer->runRecordPayment("VND", idOf('d'))).value);
        QVERIFY2(person('c').store->error().isEmpty(), qPrintable(person('c').store->error()));

        // d is shown the payment waiting and confirms it.
        auto payee = screenOf('d');
        QVERIFY(load('d', *payee));
        QCOMPARE(payee->payments().size(), 1);
        const QVariantMap payment = payee->payments().at(0).toMap();
        QVERIFY(payment.value("canConfirm").toBool());
        QVERIFY(await(payee->runAnswer(payment.value("id").toString(), true)).value);
        QCOMPARE(payee->payments().at(0).toMap().value("state").toString(), QString("confirmed"));

        // After it, for everyone: d is settled, c owes only b.
        const QString after = "USD a-,b-,c+,d0,e0 | a>c $3.34, b>c $3.33; "
                              "VND a+,b+,c-,d0,e- | e>a ₫27,500, e>b ₫15,000, c>b ₫2,500";
        for (char who : std::string("abcde")) {
            auto model = screenOf(who);
            QVERIFY(load(who, *model));
            QVERIFY2(model->agrees(), &who);
            QCOMPARE(shown(*model), after);
        }

        // The payment is a message of its own in the conversation.
        SquadDetailViewModel chat;
        chat.setLanguage("en");
        chat.setStore(person('b').store.get());
        chat.setSquadID(squadId);
        const QVariantMap last = chat.messages()->get(chat.messages()->count() - 1);
        QCOMPARE(last.value("kind").toString(), QString("settlement"));
        QCOMPARE(last.value("author").toString(), QString("Chi Lê"));
        QCOMPARE(last.value("content").toString(), QString("Paid ₫47,500 to Dũng Võ · confirmed"));
    }

private:
    std::unique_ptr<test::RunningServer> server = std::make_unique<test::RunningServer>();
    std::map<char, std::unique_ptr<Person>> people;
    QString squadId;
};

QTEST_MAIN(TestBalancesAgainstServer)
#include "tst_balances_against_server.moc"
