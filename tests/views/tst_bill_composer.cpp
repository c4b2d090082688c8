/*
 * Exercises a form that splits a typed total equally among the chosen members of a squad and posts
 * it as a bill. A fixture seeds three profiles and one squad, loads the store and opens the form,
 * so a case starts with everyone switched on and u1 as payer. The cases then set language,
 * currency, total and selection and read back the formatted share rows, or script a server reply,
 * await the submit and look at the logged requests. The last case puts a bank account form through
 * the same store and server.
 */
#include "ViewFixture.h"
#include "squads/BankAccountViewModel.h"
#include "squads/BillComposerViewModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// Serves both as the key for scripting the reply and as the log entry for finding the request
// later, so the text must match the log character for character.
const QString billPath = "POST /api/rondevo/squads/s1/messages/bill";

// Order matters in the constructor: users and squad are seeded before load(), and the store and
// squad ID are set before open(), which settles the payer and the selection.
struct Composer : ViewFixture {
    Composer() {
        appData["users"] = QJsonArray{profileJson("u1", "Linh"), profileJson("u2", "Minh"),
                                      profileJson("u3", "Hà")};
        // u2 stands first although u1 is the payer, which lets the cases tell squad order from ID
        // order and from payer first.
        squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u2", "u1", "u3"})};
        load();
        form.setStore(store.get());
        form.setSquadID("s1");
        form.open();
    }
    // Flattens the rows to text such as "u2=₫34", so one comparison covers the members, their
    // order, the amounts and the formatting. Without a bill the list is empty.
    QStringList shareAmounts() {
        QStringList amounts;
        for (const BillShareRow& row : form.shares()->rows())
            amounts.append(row.id + "=" + row.amount);
        return amounts;
    }
    // A member of the derived struct, so it is destroyed before the fixture's store that it was
    // given a pointer to.
    BillComposerViewModel form;
};

} // namespace

class TestBillComposer : public QObject {
    Q_OBJECT

private slots:
    // The expected shares come from dividing the total in the currency's smallest unit and handing
    // out the remainder one unit at a time. 100 dong by three is 33 with 1 left over, so u2 gets
    // 34 and the shares still add up to 100.
    void previewsTheEqualSplit_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("shares"); // empty: no bill

