/*
 * Decodes small session and profile texts, encodes records back, and compares results and error
 * messages with what the account records must give. Two constant JSON texts at the top are valid
 * as they stand; a test that needs a fault gets it from fixture::edited, which returns a changed
 * copy, so tests share no altered state and can run in any order. Functions ending in `_data` fill
 * the rows that Qt Test then feeds one by one to the function of the same name without that
 * ending.
 */
#include "JsonFixture.h"
#include "json/DecodeError.h"
#include "records/Account.h"

#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;

namespace {

// Valid as it stands, with an empty user_metadata for the metadata rows to replace. The expiry
// rows repeat its expires_at, 1741000000, as their reference point, so the two must change
// together.
const std::string session = R"({"user":{"id":"u1","email":"linh@example.com","user_metadata":{}},
    "access_token":"tok","expires_at":1741000000,"token_type":"bearer"})";

// Leaves out avatar and settings on purpose: the optional-field test takes this text as its case
// of absent keys. The latitude is written as the integer 10 to show that a whole number decodes
// into a floating-point field.
const std::string profile = R"({"id":"u2","name":"Minh","initials":"M","color":"#0EA5E9",
    "location":{"lat":10,"lng":106.6297,"area":"Tân Bình"},"email":"minh@example.com"})";

// Takes fractional seconds so that rows can name moments inside a second; the cast truncates to
// Instant's own tick. Near 1741000000 a double still resolves less than a microsecond, so an
// offset of 0.001 survives.
Instant atSeconds(std::chrono::duration<double> seconds) {
    return Instant(std::chrono::duration_cast<Instant::duration>(seconds));
}

} // namespace

class TestAccountRecords : public QObject {
    Q_OBJECT

private slots:
    void userMetadataMustBeATextMap_data() {
        QTest::addColumn<QJsonValue>("metadata");
        QTest::addColumn<QString>("error"); // empty when it decodes

        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << "";
        QTest::newRow("texts") << QJsonValue(QJsonObject{{"provider", "google"}}) << "";
        // The `removed` marker deletes the key, while the QJsonValue() of the next row keeps the
        // key with a null. The decoder must tell the two apart: "missing" against "expected
        // object".
        QTest::newRow("missing") << fixture::removed << "user.user_metadata: missing";
        QTest::newRow("null") << QJsonValue() << "user.user_metadata: expected object";
        // The error path goes down to the offending entry, so a bad value is reported under its
        // own key and not under the map as a whole.
        QTest::newRow("boolean value") << QJsonValue(QJsonObject{{"verified", true}})
                                       << "user.user_metadata.verified: expected string";
        QTest::newRow("number value")
            << QJsonValue(QJsonObject{{"age", 3}}) << "user.user_metadata.age: expected string";
    }

