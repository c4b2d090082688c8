#include "json/DecodeError.h"
#include "records/Account.h"
#include "records/Replies.h"
#include "records/Squad.h"

#include <QtTest>

#include <cstring>
#include <limits>

using namespace rondevo;

class TestJsonCodec : public QObject {
    Q_OBJECT

private slots:
    void numbersReadBackToTheSameDouble_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("tenth") << 0.1;
        QTest::newRow("third") << 1.0 / 3.0;
        QTest::newRow("coordinate") << 106.70091234567891;
        QTest::newRow("integral") << 100000.0;
        QTest::newRow("huge") << 1.7976931348623157e308;
        QTest::newRow("tiny") << 4.9406564584124654e-324;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("beyond 2^53") << 9007199254740993.0;
    }

    void numbersReadBackToTheSameDouble() {
        QFETCH(double, value);
        const UserLocation location{value, -value, ""};
        const UserLocation restored = UserLocation::fromJson(location.toJson());
        QVERIFY(std::memcmp(&restored.lat, &location.lat, sizeof(double)) == 0);
        QVERIFY(std::memcmp(&restored.lng, &location.lng, sizeof(double)) == 0);
    }

    void integersKeepEverySignificantDigit() {
        AuthSession session;
        session.expires_at = std::numeric_limits<std::int64_t>::max();
        QCOMPARE(AuthSession::fromJson(session.toJson()).expires_at, session.expires_at);
        session.expires_at = std::numeric_limits<std::int64_t>::min();
        QCOMPARE(AuthSession::fromJson(session.toJson()).expires_at, session.expires_at);
    }

    void integersOutsideInt64AreRefused() {
        const std::string tooBig =
            R"({"user":{"id":"u","email":"e","user_metadata":{}},"access_token":"t",)"
            R"("expires_at":9223372036854775808,"token_type":"bearer"})";
        QVERIFY_THROWS_EXCEPTION(DecodeError, AuthSession::fromJson(tooBig));
    }

    void textIsEscapedAndReadBack_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("quotes and backslash")
            << QByteArray("say \"hi\" \\o/") << QByteArray("{\"error\":\"say \\\"hi\\\" \\\\o/\"}");
        QTest::newRow("line breaks and tab")
            << QByteArray("a\nb\r\tc") << QByteArray(R"({"error":"a\nb\r\tc"})");
        QTest::newRow("other control characters")
            << QByteArray("\x01\x1f\b\f", 4) << QByteArray(R"({"error":"\u0001\u001f\b\f"})");
        QTest::newRow("NUL inside")
            << QByteArray("a\0b", 3) << QByteArray(R"({"error":"a\u0000b"})");
        QTest::newRow("Vietnamese and emoji stay UTF-8")
            << QByteArray("Phở 🍜 /") << QByteArray("{\"error\":\"Phở 🍜 /\"}");
    }

    void textIsEscapedAndReadBack() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, json);
        const Failure failure{text.toStdString()};
        QCOMPARE(QByteArray::fromStdString(failure.toJson()), json);
        QCOMPARE(Failure::fromJson(failure.toJson()).error, failure.error);
    }

    void nonFiniteNumbersCannotBeWritten() {
        for (double bad :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()}) {
            const BillSplit split{"u1", bad, false};
            QVERIFY_THROWS_EXCEPTION(EncodeError, split.toJson());
        }
    }

    void decodingIsStrictAboutJsonItself_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"error\":\"\xff\"}");
        QTest::newRow("trailing comma") << QByteArray(R"({"error":"x",})");
        QTest::newRow("single quotes") << QByteArray("{'error':'x'}");
        QTest::newRow("two documents") << QByteArray(R"({"error":"x"}{"error":"y"})");
        QTest::newRow("NaN literal") << QByteArray(R"({"ok":NaN})");
    }

    void decodingIsStrictAboutJsonItself() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodeError, Failure::fromJson(json.toStdString()));
    }

    void okReplyCountsWhateverItsValue_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("true") << QByteArray(R"({"ok":true})") << true;
        QTest::newRow("false") << QByteArray(R"({"ok":false,"extra":1})") << true;
        QTest::newRow("no key") << QByteArray(R"({})") << false;
        QTest::newRow("empty body") << QByteArray() << false;
        QTest::newRow("number") << QByteArray(R"({"ok":1})") << false;
    }

    void okReplyCountsWhateverItsValue() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        if (decodes)
            OKResponse::fromJson(json.toStdString());
        else
            QVERIFY_THROWS_EXCEPTION(DecodeError, OKResponse::fromJson(json.toStdString()));
    }

    void repeatedKeyKeepsItsLastValue() {
        QCOMPARE(MeetingResponse::fromJson(R"({"meetingId":"a","meetingId":"b"})").meetingId,
                 std::string("b"));
    }
};

QTEST_APPLESS_MAIN(TestJsonCodec)
#include "tst_jsoncodec.moc"