        // Used in two columns: nobody switched off in "off", no bill in "shares".
        const QStringList none;
        // Squad order is u2, u1, u3: the first members in that order get the remainder.
        QTest::newRow("dong among three")
            << "100"
            << "VND" << none << QStringList{"u2=₫34", "u1=₫33", "u3=₫33"};
        QTest::newRow("100.000 dong among three")
            << "100000"
            << "VND" << none << QStringList{"u2=₫33,334", "u1=₫33,333", "u3=₫33,333"};
        // Split in cents: 1000 by three is 333 with 1 left over, so u2 carries the extra cent and
        // the three shares make exactly $10.
        QTest::newRow("dollars have cents")
            << "10"
            << "USD" << none << QStringList{"u2=$3.34", "u1=$3.33", "u3=$3.33"};
        // Split in whole yen: 333 each with 1 left over. Counted in hundredths, the first share
        // would come out as 333.34.
        QTest::newRow("yen has no minor unit")
            << "1000"
            << "JPY" << none << QStringList{"u2=¥334", "u1=¥333", "u3=¥333"};
        QTest::newRow("English grouping works")
            << "100,000"
            << "VND" << none << QStringList{"u2=₫33,334", "u1=₫33,333", "u3=₫33,333"};
        // With u3 off, 1050 cents fall evenly on two and there is no remainder.
        QTest::newRow("a point works")
            << "10.5"
            << "USD" << QStringList{"u3"} << QStringList{"u2=$5.25", "u1=$5.25"};
        // In English the comma groups thousands, so a single digit after it is refused, not read
        // as 10.5 or 105.
        QTest::newRow("a comma does not") << "10,5"
                                          << "USD" << none << none;
        QTest::newRow("grouping does not") << "100.000.000"
                                           << "VND" << none << none;
        QTest::newRow("blanks inside do not") << "1 00"
                                              << "VND" << none << none;
        QTest::newRow("zero") << "0"
                              << "VND" << none << none;
        QTest::newRow("negative") << "-5"
                                  << "VND" << none << none;
        QTest::newRow("zero cents") << "0.00"
                                    << "USD" << none << none;
        QTest::newRow("decimals of a dong") << "0.4"
                                            << "VND" << none << none;
        // The total is good here; an empty selection is enough to leave no bill.
        QTest::newRow("everyone off") << "100"
                                      << "VND" << QStringList{"u1", "u2", "u3"} << none;
        // Paying and sharing are independent: the 100 falls on the other two, 50 each.
        QTest::newRow("payer off still splits")
            << "100"
            << "VND" << QStringList{"u1"} << QStringList{"u2=₫50", "u3=₫50"};
    }

    // The title is filled in so that canSubmit() hangs on the bill alone and has to agree with
    // hasBill().
    void previewsTheEqualSplit() {
        QFETCH(QString, total);
        QFETCH(QString, currency);
        QFETCH(QStringList, off);
        QFETCH(QStringList, shares);
        Composer f;
        f.form.setLanguage("en");
        f.form.setTitle("Dinner");
        f.form.setTotal(total);
        f.form.setCurrency(currency);
        for (const QString& id : off)
            f.form.setMemberSelected(id, false);
        QCOMPARE(f.shareAmounts(), shares);
        QCOMPARE(f.form.hasBill(), !shares.isEmpty());
        QCOMPARE(f.form.canSubmit(), !shares.isEmpty());
    }

    // No language or currency is set, so this pins the defaults: Vietnamese and dong, with points
    // between thousands and the sign after a no-break space. Row 0 is u2, who takes the odd dong.
    void vietnameseAmounts() {
        Composer f;
        f.form.setTotal("100000");
        QCOMPARE(f.form.shares()->get(0).value("amount").toString(), QString("33.334\u00A0₫"));
    }

    // The total is typed the way the interface language writes amounts; what reads otherwise
    // is refused with the reason beside the field, never read another way.
    void totalsAreTypedInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("firstShare"); // empty: no bill
        QTest::addColumn<QString>("problem");
        // 185000 by three is 61666 with 2 left over, so u2 shows 61667.
        QTest::newRow("vi: thousands grouped") << "vi"
                                               << "VND"
                                               << "185.000"
                                               << "u2=61.667\u00A0₫"
                                               << "";
        QTest::newRow("vi: decimal comma") << "vi"
                                           << "USD"
                                           << "10,5"
                                           << "u2=3,50\u00A0US$"
                                           << "";
        QTest::newRow("vi: a point before cents") << "vi"
                                                  << "USD"
                                                  << "10.5"
                                                  << ""
                                                  << "Type the amount like 12,55.";
        // Well-formed Vietnamese this time; it is the currency that rules out the decimal, and the
        // message names that reason.
        QTest::newRow("vi: decimals of a dong")
            << "vi"
            << "VND"
            << "10,5"
            << ""
            << "VND amounts are whole numbers, without decimals.";
        QTest::newRow("en: thousands grouped") << "en"
                                               << "VND"
                                               << "185,000"
                                               << "u2=₫61,667"
                                               << "";
        // The same text as in the first row. In English the point starts decimals, so this reads
        // as 185 with three of them, which dong cannot have.
        QTest::newRow("en: Vietnamese grouping")
            << "en"
            << "VND"
            << "185.000"
            << ""
            << "VND amounts are whole numbers, without decimals.";
        QTest::newRow("en: a comma before cents") << "en"
                                                  << "USD"
                                                  << "10,5"
                                                  << ""
                                                  << "Type the amount like 12.55.";
        QTest::newRow("en: groups of two") << "en"
                                           << "VND"
                                           << "18,50,000"
                                           << ""
                                           << "Type the amount like 1,250,000.";
        QTest::newRow("en: a tenth of a cent") << "en"
                                               << "USD"
                                               << "1.005"
                                               << ""
                                               << "USD amounts have at most 2 decimals.";
        // An empty field gives no bill but no complaint either, so a new form does not open with
        // an error.
        QTest::newRow("nothing typed yet") << "en"
                                           << "USD"
                                           << ""
                                           << ""
                                           << "";
    }

    void totalsAreTypedInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, currency);
        QFETCH(QString, total);
        QFETCH(QString, firstShare);
        QFETCH(QString, problem);
        Composer f;
        f.form.setLanguage(language);
        f.form.setCurrency(currency);
        f.form.setTotal(total);
        // value(0) yields an empty string when there are no rows, which is what the refused totals
        // expect.
        QCOMPARE(f.shareAmounts().value(0), firstShare);
        QCOMPARE(f.form.totalProblem(), problem);
    }

    // Members come back on as u3, u1, u2. 5 by three is 1 with 2 left over, so by squad order the
    // two extra dong go to u2 and u1; by switching order they would go to u3 and u1.
    void sharesFollowSquadOrderNotSwitchOrder() {
        Composer f;
        f.form.setTotal("5");
        for (const char* id : {"u1", "u2", "u3"})
            f.form.setMemberSelected(id, false);
        f.form.setMemberSelected("u3", true);
        f.form.setMemberSelected("u1", true);
        f.form.setMemberSelected("u2", true);
        // Set after the total was typed: the rows read next must already carry English formatting.
        f.form.setLanguage("en");
        QCOMPARE(f.shareAmounts(), (QStringList{"u2=₫2", "u1=₫2", "u3=₫1"}));
    }

    // The fixture has opened the form once already, so the open() below is a second one and must
    // not reset the selection to all three.
    void theSelectionIsSetOnceWhenTheFormOpens() {
        Composer f;
        QCOMPARE(f.form.payer(), QString("u1"));
        QCOMPARE(f.form.payerName(), QString("Linh"));
        QCOMPARE(f.form.selected().size(), 3);
        f.form.setMemberSelected("u3", false);
        // Shown again (back from the bank account form): what the user switched off stays off.
        f.form.open();
        QVERIFY(!f.form.selected().contains("u3"));
    }

    // The bill and the title are separate conditions: hasBill() ignores the title, while
    // canSubmit() needs a character other than a blank in it.
    void aBlankTitleDisablesTheButton() {
        Composer f;
        f.form.setTotal("100");
        f.form.setTitle(" \t ");
        QVERIFY(f.form.hasBill());
        QVERIFY(!f.form.canSubmit());
        f.form.setTitle(" Dinner ");
        QVERIFY(f.form.canSubmit());
    }

    void postsTheBillThenRefreshesThenCloses() {
        Composer f;
        f.routes[billPath] = {200, "{\"ok\":true}"};
        f.form.setTitle(" Lẩu ");
        f.form.setTotal("100.000"); // in Vietnamese: a hundred thousand
        QSignalSpy posted(&f.form, &BillComposerViewModel::posted);
        // Loading the fixture may already have fetched the squads, so the check below counts from
        // here.
        const int refreshes = f.count("GET /api/rondevo/squads");
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(posted.count(), 1);
        QVERIFY(!f.form.busy());
        QCOMPARE(f.count("GET /api/rondevo/squads"), refreshes + 1);
        // The refresh came before the form closed.
        const QStringList log = f.server.log();
        QCOMPARE(log.indexOf(billPath) < log.lastIndexOf("GET /api/rondevo/squads"), true);

        // The log and the request list run in parallel, so a position in one finds the body in the
        // other.
        const QJsonObject bill =
            bodyOf(f.server.requests()[log.indexOf(billPath)])["bill"].toObject();
        QCOMPARE(bill.value("title").toString(), QString(" Lẩu ")); // untrimmed
        QCOMPARE(bill.value("total").toDouble(), 100000.0);
        QCOMPARE(bill.value("currency").toString(), QString("VND"));
        QCOMPARE(bill.value("paidBy").toString(), QString("u1"));
        QVERIFY(!bill.contains("meetingTitle"));
        const QJsonArray splits = bill.value("splits").toArray();
        // The splits keep squad order, u2, u1, u3, which is why the payer's share is at index 1.
        QCOMPARE(splits.size(), 3);
        QCOMPARE(splits[0].toObject().value("userId").toString(), QString("u2"));
        QCOMPARE(splits[0].toObject().value("amount").toDouble(), 33334.0);
        QCOMPARE(splits[0].toObject().value("paid").toBool(), false);
        QCOMPARE(splits[1].toObject().value("paid").toBool(), true); // the payer's own share
    }

    // The server's own wording reaches the form, and canSubmit() stays true so the user can try
    // again with what was typed.
    void aFailedPostStaysOnTheFormInRed() {
        Composer f;
        f.routes[billPath] = {400, "{\"error\":\"The shares must add up to the total\"}"};
        f.form.setTitle("Dinner");
        f.form.setTotal("100");
        QSignalSpy posted(&f.form, &BillComposerViewModel::posted);
        await(f.form.runSubmit());
        QCOMPARE(posted.count(), 0);
        QCOMPARE(f.form.error(), QString("The shares must add up to the total"));
        QVERIFY(!f.form.busy());
        QVERIFY(f.form.canSubmit());
        QCOMPARE(f.store->error(), QString()); // the form shows it, not the alert
    }

    // The bank form turns the name into unaccented capitals before sending it: "Nguyễn Thị Lan"
    // goes out as "NGUYEN THI LAN".
    void bankAccountFormSendsThePrintedName() {
        Composer f;
        f.routes["PUT /api/rondevo/profiles/u1/bank-account"] = {200, "{\"ok\":true}"};
        BankAccountViewModel account;
        account.setStore(f.store.get());
        QVERIFY(!account.saved());
        account.setBank("970436");
        account.setAccountNumber("12345");
        account.setAccountName("Nguyễn Thị Lan");
        QVERIFY(!account.canSave()); // five digits are no account number
        // With the bank and name unchanged, the longer number alone turns canSave() true.
        account.setAccountNumber("0011001234567");
        QVERIFY(account.canSave());
        QSignalSpy done(&account, &BankAccountViewModel::done);
        await(account.runSave());
        QCOMPARE(done.count(), 1);
        const QJsonObject body = bodyOf(
            f.server
                .requests()[f.server.log().indexOf("PUT /api/rondevo/profiles/u1/bank-account")]);
        QCOMPARE(body.value("bank").toString(), QString("970436"));
        QCOMPARE(body.value("accountName").toString(), QString("NGUYEN THI LAN"));
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestBillComposer)
#include "tst_bill_composer.moc"
