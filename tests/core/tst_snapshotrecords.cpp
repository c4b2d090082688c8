/*
 * Checks that the snapshot records decode, encode and merge correctly, mostly against one stored
 * reply, appdata.json. The decode and round-trip tests read that text as it is, while the fault
 * and optional-field tests change one spot in it with fixture::edited and pass the result to
 * AppData::fromJson. Tests for single values and notifications build their own small JSON instead.
 * Qt Test calls a slot once for each row added by the slot of the same name ending in _data, so
 * the columns of the two must agree in name and type. The tests only read the golden text, so they
 * don't depend on running in order.
 */
#include "JsonFixture.h"
#include "json/DecodeError.h"
#include "records/Snapshot.h"
#include "records/Squad.h"

#include <QtTest>

using namespace rondevo;

class TestSnapshotRecords : public QObject {
    Q_OBJECT

    const std::string golden = fixture::load("appdata.json");

private slots:
    // The checks go by position, so reordering entries in appdata.json breaks them even when
    // decoding is right.
    void decodesEveryPartOfASnapshot() {
        const AppData data = AppData::fromJson(golden);

        // QVERIFY returns from the test when it fails, so the lines below never dereference an
        // unset currentUser. The size checks protect the indexing that follows them in the same
        // way.
        QVERIFY(data.currentUser);
        QCOMPARE(data.currentUser->settings->shareMyLocation, true);
        QCOMPARE(data.currentUser->location.area, std::string("Quận 1"));
        QCOMPARE(data.users.size(), 2u);
        QCOMPARE(data.users[0].location.lat, 10.0); // a JSON integer read as a number
        QVERIFY(!data.users[1].avatar && !data.users[1].settings);
        QCOMPARE(data.friends.size(), 1u);
        QCOMPARE(data.locations[0].tags, (std::vector<std::string>{"pho", "breakfast"}));
        // An optional list that was not sent must stay unset, which is a different result from an
        // empty list.
        QVERIFY(!data.locations[1].tags && !data.locations[1].ratingLabel);

        const Meeting& friday = data.meetings[0];
        QCOMPARE(friday.participants().size(), 3u);
        QCOMPARE(friday.participants()[0].locationShare->label,
                 std::optional<std::string>("on my way"));
        QCOMPARE(friday.poll->options[0].voteIDs().size(), 2u);
        // An option without votes must give an empty result through voteIDs(), so this call needs
        // no check for an unset list first.
        QVERIFY(friday.poll->options[1].voteIDs().empty());
        QCOMPARE(data.meetings[1].confirmedLocationId, std::optional<std::string>("p2"));
        QCOMPARE(data.publicMeetings[0].capacity, std::optional<std::int64_t>(30));

        // Payload values keep their JSON type: count reads as a number, urgent as a boolean, and
        // note as a null value.
        const Payload& payload = data.notifications[0].payload;
        QCOMPARE(*payload.at("count").number(), 3.0);
        QCOMPARE(*payload.at("urgent").boolean(), true);
        QVERIFY(payload.at("note").isNull());
        QCOMPARE(data.locationsIncluded, std::optional<bool>(true));
    }

    // Decoded records are compared rather than text, because the written JSON may differ from the
    // golden file in spacing and leaves out its null fields.
    void encodingReadsBackToTheSameSnapshot() {
        const AppData data = AppData::fromJson(golden);
        const std::string encoded = data.toJson();

        QCOMPARE(AppData::fromJson(encoded), data);
        // The output must be compact. A line break inside a JSON string is escaped, so a raw one
        // could only come from formatting, and so could a space after a key's colon.
        QVERIFY(encoded.find('\n') == std::string::npos);
        QVERIFY(encoded.find("\": ") == std::string::npos);
        // users[1] came with "avatar": null and "settings": null; absent is written as nothing.
        QVERIFY(encoded.find(R"("avatar":null)") == std::string::npos);
        QVERIFY(encoded.find(R"("settings":null)") == std::string::npos);
    }

    // Each row breaks one value. The replacement is either a new value or fixture::removed, which
    // drops the key, and the message is the whole expected what() text: path, colon, reason.
    void aFaultAnywhereFailsTheWholeSnapshotAndNamesItsPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("replacement");
        QTest::addColumn<QString>("message");

