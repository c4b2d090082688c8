/*
 * Splits totals with Bill::equalSplit and checks the shares, the rounded total, the paid marks and
 * the refusals. The expected arithmetic runs in whole minor units: the total is rounded to units,
 * divided by the number of members, and the remainder handed out one unit at a time from the front
 * of the list. Table rows cover currencies with and without cents, and two further tests look at
 * the sum of the shares and at the largest total allowed. The tests share no state and can run in
 * any order.
 */
#include "records/Squad.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <numeric>

using namespace rondevo;

class TestBillSplit : public QObject {
    Q_OBJECT

private slots:
    void splitsInWholeMinorUnits_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<double>("expectedTotal");
        QTest::addColumn<QList<double>>("shares");

        const QStringList three{"a", "b", "c"};
        // 100 units among three give 33 each with 1 left over, which goes to the first member: 34,
        // 33, 33.
        QTest::newRow("VND remainder to the first")
            << 100.0 << "VND" << three << 100.0 << QList<double>{34, 33, 33};
        QTest::newRow("cents") << 10.0 << "USD" << three << 10.0 << QList<double>{3.34, 3.33, 3.33};
        // 10.125 is exact in binary, so this is a true tie at 1012.5 cents, and it must go up to
        // 1013.
        QTest::newRow("half a cent rounds away from zero")
            << 10.125 << "EUR" << QStringList{"a"} << 10.13 << QList<double>{10.13};
        // 0.4 cents round to nothing, yet a bill is still made, with a total and shares of 0. A
        // total given as 0 is refused, as a later table shows.
        QTest::newRow("below half a cent")
            << 0.004 << "USD" << QStringList{"a", "b"} << 0.0 << QList<double>{0, 0};
        // Rounding comes before dividing: 1000.6 becomes 1001, then 333 each with 2 left over for
        // the first two members.
        QTest::newRow("yen has no minor unit")
            << 1000.6 << "JPY" << three << 1001.0 << QList<double>{334, 334, 333};
        QTest::newRow("yen sign too")
            << 7.0 << "¥" << QStringList{"a", "b"} << 7.0 << QList<double>{4, 3};
        // Currency codes are matched by case: "vnd" is not taken for "VND", so 1.0 counts as 100
        // units and splits into 34, 33 and 33.
        QTest::newRow("lower-case code has cents")
            << 1.0 << "vnd" << three << 1.0 << QList<double>{0.34, 0.33, 0.33};
        // Repeated ids are not merged: three entries give three shares, and both entries of "a"
        // are marked paid because "a" is the payer.
        QTest::newRow("members listed twice")
            << 9.0 << "VND" << QStringList{"a", "a", "b"} << 9.0 << QList<double>{3, 3, 3};
        // 2 units among three leave a base share of 0 and a remainder of 2, so the last member
        // owes nothing but stays in the list.
        QTest::newRow("more members than units")
            << 2.0 << "VND" << three << 2.0 << QList<double>{1, 1, 0};
    }

    void splitsInWholeMinorUnits() {
        QFETCH(double, total);
        QFETCH(QString, currency);
        QFETCH(QStringList, members);
        QFETCH(double, expectedTotal);
        QFETCH(QList<double>, shares);

        std::vector<std::string> ids;
        for (const QString& member : members)
            ids.push_back(member.toStdString());
        const auto bill = Bill::equalSplit("Dinner", total, currency.toStdString(), "a", ids);

        QVERIFY(bill);
        QCOMPARE(bill->title, std::string("Dinner"));
        QCOMPARE(bill->total, expectedTotal);
        QCOMPARE(bill->currency, currency.toStdString());
        QCOMPARE(bill->paidBy, std::string("a"));
        QVERIFY(!bill->meetingTitle);
        QCOMPARE(bill->splits.size(), std::size_t(shares.size()));
        // Splits keep the order of the ids passed in, which decides who carries the remainder. The
        // payer's own share starts out as paid.
        for (std::size_t i = 0; i < bill->splits.size(); ++i) {
            QCOMPARE(bill->splits[i].userId, ids[i]);
            QCOMPARE(bill->splits[i].amount, shares[qsizetype(i)]);
            QCOMPARE(bill->splits[i].paid, ids[i] == "a");
        }
    }

    void sharesAddUpToTheTotalInUnits() {
        // Splitting must never lose or invent a minor unit, whatever the count.
        for (int count = 1; count <= 13; ++count) {
            const std::vector<std::string> members(std::size_t(count), "m");
            // 1234.56 is 123456 cents. With 13 members that is 9496 each and 8 left over, so eight
            // shares are 94.97 and five are 94.96.
            const auto bill = Bill::equalSplit("x", 1234.56, "USD", "p", members);
            const long long units = std::accumulate(bill->splits.begin(), bill->splits.end(), 0LL,
                                                    [](long long sum, const BillSplit& s) {
                                                        // Each share is turned back into whole cents before
                                                        // it is added; a sum of doubles could drift and hide
                                                        // or fake a lost cent.
                                                        return sum + std::llround(s.amount * 100);
                                                    });
            QCOMPARE(units, 123456LL);
        }
    }

    // The payer need not be one of the members. The bill still names the payer, and since no split
    // carries that id, none starts out as paid.
    void payerOutsideTheMembersPaysNoShare() {
        const auto bill = Bill::equalSplit("x", 30, "VND", "stranger", {"a", "b"});
        QVERIFY(bill);
        QVERIFY(!bill->splits[0].paid && !bill->splits[1].paid);
        QCOMPARE(bill->paidBy, std::string("stranger"));
    }

    void refusesWhatCannotBeSplit_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<int>("memberCount");
        QTest::newRow("zero") << 0.0 << "a" << 2;
        QTest::newRow("negative") << -5.0 << "a" << 2;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "a" << 2;
        QTest::newRow("undefined") << std::numeric_limits<double>::quiet_NaN() << "a" << 2;
        QTest::newRow("no members") << 10.0 << "a" << 0;
        QTest::newRow("no payer") << 10.0 << "" << 2;
        // The product still fits a signed 64-bit integer, so the refusal comes from the limit of
        // 2^62, about 4.61e18, and not from overflow.
        QTest::newRow("beyond 2^62 units") << 5e16 << "a" << 2; // 5e18 cents
    }

    void refusesWhatCannotBeSplit() {
        QFETCH(double, total);
        QFETCH(QString, payer);
        QFETCH(int, memberCount);
        const std::vector<std::string> members(std::size_t(memberCount), "a");
        QVERIFY(!Bill::equalSplit("x", total, "USD", payer.toStdString(), members));
    }

    void largestSplittableTotalStaysExact() {
        const double units = 4611686018427387904.0; // 2^62 exactly is still allowed
        const auto bill = Bill::equalSplit("x", units, "VND", "a", {"a", "b"});
        QVERIFY(bill);
        // VND has no minor unit, so the total is itself the unit count. Half of it is 2^61, a
        // power of two that a double holds exactly, so the comparison tolerates no rounding.
        QCOMPARE(bill->splits[0].amount, units / 2);
    }
};

QTEST_APPLESS_MAIN(TestBillSplit)
#include "tst_billsplit.moc"
