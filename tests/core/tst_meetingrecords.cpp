/*
 * Feeds JSON to the meeting, poll, poll option, new-meeting and place records and compares what
 * they decode, derive and write back. Where a test starts from a base document, it changes a key
 * or two through fixture::edited, so a row differs from the base only in what it is about.
 * Functions ending in _data fill the table for the test of the same name, which Qt Test runs once
 * per row. The tests share nothing but the constant base texts.
 */
#include "JsonFixture.h"
#include "json/DecodeError.h"
#include "records/Meeting.h"
#include "rules/MeetingRules.h"

#include <QtTest>

using namespace rondevo;
using namespace std::chrono;

// QTest::addColumn and QFETCH carry values through Qt's metatype system, so Instant needs this to
// be a column type.
Q_DECLARE_METATYPE(rondevo::Instant)

namespace {

// Has neither members nor capacity, so u0 is known only as createdBy and a case must add those
// keys to test them.
const std::string meeting = R"({"id":"m1","title":"Phở","description":"","date":"2025-03-01",
    "time":"19:30","type":"private","status":"planning","emoji":"🍜","createdBy":"u0"})";

const std::string poll = R"({"id":"p","meetingId":"m1","options":[],"createdBy":"u0",
    "endsAt":"2025-03-01T12:30:00Z"})";

Instant utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0, int ms = 0) {
    return sys_days(year(y) / mo / d) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
}

} // namespace

class TestMeetingRecords : public QObject {
    Q_OBJECT

private slots:
    void membershipAndAnswers_data() {
        QTest::addColumn<QJsonValue>("members");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QStringList>("memberIds"); // who isMember says yes to, of u0…u4

        // fixture::removed leaves the key out, while QJsonValue() is null. Both must read as no
        // members, with the organiser still counted as one.
        QTest::newRow("no members key") << fixture::removed << 0 << QStringList{"u0"};
        QTest::newRow("null members") << QJsonValue() << 0 << QStringList{"u0"};
        // u1 is the one accepted answer. Membership is wider: u0 comes from createdBy, u3 is
        // pending and u4 has a status that no MemberStatus names, while u2 drops out by declining.
        QTest::newRow("mixed answers")
            << QJsonValue(QJsonArray{QJsonObject{{"userId", "u1"}, {"status", "accepted"}},
                                     QJsonObject{{"userId", "u2"}, {"status", "declined"}},
                                     QJsonObject{{"userId", "u3"}, {"status", "pending"}},
                                     QJsonObject{{"userId", "u4"}, {"status", "maybe"}}})
            << 1 << QStringList{"u0", "u1", "u3", "u4"};
        // Declining does not cost the organiser membership. "Accepted" with a capital is not the
        // known status, so the accepted count is 0 although u1 remains a member.
        QTest::newRow("organiser who declined still organises")
            << QJsonValue(QJsonArray{QJsonObject{{"userId", "u0"}, {"status", "declined"}},
                                     QJsonObject{{"userId", "u1"}, {"status", "Accepted"}}})
            << 0 << QStringList{"u0", "u1"};
    }

    void membershipAndAnswers() {
        QFETCH(QJsonValue, members);
        QFETCH(int, accepted);
        QFETCH(QStringList, memberIds);

        const Meeting decoded = Meeting::fromJson(fixture::edited(meeting, "members", members));
        QCOMPARE(decoded.acceptedCount(), accepted);
        QCOMPARE(decoded.participants().size(), std::size_t(members.toArray().size()));
        for (const QString id : {"u0", "u1", "u2", "u3", "u4"})
            QVERIFY2(isMember(decoded, id.toStdString()) == memberIds.contains(id), qPrintable(id));
    }

    void capacityIsAnInteger_data() {
        QTest::addColumn<QJsonValue>("capacity");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("integer") << QJsonValue(30) << true;
        QTest::newRow("absent") << fixture::removed << true;
        // A fraction is refused rather than rounded, and digits in a string are not converted;
        // both throw DecodeError.
        QTest::newRow("fractional") << QJsonValue(30.5) << false;
        QTest::newRow("text") << QJsonValue("30") << false;
    }

    void capacityIsAnInteger() {
        QFETCH(QJsonValue, capacity);
        QFETCH(bool, decodes);
        const std::string json = fixture::edited(meeting, "capacity", capacity);
        if (decodes)
            QCOMPARE(Meeting::fromJson(json).capacity.value_or(-1), capacity.toInteger(-1));
        else
            QVERIFY_THROWS_EXCEPTION(DecodeError, Meeting::fromJson(json));
    }

    void startIsTheMeetingTimeInVietnam_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("valid");
        QTest::newRow("evening") << "2025-03-01"
                                 << "19:30" << true;
        // Impossible dates and times still decode; it is start() that comes back empty.
        QTest::newRow("february 30") << "2025-02-30"
                                     << "19:30" << false;
        QTest::newRow("hour 24") << "2025-03-01"
                                 << "24:00" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void startIsTheMeetingTimeInVietnam() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(bool, valid);
        std::string json = fixture::edited(meeting, "date", date);
        json = fixture::edited(json, "time", time);