        QTest::newRow("number as text")
            << "locations[1].lat" << QJsonValue("12.5") << "locations[1].lat: expected number";
        // The path must reach down to the absent key itself, not stop at the location object that
        // lacks it.
        QTest::newRow("nested key missing")
            << "users[1].location.area" << fixture::removed << "users[1].location.area: missing";
        QTest::newRow("required list missing")
            << "friends" << fixture::removed << "friends: missing";
        QTest::newRow("payload missing") << "notifications[0].payload" << fixture::removed
                                         << "notifications[0].payload: missing";
        // Payload keys are free, but their values must be scalars, so the message lists the four
        // accepted kinds instead of one.
        QTest::newRow("payload value is an array")
            << "notifications[0].payload.count" << QJsonValue(QJsonArray{1})
            << "notifications[0].payload.count: expected string, number, boolean or null";
        // Being optional does not loosen the type: 30.5 must be refused, not cut down to 30.
        QTest::newRow("fractional capacity") << "publicMeetings[0].capacity" << QJsonValue(30.5)
                                             << "publicMeetings[0].capacity: expected integer";
        // A default QJsonValue is JSON null, so the key is still there. That is why a required
        // field reports the wrong type here and not "missing".
        QTest::newRow("required text null") << "meetings[0].members[2].status" << QJsonValue()
                                            << "meetings[0].members[2].status: expected string";
        // Optional covers a missing or null list only. A value of the wrong type is still a fault,
        // so bad data can't pass as "no votes".
        QTest::newRow("optional list of wrong type")
            << "meetings[0].poll.options[1].votes" << QJsonValue("u1")
            << "meetings[0].poll.options[1].votes: expected array";
        // Numbers are not converted to booleans, so 1 does not count as true.
        QTest::newRow("number as boolean")
            << "currentUser.settings.privateAccount" << QJsonValue(1)
            << "currentUser.settings.privateAccount: expected boolean";
        QTest::newRow("optional flag of wrong type")
            << "locationsIncluded" << QJsonValue("yes") << "locationsIncluded: expected boolean";
        // An empty object must not pass for an empty list.
        QTest::newRow("object for a list")
            << "meetings" << QJsonValue(QJsonObject{}) << "meetings: expected array";
        QTest::newRow("text for a record")
            << "users[0]" << QJsonValue("u2") << "users[0]: expected object";
        // The label of a shared position is optional but its time is not: once locationShare is
        // present, sharedAt has to be there too.
        QTest::newRow("shared position without time")
            << "meetings[0].members[0].locationShare.sharedAt" << fixture::removed
            << "meetings[0].members[0].locationShare.sharedAt: missing";
    }

    // Decoding must throw DecodeError, and reaching QFAIL means a broken reply got through. The
    // decoded result is not used.
    void aFaultAnywhereFailsTheWholeSnapshotAndNamesItsPath() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, replacement);
        QFETCH(QString, message);

        const std::string broken = fixture::edited(golden, path, replacement);
        try {
            AppData::fromJson(broken);
            QFAIL("decoded a broken snapshot");
        } catch (const DecodeError& error) {
            QCOMPARE(QString::fromStdString(error.what()), message);
            // The path is the part of the message before the first colon: "locations[1].lat:
            // expected number" gives "locations[1].lat". This works because none of the paths in
            // the table contains a colon.
            QCOMPARE(QString::fromStdString(error.path()), message.section(':', 0, 0));
        }
    }

    // Missing and null are both accepted for optional fields, and keys the records don't know are
    // skipped, so a reply with extra fields still decodes.
    void optionalFieldsMayBeMissingOrNull_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("replacement");

        QTest::newRow("no current user") << "currentUser" << fixture::removed;
        QTest::newRow("no catalogue flag") << "locationsIncluded" << fixture::removed;
        QTest::newRow("null catalogue flag") << "locationsIncluded" << QJsonValue();
        QTest::newRow("no members") << "meetings[0].members" << fixture::removed;
        QTest::newRow("null poll") << "meetings[0].poll" << QJsonValue();
        QTest::newRow("null readAt") << "notifications[1].readAt" << QJsonValue();
        QTest::newRow("unknown key") << "somethingNew" << QJsonValue(QJsonArray{1, "two"});
        QTest::newRow("unknown nested key") << "meetings[1].organiserMood" << QJsonValue("happy");
    }

    void optionalFieldsMayBeMissingOrNull() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, replacement);

        const AppData data = AppData::fromJson(fixture::edited(golden, path, replacement));
        // No row touches the locations, so finding both of them shows that the rest of the
        // snapshot was still decoded. A refused field would already have thrown above.
        QCOMPARE(data.locations.size(), 2u);
    }

    // Two kinds of failure are kept apart: text that does not parse, and valid JSON whose root is
    // not an object. Neither message starts with a path, since the fault lies at the root.
    void rootMustBeJsonObject_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty body") << ""
                                    << "invalid JSON";
        QTest::newRow("truncated") << R"({"users":[)"
                                   << "invalid JSON";
        // A complete object followed by more text must fail as well, so the parser may not stop at
        // the closing brace.
        QTest::newRow("trailing garbage") << golden.c_str() + QString(" x") << "invalid JSON";
        QTest::newRow("html") << "<html>Bad gateway</html>"
                              << "invalid JSON";
        QTest::newRow("null") << "null"
                              << "expected object";
        QTest::newRow("array") << "[]"
                               << "expected object";
    }

    void rootMustBeJsonObject() {
        QFETCH(QString, json);
        QFETCH(QString, message);
        try {
            AppData::fromJson(json.toStdString());
            QFAIL("decoded a reply that is no snapshot");
        } catch (const DecodeError& error) {
            // Only the start of the message is compared, which leaves room for detail after it. On
            // failure the full text is printed.
            QVERIFY2(QString::fromStdString(error.what()).startsWith(message), error.what());
        }
    }

    void jsonValueHoldsOneScalar_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("kind"); // index into null, string, number, boolean
        QTest::addColumn<QString>("encoded");
        QTest::newRow("null") << "null" << 0 << "null";
        // The raw string includes the quote marks, so the input is a JSON string and not bare
        // text.
        QTest::newRow("text") << R"("Phở")" << 1 << R"("Phở")";
        QTest::newRow("integer") << "3" << 2 << "3";
        // Numbers are written by value, not as they were spelled: -2.5e3 is -2.5 times 1000 and
        // comes out as -2500, with no exponent or decimal point.
        QTest::newRow("float") << "-2.5e3" << 2 << "-2500";
        QTest::newRow("true") << "true" << 3 << "true";
        QTest::newRow("false") << "false" << 3 << "false";
    }

    // The kind is the position of the active alternative in the variant, so reordering the
    // alternatives changes what the numbers in the table mean.
    void jsonValueHoldsOneScalar() {
        QFETCH(QString, json);
        QFETCH(int, kind);
        QFETCH(QString, encoded);
        const JSONValue value = JSONValue::fromJson(json.toStdString());
        QCOMPARE(int(value.value.index()), kind);
        QCOMPARE(QString::fromStdString(value.toJson()), encoded);
    }

    // A lone value follows the same rule as a payload entry: arrays and objects are refused with
    // DecodeError.
    void jsonValueRefusesContainers() {
        QVERIFY_THROWS_EXCEPTION(DecodeError, JSONValue::fromJson("[]"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, JSONValue::fromJson(R"({"a":1})"));
    }

    // The title is meeting_title when that is a string, empty when the key holds something else,
    // and "Rondevo" when the key is absent. A notification is unread while readAt is missing, null
    // or empty.
    void notificationTitleAndReadState_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QJsonValue>("readAt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("unread");

        QTest::newRow("titled, never read")
            << R"({"meeting_title":"Phở night"})" << fixture::removed << "Phở night" << true;
        // The number 42 is not turned into text, and because the key exists the fallback title is
        // not used either.
        QTest::newRow("number title, empty readAt")
            << R"({"meeting_title":42})" << QJsonValue("") << "" << true;
        QTest::newRow("null title, read")
            << R"({"meeting_title":null})" << QJsonValue("2025-03-05T09:00:00Z") << "" << false;
        QTest::newRow("no title, null readAt") << "{}" << QJsonValue() << "Rondevo" << true;
        // A single space is not empty, so this notification counts as read: readAt is neither
        // trimmed nor parsed as a date.
        QTest::newRow("other keys only, blank readAt")
            << R"({"other":"x"})" << QJsonValue(" ") << "Rondevo" << false;
    }

    void notificationTitleAndReadState() {
        QFETCH(QString, payload);
        QFETCH(QJsonValue, readAt);
        QFETCH(QString, title);
        QFETCH(bool, unread);

        QJsonObject json{{"id", "n"},
                         {"userId", "u1"},
                         {"type", "meeting_invite"},
                         {"createdAt", "2025-03-05T08:00:00Z"},
                         {"payload", QJsonDocument::fromJson(payload.toUtf8()).object()}};
        // An undefined readAt leaves the key out, while a null one is still written as null, so
        // the decoder meets both forms.
        if (!readAt.isUndefined())
            json["readAt"] = readAt;
        const auto notification = AppNotification::fromJson(
            QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString());

        QCOMPARE(QString::fromStdString(notification.title()), title);
        QCOMPARE(notification.isUnread(), unread);
    }

    // Only an explicit false in locationsIncluded brings the cached places back. With the flag
    // true or absent the reply's own list wins, even when it is empty.
    void mergingKeepsTheCachedCatalogueOnlyWhenTheReplyLeftItOut_data() {
        QTest::addColumn<QJsonValue>("included");
        QTest::addColumn<bool>("replyHasPlaces");
        QTest::addColumn<QStringList>("expectedIds");

        QTest::newRow("left out") << QJsonValue(false) << false << QStringList{"cached"};
        // The reply still carries p1 and p2 here, but the flag decides, so they are dropped in
        // favour of the cached place.
        QTest::newRow("left out but sent anyway")
            << QJsonValue(false) << true << QStringList{"cached"};
        QTest::newRow("flag absent, empty catalogue") << fixture::removed << false << QStringList{};
        QTest::newRow("flag true") << QJsonValue(true) << true << QStringList{"p1", "p2"};
    }

    void mergingKeepsTheCachedCatalogueOnlyWhenTheReplyLeftItOut() {
        QFETCH(QJsonValue, included);
        QFETCH(bool, replyHasPlaces);
        QFETCH(QStringList, expectedIds);

        std::string json = fixture::edited(golden, "locationsIncluded", included);
        // The list is emptied but its key stays, so the reply differs from the golden one only in
        // having no places.
        if (!replyHasPlaces)
            json = fixture::edited(json, "locations", QJsonArray{});
        const AppData reply = AppData::fromJson(json);
        // One id is enough for the cached place, because the result is compared by ids alone.
        Place cached;
        cached.id = "cached";

        const AppData merged = reply.merging({cached});
        QStringList ids;
        for (const Place& place : merged.locations)
            ids << QString::fromStdString(place.id);
        QCOMPARE(ids, expectedIds);
        // Merging replaces the places only. The flag keeps the reply's value, so the result still
        // shows whether the reply included the catalogue.
        QCOMPARE(merged.locationsIncluded, reply.locationsIncluded);
        QCOMPARE(merged.meetings, reply.meetings);
    }

    void emptySnapshotsHoldNothing() {
        QVERIFY(!AppData::empty.currentUser);
        QVERIFY(AppData::empty.users.empty() && AppData::empty.friends.empty() &&
                AppData::empty.locations.empty() && AppData::empty.meetings.empty() &&
                AppData::empty.publicMeetings.empty() && AppData::empty.notifications.empty());
        // The flag must be unset and not false, because false would tell merging to keep cached
        // places.
        QVERIFY(!AppData::empty.locationsIncluded);
        QVERIFY(SquadData::empty.squads.empty() && SquadData::empty.messages.empty());
    }
};

// Supplies a main() that creates no application object. The moc include below is needed because
// the Q_OBJECT class is defined in a source file rather than a header.
QTEST_APPLESS_MAIN(TestSnapshotRecords)
#include "tst_snapshotrecords.moc"
