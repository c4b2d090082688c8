/*
 * Checks that the squads snapshot in squads.json decodes, survives being written and read again,
 * and is refused as a whole when one value is wrong. The fault test gives SquadData::fromJson a
 * copy of the golden text with one spot changed by fixture::edited, and compares the error text
 * for each row.
 */
#include "JsonFixture.h"
#include "json/DecodeError.h"
#include "records/Squad.h"

#include <QtTest>

using namespace rondevo;

class TestSquadRecords : public QObject {
    Q_OBJECT

    const std::string golden = fixture::load("squads.json");

private slots:
    void decodesTextImageAndBillMessages() {
        const SquadData data = SquadData::fromJson(golden);
        QCOMPARE(data.squads.size(), 1u);
        QCOMPARE(data.squads[0].members, (std::vector<std::string>{"u1", "u2", "u3"}));

        const auto& text = data.messages[0];
        QCOMPARE(text.reactions->at(0).userIds.size(), 2u);
        QVERIFY(!text.bill);

        const auto& bill = data.messages[1].bill;
        // Stops the test before the lines below dereference a bill that was not decoded.
        QVERIFY(bill);
        // QCOMPARE allows a tiny relative difference between doubles, so this is not a bit-for-bit
        // check.
        QCOMPARE(bill->total, 100000.0);
        QCOMPARE(bill->meetingTitle, std::optional<std::string>("Friday phở"));
        QCOMPARE(bill->splits[0].paid, true);
        QCOMPARE(bill->splits[2].amount, 33333.0);

        QVERIFY(!data.messages[2].reactions); // no key means no reactions
        QVERIFY(SquadData::fromJson(data.toJson()) == data);
    }

    // The error column holds the full what() text, path included.
    void faultsFailTheWholeSquadsSnapshot_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("replacement");
        QTest::addColumn<QString>("error");
        QTest::newRow("squad without members")
            << "squads[0].members" << fixture::removed << "squads[0].members: missing";
        // Text that looks like a number is still text: "33333" must not be converted.
        QTest::newRow("split amount as text")
            << "messages[1].bill.splits[1].amount" << QJsonValue("33333")
            << "messages[1].bill.splits[1].amount: expected number";
        QTest::newRow("paid as number") << "messages[1].bill.splits[0].paid" << QJsonValue(1)
                                        << "messages[1].bill.splits[0].paid: expected boolean";
        QTest::newRow("reaction without users")
            << "messages[0].reactions[0].userIds" << fixture::removed
            << "messages[0].reactions[0].userIds: missing";
        QTest::newRow("no messages list") << "messages" << fixture::removed << "messages: missing";
    }

    void faultsFailTheWholeSquadsSnapshot() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, replacement);
        QFETCH(QString, error);
        try {
            SquadData::fromJson(fixture::edited(golden, path, replacement));
            // Reached only when decoding did not throw, which means the fault went unnoticed.
            QFAIL("a broken squads snapshot decoded");
        } catch (const DecodeError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }
};

QTEST_APPLESS_MAIN(TestSquadRecords)
#include "tst_squadrecords.moc"