        const auto start = Meeting::fromJson(json).start();
        QCOMPARE(start.has_value(), valid);
        // 19:30 in Vietnam, seven hours ahead of UTC, is 12:30 UTC. The instant is fixed here, so
        // a valid row with another date or time would need its own expected column.
        if (valid)
            QVERIFY(*start == utc(2025, 3, 1, 12, 30));
    }

    void meetingInTheLastYearHasAStart() {
        std::string json = fixture::edited(meeting, "date", QStringLiteral("9999-12-31"));
        json = fixture::edited(json, "time", QStringLiteral("23:59"));
        // 23:59 less seven hours is 16:59 on the same day. A 64-bit nanosecond count from 1970
        // ends in 2262, so a start computed through one would come out wrong here.
        const auto start = Meeting::fromJson(json).start();
        QVERIFY(start.has_value());
        QVERIFY(*start == utc(9999, 12, 31, 16, 59));
    }

    void pollIsOpenStrictlyBeforeItsEnd_data() {
        QTest::addColumn<QString>("endsAt");
        QTest::addColumn<Instant>("now");
        QTest::addColumn<bool>("open");
        const Instant end = utc(2025, 3, 1, 12, 30);
        QTest::newRow("a millisecond before") << "2025-03-01T12:30:00Z" << end - 1ms << true;
        QTest::newRow("at the instant") << "2025-03-01T12:30:00Z" << end << false;
        QTest::newRow("after") << "2025-03-01T12:30:00Z" << end + 1s << false;
        // The fraction must survive parsing: with the end cut to 12:30:00, a clock 499 ms past it
        // would find the poll closed.
        QTest::newRow("fractional seconds") << "2025-03-01T12:30:00.500Z" << end + 499ms << true;
        QTest::newRow("offset") << "2025-03-01T19:30:00+07:00" << end - 1s << true;
        // The clock is an hour early, so the poll is closed only because the text is not accepted
        // as a time.
        QTest::newRow("space instead of T") << "2025-03-01 12:30:00Z" << end - 1h << false;
        // With the clock at 1970, an unreadable end replaced by any later instant would show as
        // open.
        QTest::newRow("unreadable") << "tomorrow" << utc(1970, 1, 1, 0, 0) << false;
        QTest::newRow("ending on the last day of 9999")
            << "9999-12-31T23:59:59Z" << utc(2026, 12, 14, 2, 0) << true;
        QTest::newRow("ended in 9999")
            << "9999-12-31T23:59:59Z" << utc(9999, 12, 31, 23, 59, 59) << false;
    }

    void pollIsOpenStrictlyBeforeItsEnd() {
        QFETCH(QString, endsAt);
        QFETCH(Instant, now);
        QFETCH(bool, open);
        const Poll decoded = Poll::fromJson(fixture::edited(poll, "endsAt", endsAt));
        QCOMPARE(decoded.isOpen(now), open);
    }

    void voteIDsReadAbsentVotesAsNone_data() {
        QTest::addColumn<QJsonValue>("votes");
        QTest::addColumn<int>("count");
        QTest::newRow("absent") << fixture::removed << 0;
        QTest::newRow("null") << QJsonValue() << 0;
        QTest::newRow("two") << QJsonValue(QJsonArray{"u1", "u2"}) << 2;
    }

    void voteIDsReadAbsentVotesAsNone() {
        QFETCH(QJsonValue, votes);
        QFETCH(int, count);
        const std::string option = fixture::edited(R"({"locationId":"p1"})", "votes", votes);
        QCOMPARE(PollOption::fromJson(option).voteIDs().size(), std::size_t(count));
    }

    void newMeetingWritesEveryField() {
        const NewMeeting body("Run", "Easy pace", "2025-03-08", "06:00", "🏃", "public", "", "", 30,
                              {"u2", "u3"});
        const auto object =
            QJsonDocument::fromJson(QByteArray::fromStdString(body.toJson())).object();
        // Comparing whole objects fails on an extra or missing key as well as on a wrong value, so
        // the empty venue texts must be written too. The parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(object, (QJsonObject{{"title", "Run"},
                                      {"description", "Easy pace"},
                                      {"date", "2025-03-08"},
                                      {"time", "06:00"},
                                      {"emoji", "🏃"},
                                      {"type", "public"},
                                      {"venueName", ""},
                                      {"venueAddress", ""},
                                      {"capacity", 30},
                                      {"memberIds", QJsonArray{"u2", "u3"}}}));
        QVERIFY(NewMeeting::fromJson(body.toJson()) == body);
    }

    void placeRoundTripsWithItsOptionals() {
        Place place;
        place.id = "p1";
        place.name = "Phở Hòa";
        place.lat = 10.789123456789012;
        place.lng = 106.68851234567891;
        place.rating = 4.35;
        place.tags = std::vector<std::string>{};
        const Place restored = Place::fromJson(place.toJson());
        QVERIFY(restored == place);
        // An empty list and no list are different states: tags was set to empty and must come back
        // set, while ratingLabel was never set and must stay so.
        QVERIFY(restored.tags && restored.tags->empty() && !restored.ratingLabel);
    }
};

QTEST_APPLESS_MAIN(TestMeetingRecords)
#include "tst_meetingrecords.moc"