    void userMetadataMustBeATextMap() {
        QFETCH(QJsonValue, metadata);
        QFETCH(QString, error);

        const std::string json = fixture::edited(session, "user.user_metadata", metadata);
        if (error.isEmpty()) {
            const AuthSession decoded = AuthSession::fromJson(json);
            // Checks that no entry was dropped or added: the "texts" row must give a map of one
            // entry, the empty object a map of none.
            QCOMPARE(decoded.user.user_metadata.size(), std::size_t(metadata.toObject().size()));
            return;
        }
        try {
            AuthSession::fromJson(json);
            // QFAIL ends the function here, so a decode that wrongly succeeds cannot slip through.
            // An exception of another type is not caught below and fails the test too.
            QFAIL("a session with bad metadata decoded");
        } catch (const DecodeError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void sessionRoundTripsAndComparesByValue() {
        AuthSession original = AuthSession::fromJson(session);
        // Quotation marks need escaping, the accented name needs UTF-8 kept intact, and the empty
        // avatar_url must come back as a present but empty entry.
        original.user.user_metadata = {{"name", "Linh \"LN\" Nguyễn"}, {"avatar_url", ""}};

        const AuthSession restored = AuthSession::fromJson(original.toJson());
        QVERIFY(restored == original);

        // One field differs at a time: the copy is reset from `restored` before expires_at
        // changes, so the second inequality cannot pass because of the metadata edit.
        AuthSession other = restored;
        other.user.user_metadata["avatar_url"] = "x";
        QVERIFY(other != original);
        other = restored;
        other.expires_at += 1;
        QVERIFY(other != original);
    }

    void expiresFromTheNamedSecondOn_data() {
        QTest::addColumn<double>("now"); // seconds since the epoch
        QTest::addColumn<bool>("expired");
        // Equal to the expires_at of the session text. The boundary is inclusive: at 1741000000
        // exactly the session counts as expired, at 1740999999.999 it does not.
        const double at = 1741000000;
        QTest::newRow("a second before") << at - 1 << false;
        QTest::newRow("a millisecond before") << at - 0.001 << false;
        QTest::newRow("the very second") << at << true;
        QTest::newRow("half a second after") << at + 0.5 << true;
        QTest::newRow("long after") << at + 86400 << true;
    }

    void expiresFromTheNamedSecondOn() {
        QFETCH(double, now);
        QFETCH(bool, expired);
        const AuthSession decoded = AuthSession::fromJson(session);
        QCOMPARE(decoded.isExpired(atSeconds(std::chrono::duration<double>(now))), expired);
    }

    void expiryMustBeAnInteger_data() {
        QTest::addColumn<QJsonValue>("expiresAt");
        // Half a second past a whole number: it must be refused, not rounded or cut down to
        // 1741000000.
        QTest::newRow("fraction") << QJsonValue(1741000000.5);
        QTest::newRow("text") << QJsonValue("1741000000");
        QTest::newRow("null") << QJsonValue();
    }

    void expiryMustBeAnInteger() {
        QFETCH(QJsonValue, expiresAt);
        QVERIFY_THROWS_EXCEPTION(
            DecodeError, AuthSession::fromJson(fixture::edited(session, "expires_at", expiresAt)));
    }

    void absentAndNullOptionalsAreTheSame() {
        const Profile withoutKeys = Profile::fromJson(profile);
        QVERIFY(!withoutKeys.avatar && !withoutKeys.settings);
        QCOMPARE(withoutKeys.location.lat, 10.0);

        // Setting a key that the object lacks inserts it, so these two edits add explicit nulls to
        // a text that had neither key.
        std::string withNulls = fixture::edited(profile, "avatar", QJsonValue());
        withNulls = fixture::edited(withNulls, "settings", QJsonValue());
        QVERIFY(Profile::fromJson(withNulls) == withoutKeys);

        // Encoding leaves an empty optional out altogether instead of writing a null. The search
        // covers the whole text, so the names must not occur in the profile's values either.
        const std::string encoded = withoutKeys.toJson();
        QVERIFY(encoded.find("avatar") == std::string::npos);
        QVERIFY(encoded.find("settings") == std::string::npos);
        QVERIFY(Profile::fromJson(encoded) == withoutKeys);
    }

    void profileFaults_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("replacement");
        QTest::addColumn<QString>("error");
        QTest::newRow("location without area")
            << "location.area" << fixture::removed << "location.area: missing";
        QTest::newRow("avatar not text") << "avatar" << QJsonValue(1) << "avatar: expected string";
        // Three of the four switches are given. Settings may be absent as a whole, but once
        // present they must be complete; nothing is filled in from the defaults.
        QTest::newRow("settings missing a switch")
            << "settings"
            << QJsonValue(QJsonObject{
                   {"shareMyLocation", true}, {"meetingInvites", true}, {"pollReminders", false}})
            << "settings.privateAccount: missing";
    }

    void profileFaults() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, replacement);
        QFETCH(QString, error);
        try {
            Profile::fromJson(fixture::edited(profile, path, replacement));
            QFAIL("a broken profile decoded");
        } catch (const DecodeError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void settingsDefaultsAndEncoding() {
        const ProfileSettings& defaults = ProfileSettings::defaults;
        QVERIFY(!defaults.shareMyLocation && defaults.meetingInvites);
        QVERIFY(!defaults.pollReminders && defaults.privateAccount);

        // Every switch is the opposite of its default, so an encoder that wrote a default in place
        // of the actual value would be caught.
        const ProfileSettings changed{.shareMyLocation = true,
                                      .meetingInvites = false,
                                      .pollReminders = true,
                                      .privateAccount = false};
        // Compared as a parsed object, so key order and spacing in the encoded text do not matter,
        // while an extra or missing key does.
        const auto body = QJsonDocument::fromJson(QByteArray::fromStdString(changed.toJson()));
        QCOMPARE(body.object(), (QJsonObject{{"shareMyLocation", true},
                                             {"meetingInvites", false},
                                             {"pollReminders", true},
                                             {"privateAccount", false}}));
    }
};

QTEST_APPLESS_MAIN(TestAccountRecords)
#include "tst_accountrecords.moc"
