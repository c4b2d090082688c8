/*
 * Checks the JSON codec through the records that use it, since each test goes through a record's
 * toJson or fromJson. Numbers get the most attention: doubles must come back bit for bit, 64-bit
 * integers must never pass through a double, and numbers too wide for a double fail only where a
 * field reads them. The rest covers text escaping, malformed JSON, and replies with missing,
 * mistyped or repeated keys. Failures surface as DecodeError, whose text starts with the path of
 * the field when a field is at fault, or as EncodeError when writing.
 */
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
        // Equal to 0.0 under ==, so only the comparison of bits in the test can tell whether the
        // sign was kept.
        QTest::newRow("negative zero") << -0.0;
        // No double has this value: the literal itself rounds to the even neighbour
        // 9007199254740992, and that is what must come back.
        QTest::newRow("beyond 2^53") << 9007199254740993.0;
        QTest::newRow("2^53 - 1") << 9007199254740991.0;
        QTest::newRow("2^53 + 2") << 9007199254740994.0;
        // One more than the largest signed 64-bit integer; the next row does the same for
        // unsigned. A reader that takes whole numbers through an integer type would fail on these.
        QTest::newRow("2^63") << 9223372036854775808.0;
        QTest::newRow("2^64") << 18446744073709551616.0;
        QTest::newRow("whole, 21 digits") << 123456789012345678901.0;
        QTest::newRow("1e21") << 1e21;
        QTest::newRow("1e22") << 1e22;
        QTest::newRow("largest denormal") << 2.2250738585072009e-308;
        QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
        QTest::newRow("zero") << 0.0;
    }

    void numbersReadBackToTheSameDouble() {
        QFETCH(double, value);
        // The negated value in the second field makes each row cover both signs.
        const UserLocation location{value, -value, ""};
        const UserLocation restored = UserLocation::fromJson(location.toJson());
        QVERIFY(std::memcmp(&restored.lat, &location.lat, sizeof(double)) == 0);
        QVERIFY(std::memcmp(&restored.lng, &location.lng, sizeof(double)) == 0);
    }

    void integersKeepEverySignificantDigit() {
        AuthSession session;
        // The maximum, 2^63 - 1, has no exact double; a detour through one would turn it into
        // 2^63.
        session.expires_at = std::numeric_limits<std::int64_t>::max();
        QCOMPARE(AuthSession::fromJson(session.toJson()).expires_at, session.expires_at);
        session.expires_at = std::numeric_limits<std::int64_t>::min();
        QCOMPARE(AuthSession::fromJson(session.toJson()).expires_at, session.expires_at);
    }

    void numberFieldsReadAnyJsonNumber_data() {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error"); // empty when the number is read
        const double max = std::numeric_limits<double>::max();
        QTest::newRow("2^64") << QByteArray("18446744073709551616") << 18446744073709551616.0
                              << QString();
        // The nearest double is -2^63, so the last digit is lost to rounding and that is no error.
        QTest::newRow("below -2^63")
            << QByteArray("-9223372036854775809") << -9223372036854775808.0 << QString();
        QTest::newRow("whole, 24 digits")
            << QByteArray("100000000000000000000000") << 1e23 << QString();
        // 17 digits and 292 zeros are 1.7976931348623157e308 without an exponent, which rounds to
        // the largest double and must still be accepted.
        QTest::newRow("largest double written out")
            << QByteArray("17976931348623157") + QByteArray(292, '0') << max << QString();
        QTest::newRow("underflow reads as zero") << QByteArray("1e-400") << 0.0 << QString();
        // 1e400 written out, so the range cannot be judged by an exponent. Rows that name an error
        // never compare the value; their 0.0 is only a filler.
        QTest::newRow("whole, beyond the largest double")
            << QByteArray("1") + QByteArray(400, '0') << 0.0
            << "lat: number beyond the range of a double";
        QTest::newRow("exponent beyond the largest double")
            << QByteArray("1e400") << 0.0 << "lat: number beyond the range of a double";
        QTest::newRow("negative, just beyond")
            << QByteArray("-1.8e308") << 0.0 << "lat: number beyond the range of a double";
        // The exponent itself does not fit a signed 64-bit integer, so counting it up must not
        // wrap round into something small.
        QTest::newRow("endless exponent") << QByteArray("1e99999999999999999999") << 0.0
                                          << "lat: number beyond the range of a double";
    }

    void numberFieldsReadAnyJsonNumber() {
        QFETCH(QByteArray, literal);
        QFETCH(double, value);
        QFETCH(QString, error);
        // The literal is spliced in as raw text so that the decoder meets exactly this spelling.
        const std::string json = R"({"lat":)" + literal.toStdString() + R"(,"lng":1,"area":""})";
        try {
            const UserLocation location = UserLocation::fromJson(json);
            QVERIFY2(error.isEmpty(), "decoded a number beyond the range of a double");
            QCOMPARE(location.lat, value);
            QCOMPARE(location.lng, 1.0);
        } catch (const DecodeError& failure) {
            QCOMPARE(QString::fromStdString(failure.what()), error);
        }
    }

    void wideNumbersUnderIgnoredKeysNeverFail() {
        // Numbers out of range are skipped under keys the record does not read, at any depth shown
        // here, and text that merely looks like such numbers must come through unchanged.
        const std::string json =
            R"({"big":123456789012345678901234567890,"huge":1e999,"area":"-1e999 1e400 01",)"
            R"("nested":{"list":[-1e400,18446744073709551616,{"x":-99999999999999999999}]},)"
            R"("lat":18446744073709551616,"lng":-2.5})";
        const UserLocation location = UserLocation::fromJson(json);
        QCOMPARE(location.lat, 18446744073709551616.0);
        QCOMPARE(location.lng, -2.5);
        QCOMPARE(location.area, std::string("-1e999 1e400 01"));

        // The field that reads a number beyond range is named, whatever came before it.
        const std::string laterField =
            R"({"skip":[1e999,2e999],"lat":1e300,"lng":1e999,"area":""})";
        try {
            UserLocation::fromJson(laterField);
            QFAIL("decoded a number beyond the range of a double");
        } catch (const DecodeError& failure) {
            // path() is the bare field name, without the message that what() adds to it.
            QCOMPARE(failure.path(), std::string("lng"));
        }
    }

    void integerFieldsStayStrict_data() {
        QTest::addColumn<QByteArray>("literal");
        QTest::newRow("2^63") << QByteArray("9223372036854775808");
        QTest::newRow("2^64") << QByteArray("18446744073709551616");
        QTest::newRow("beyond the double range") << QByteArray("1e400");
        // Equal to 1000, yet refused: an integer field goes by the way the number is written, as
        // the 5.0 below shows too.
        QTest::newRow("whole in exponent form") << QByteArray("1e3");
        QTest::newRow("whole with a fraction") << QByteArray("5.0");
    }

    void integerFieldsStayStrict() {
        QFETCH(QByteArray, literal);
        // The other fields are valid, so expires_at alone can cause the error.
        const std::string json = R"({"user":{"id":"u","email":"e","user_metadata":{}},)"
                                 R"("access_token":"t","expires_at":)" +
                                 literal.toStdString() + R"(,"token_type":"bearer"})";
        try {
            AuthSession::fromJson(json);
            QFAIL("decoded a number that is no 64-bit integer");
        } catch (const DecodeError& failure) {
            QCOMPARE(QString::fromStdString(failure.what()),
                     QStringLiteral("expires_at: expected integer"));
        }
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
        // The length is given because the constructor would otherwise stop at the NUL and leave
        // just "a".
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
        // The exact text above fixes the writer; this fixes the reader against it.
        QCOMPARE(Failure::fromJson(failure.toJson()).error, failure.error);
    }

    void nonFiniteNumbersCannotBeWritten() {
        // JSON has no notation for these three, so writing must throw instead of producing text
        // that no strict reader accepts.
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
        // Syntax is enforced even under a key the record does not read; only the size of a number
        // is forgiven there.
        QTest::newRow("leading zero") << QByteArray(R"({"error":"x","n":01})");
        QTest::newRow("bare decimal point") << QByteArray(R"({"error":"x","n":1.})");
        // The leniency towards wide numbers must not swallow what follows them: the stray letter
        // here and the trailing comma in the next row still fail.
        QTest::newRow("wide number run into a letter")
            << QByteArray(R"({"error":"x","n":99999999999999999999999x})");
        QTest::newRow("wide number beside a trailing comma")
            << QByteArray(R"({"error":"x","n":1e400,})");
    }

    void decodingIsStrictAboutJsonItself() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodeError, Failure::fromJson(json.toStdString()));
    }

    void okReplyCountsWhateverItsValue_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("true") << QByteArray(R"({"ok":true})") << true;
        // The value does not matter and further keys are ignored, but the key must be there and
        // hold a boolean.
        QTest::newRow("false") << QByteArray(R"({"ok":false,"extra":1})") << true;
        QTest::newRow("no key") << QByteArray(R"({})") << false;
        QTest::newRow("empty body") << QByteArray() << false;
        QTest::newRow("number") << QByteArray(R"({"ok":1})") << false;
    }

    void okReplyCountsWhateverItsValue() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        // Success needs no check of its own, as an exception that leaves the slot fails the test.
        if (decodes)
            OKResponse::fromJson(json.toStdString());
        else
            QVERIFY_THROWS_EXCEPTION(DecodeError, OKResponse::fromJson(json.toStdString()));
    }

    void repeatedKeyKeepsItsLastValue() {
        // A repeated key is no error; the later value overwrites the earlier one.
        QCOMPARE(MeetingResponse::fromJson(R"({"meetingId":"a","meetingId":"b"})").meetingId,
                 std::string("b"));
    }
};

QTEST_APPLESS_MAIN(TestJsonCodec)
#include "tst_jsoncodec.moc"
