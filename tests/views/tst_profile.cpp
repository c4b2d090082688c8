/*
 * Drives a ProfileViewModel against a store with scripted server replies, and checks both what the
 * screen shows and what is sent. A test of the screen builds a ViewFixture, shapes its appData,
 * calls load() and only then makes a Screen, because attaching the loaded store is what fills the
 * fields. Actions are mostly run to their end with await() on the run... methods, after which the
 * test reads the model, the recorded requests and the store's error. Replies and geocoder answers
 * must be in place before the action that uses them. The two numberText tests exercise
 * CoordinateText alone and need no fixture.
 */
#include "ViewFixture.h"
#include "geocoding/ScriptedGeocoder.h"
#include "location/LocationService.h"
#include "profile/CoordinateText.h"
#include "profile/ProfileViewModel.h"

#include <QImage>
#include <QImageReader>
#include <QtTest>

#include <cmath>

// Lets a vector of places be a test data column, as currentLocationNamesThePosition needs. It
// stands at global scope, before the using directives, so the type is written with its full name.
Q_DECLARE_METATYPE(std::vector<rondevo::GeocodedPlace>)

using namespace rondevo;
using namespace rondevo::test;

namespace {

// These strings are method, one blank, then target. The same text keys f.routes, is counted by
// f.count and is matched whole by lastRequest, so a change in the format has to be made in all of
// them.
const QString namePath = "PATCH /api/rondevo/profiles/u1/name";
const QString locationPath = "PATCH /api/rondevo/profiles/u1/location";
const QString settingsPath = "PATCH /api/rondevo/profiles/u1/settings";
const QString avatarPath = "PATCH /api/rondevo/profiles/u1/avatar";
const ScriptedReply ok{200, "{\"ok\":true}"};

// Fills GeocodedPlace by position, so the order here must follow the order of its members. Name
// and title are both strings, and swapping them would still compile. The default coordinates serve
// tests that look only at the address.
GeocodedPlace place(const QString& name, const QString& title, double lat = 10.77,
                    double lng = 106.7, const QString& locality = {}, const QString& area = {}) {
    return {name, title, lat, lng, locality, area};
}

// A model on the fixture's store, with a scripted geocoder.
struct Screen {
    // The model gets plain pointers to the geocoder and to the fixture's store. Declare the
    // ViewFixture before the Screen, so that the store is destroyed after the model that uses it.
    explicit Screen(ViewFixture& f) {
        model.setGeocoder(&geocoder);
        model.setStore(f.store.get());
    }
    // Declared before the model, so it is destroyed after it; the model holds a pointer to it.
    ScriptedGeocoder geocoder;
    ProfileViewModel model;
};

// Goes through every recorded request and overwrites the result on each match, so the latest one
// wins. An empty result means that no such request was sent, which saveLocation uses to prove that
// bad input stays on the device.
std::optional<RecordedRequest> lastRequest(const ViewFixture& f, const QString& target) {
    std::optional<RecordedRequest> found;
    for (const RecordedRequest& request : f.server.requests()) {
        if (QString::fromLatin1(request.method + ' ' + request.target) == target)
            found = request;
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The class has no fields: a test that needs a fixture makes its own, so nothing
// carries over between tests or rows.
class TestProfile : public QObject {
    Q_OBJECT

private slots:
    // In rows that are not numbers the 0.0 is a filler that is never compared.
    void numberTextReads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "10.7769" << true << 10.7769;
        QTest::newRow("negative") << "-33.865" << true << -33.865;
        QTest::newRow("plus sign") << "+106.5" << true << 106.5;
        QTest::newRow("whole") << "106" << true << 106.0;
        QTest::newRow("exponent") << "1.5e1" << true << 15.0;
        // A lone comma is read as the decimal point, so 10,5 gives 10.5. With a point as well, or
        // with a second comma, the meaning is unclear and the text is refused, as the rows below
        // show.
        QTest::newRow("comma decimal, as Vietnamese writes it") << "10,5" << true << 10.5;
        QTest::newRow("negative comma decimal") << "-33,865" << true << -33.865;
        QTest::newRow("grouping and a point") << "1,234.5" << false << 0.0;
        QTest::newRow("two commas") << "10,5,1" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-infinity") << "-infinity" << false << 0.0;
        // The largest double is about 1.8e308, so this value must be refused and not turn into
        // infinity.
        QTest::newRow("beyond a double") << "1e400" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Blanks at either end are ignored, but a blank alone leaves nothing to read and counts as
        // no number.
        QTest::newRow("leading blank") << " 10.5" << true << 10.5;
        QTest::newRow("trailing blank") << "10.5 " << true << 10.5;
        QTest::newRow("blank alone") << " " << false << 0.0;
        QTest::newRow("trailing text") << "10.5N" << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x1A" << false << 0.0;
        // The digits spell 10, yet they are refused.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٠") << false << 0.0;
    }

    void numberTextReads() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        // Whether there is a value is compared first. QCOMPARE leaves the function when it fails,
        // so the dereference below is reached only with a value present.
        const std::optional<double> parsed = CoordinateText::parse(text);
        QCOMPARE(parsed.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*parsed, value);
    }

    // The rows fix the format: at most six decimals, trailing zeros dropped but one decimal kept,
    // and no exponent. For example, 10.7771996 rounds to 10.777200 and is written as 10.7772.
    void numberTextWrites_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole keeps a decimal") << 10.0 << "10.0";
        QTest::newRow("negative whole") << -106.0 << "-106.0";
        QTest::newRow("shortest") << 10.7769 << "10.7769";
        QTest::newRow("six places") << 106.70091234567 << "106.700912";
        QTest::newRow("rounded up") << 10.7771996 << "10.7772";
        QTest::newRow("binary noise dropped") << 10.7772 + 0.000000000000002 << "10.7772";
        // In binary this sum is 0.30000000000000004; rounding to six places removes the tail.
        QTest::newRow("sum's noise dropped") << 0.1 + 0.2 << "0.3";
        QTest::newRow("tiny, without exponent") << 0.0000012 << "0.000001";
        // Rounds to zero, and the minus sign must go too, so that the field never shows -0.0.
        QTest::newRow("below the last place") << -0.0000001 << "0.0";
    }

    // Rounding to six places moves a value by at most half a unit of the sixth place, hence the
    // limit of 0.0000005. For 106.70091234567, written as 106.700912, the difference is about
    // 0.00000035.
    void numberTextWrites() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CoordinateText::format(value), text);
        // What is written reads back within the last place shown.
        QVERIFY(std::abs(*CoordinateText::parse(text) - value) <= 0.0000005);
    }

    void fieldsFollowTheCurrentUser() {
        ViewFixture f;
        QJsonObject me = profileJson("u1", "Linh");
        // The latitude is a whole number in the JSON and must still show as 10.0. The address
        // field takes its text from the area.
        me["location"] = QJsonObject{{"lat", 10}, {"lng", 106.7009}, {"area", "Quận 1"}};
        me["settings"] = QJsonObject{{"shareMyLocation", true},
                                     {"meetingInvites", false},
                                     {"pollReminders", true},
                                     {"privateAccount", false}};
        f.appData["currentUser"] = me;
        f.load();
        Screen s(f);
        ProfileViewModel& m = s.model;
        QVERIFY(m.hasUser());
        QCOMPARE(m.profileName(), QString("Linh"));
        QCOMPARE(m.email(), QString("u1@example.com"));
        QCOMPARE(m.name(), QString("Linh"));
        QCOMPARE(m.address(), QString("Quận 1"));
        QCOMPARE(m.latitude(), QString("10.0"));
        QCOMPARE(m.longitude(), QString("106.7009"));
        QVERIFY(m.shareMyLocation() && !m.meetingInvites() && m.pollReminders() &&
                !m.privateAccount());

        // Typing survives a snapshot that brings the same user, and the screen shown again.
        m.setName("Linh Trần");
        m.setLatitude("10.5");
        // From here profileName() and name() part: the first follows each snapshot, the second is
        // what the user is editing. Only the first may change on a reload for the same user id.
        f.appData["currentUser"] = profileJson("u1", "Linh (server)");
        f.reload();
        m.syncProfileState();
        QCOMPARE(m.profileName(), QString("Linh (server)"));
        QCOMPARE(m.name(), QString("Linh Trần"));
        QCOMPARE(m.latitude(), QString("10.5"));

        // Pull to refresh: the server's values replace the typing.
        QVERIFY(await(m.runRefresh()).value);
        QCOMPARE(m.name(), QString("Linh (server)"));
        QCOMPARE(m.latitude(), QString("10.77"));
        QCOMPARE(m.settings(), ProfileSettings::defaults); // a profile without settings

        // Another user, signed in on this device: the fields are theirs at once.
        m.setName("typed for Linh");
        // Set before establish(), which brings in the new user's data without a further reload.
        // The id changes from u1 to u9, and that is why the typed name is dropped here but was
        // kept above.
        f.appData["currentUser"] = profileJson("u9", "Bảo");
        const AuthSession other{
            {"u9", "u9@example.com", {}}, "token-u9", f.startSeconds + 3600, "bearer"};
        QVERIFY(await(f.store->establish(other)).value);
        QCOMPARE(m.name(), QString("Bảo"));

        // No user any more: the fields empty, the settings back to the defaults.
        m.setPrivateAccount(false);
        f.appData.remove("currentUser");
        f.reload();
        QVERIFY(!m.hasUser());
        QCOMPARE(m.name(), QString());
        QCOMPARE(m.address(), QString());
        QCOMPARE(m.latitude(), QString());
        QCOMPARE(m.settings(), ProfileSettings::defaults);
        QVERIFY(!m.canSaveName());
    }

    // An account that never set a position shows blank fields, not 0.0/0.0; a real position
    // shows rounded, without the noise of its binary form.
    void positionFieldsShowWhatThereIs_data() {
        QTest::addColumn<QJsonObject>("location");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        // Zero for both coordinates with an empty area means that no position was set. The equator
        // row has a latitude of 0 too, but with a longitude and a name it is a real position and
        // shows 0.0.
        QTest::newRow("never set") << QJsonObject{{"lat", 0}, {"lng", 0}, {"area", ""}} << ""
                                   << "";
        QTest::newRow("binary noise")
            << QJsonObject{{"lat", 10.777200000000002}, {"lng", 106.7009}, {"area", "Q1"}}
            << "10.7772"
            << "106.7009";
        QTest::newRow("on the equator, named")
            << QJsonObject{{"lat", 0}, {"lng", 9.5}, {"area", "Libreville"}} << "0.0"
            << "9.5";
    }

    void positionFieldsShowWhatThereIs() {
        QFETCH(QJsonObject, location);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        ViewFixture f;
        QJsonObject me = profileJson("u1", "Linh");
        me["location"] = location;
        f.appData["currentUser"] = me;
        f.load();
        Screen s(f);
        QCOMPARE(s.model.latitude(), latitude);
        QCOMPARE(s.model.longitude(), longitude);
        // In the row that was never set both fields are blank, and that alone must not raise a
        // message. A blank latitude beside a filled longitude does raise one, as the "empty" row
        // of saveLocation shows.
        QCOMPARE(s.model.locationProblem(), QString());
    }

    void withoutUserRetryLoads() {
        ViewFixture f;
        f.appData.remove("currentUser");
        f.load();
        Screen s(f);
        ProfileViewModel& m = s.model;
        QVERIFY(!m.hasUser());
        QVERIFY(!m.loading()); // "Profile unavailable", Retry enabled
        QCOMPARE(m.profileName(), QString());
        m.setName("typed");
        QVERIFY(!m.canSaveName()); // the editing sections are off without a user

        f.appData["currentUser"] = profileJson("u1", "Linh");
        // Made after the first load, so it counts only the changes that the retry causes. At least
        // two are expected: busy going on and going off again.
        QSignalSpy busy(&m, &ProfileViewModel::busyChanged);
        QVERIFY(await(m.runRetryLoadProfile()).value);
        QVERIFY(busy.count() >= 2);
        QVERIFY(!m.busy());
        QVERIFY(m.hasUser());
        QCOMPARE(m.name(), QString("Linh"));
        // One request comes from f.load() and one from the retry. Both use the plain target,
        // unlike the refresh after a save, which adds includeLocations=false.
        QCOMPARE(f.count("GET /api/rondevo/app-data"), 2); // the retry loads the catalogue too
        QVERIFY(!f.store->hasError());
    }

    void saveName() {
        ViewFixture f;
        f.load();
        f.routes[namePath] = ok;
        Screen s(f);
        s.model.setName(" Linh ");
        QVERIFY(s.model.canSaveName());
        QVERIFY(await(s.model.runSaveName()).value);
        const auto request = lastRequest(f, namePath);
        QVERIFY(request);
        QCOMPARE(bodyOf(*request), (QJsonObject{{"fullName", " Linh "}})); // sent as typed
        // A successful save is followed by one refresh of the app data, which leaves the locations
        // out.
        QCOMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), 1);
        QVERIFY(!s.model.busy());

        s.model.setName("");
        QVERIFY(!s.model.canSaveName());
    }

    void failuresGoToTheStoreError() {
        ViewFixture f;
        f.load();
        f.routes[namePath] = ScriptedReply{400, "{\"error\":\"Name is too long.\"}"};
        Screen s(f);
        s.model.setName("x");
        // The awaited value is true although the server answers 400, so it does not tell whether
        // the save succeeded. The outcome has to be read from the store's error, which takes the
        // text of the reply's error field.
        QVERIFY(await(s.model.runSaveName()).value);
        QCOMPARE(f.store->error(), QString("Name is too long."));
        QVERIFY(!s.model.busy());
    }

    // Runs two actions at once and lets the save end first. A busy flag that each action simply
    // cleared at its end would go off too early here; it must stay on until the last one is done.
    void overlappingActionsKeepTheScreenBusy() {
        ViewFixture f;
        f.load();
        f.routes[namePath] = ok;
        Screen s(f);
        ProfileViewModel& m = s.model;
        m.currentLocation(); // waits for a position the test delivers later
        QVERIFY(m.busy());
        // back() gives the manager created last, which is the screen's at this point. Anything
        // that creates another manager before this line would change which one is picked.
        ScriptedLocationManager* screenLocation =
            f.location.managers.back(); // the store has its own
        QCOMPARE(screenLocation->locationRequests, 1);
        m.saveName();
        // The count shows that the refresh reached the server, not that its reply was handled.
        // Processing the events afterwards gives the save a chance to finish before busy() is
        // checked.
        QTRY_COMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), 1);
        QCoreApplication::processEvents();
        QVERIFY2(m.busy(), "the location request still runs");
        QVERIFY(!m.canSaveName() && !m.canSaveLocation());
        // Set before the position is delivered, since the delivery leads to the reverse lookup
        // that reads it.
        s.geocoder.reverseAnswer = {place("Chợ Bến Thành", "", 10.77, 106.69, "Quận 1")};
        screenLocation->deliver({Position{10.7725, 106.698}});
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.address(), QString("Chợ Bến Thành, Quận 1"));
    }

    void findAddress() {
        ViewFixture f;
        f.load();
        Screen s(f);
        ProfileViewModel& m = s.model;
        // Eight places are scripted so that the cut to five matches shows: index 4, Title 4, is
        // the last one kept. Each latitude differs, so match 2 can be told by 10.5 + 2 = 12.5.
        for (int i = 0; i < 8; ++i)
            s.geocoder.searchAnswer.push_back(place(
                "Place " + QString::number(i), "Title " + QString::number(i), 10.5 + i, 106.25));
        m.setAddress("quan 3");
        QVERIFY(m.canFindAddress());
        QVERIFY(await(m.runFindAddress()).value);
        QCOMPARE(s.geocoder.queries, QStringList{"quan 3"});
        QCOMPARE(m.addressMatches()->count(), 5);
        QCOMPARE(m.addressMatches()->get(4).value("title").toString(), QString("Title 4"));

        // Choosing a match copies its position and title into the fields and empties the list.
        // That is why the steps below search again before each further choice.
        m.selectMatch(2);
        QCOMPARE(m.latitude(), QString("12.5"));
        QCOMPARE(m.longitude(), QString("106.25"));
        QCOMPARE(m.address(), QString("Title 2"));
        QCOMPARE(m.addressMatches()->count(), 0);

        // A match without a title gives its name; one with neither leaves the address alone.
        s.geocoder.searchAnswer = {place("Only a name", ""), place("", "")};
        QVERIFY(await(m.runFindAddress()).value);
        m.selectMatch(0);
        QCOMPARE(m.address(), QString("Only a name"));
        QVERIFY(await(m.runFindAddress()).value);
        m.selectMatch(1);
        QCOMPARE(m.address(), QString("Only a name"));

        // Puts one match in the list first, so that the empty search after it proves that old
        // matches are removed and not just that none were added.
        s.geocoder.searchAnswer = {place("a", "b")};
        QVERIFY(await(m.runFindAddress()).value);
        s.geocoder.searchAnswer.clear();
        QVERIFY(await(m.runFindAddress()).value);
        QCOMPARE(m.addressMatches()->count(), 0);
        QCOMPARE(f.store->error(), QString("No address found. Try a more specific address."));
    }

    // The address joins name, locality and area with commas and skips empty parts, using only the
    // first place. When that gives nothing, the position itself is shown with five decimals, so
    // 10.7725 becomes 10.77250.
    void currentLocationNamesThePosition_data() {
        QTest::addColumn<std::vector<GeocodedPlace>>("places");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("address");
        QTest::newRow("all parts")
            << std::vector{place("Chợ Bến Thành", "", 0, 0, "Quận 1", "Hồ Chí Minh")} << false
            << "Chợ Bến Thành, Quận 1, Hồ Chí Minh";
        QTest::newRow("only a locality")
            << std::vector{place("", "", 0, 0, "Quận 3")} << false << "Quận 3";
        QTest::newRow("first of several")
            << std::vector{place("A", ""), place("B", "")} << false << "A";
        QTest::newRow("nothing named")
            << std::vector{place("", "")} << false << "Current location (10.77250, 106.69800)";
        QTest::newRow("nothing there")
            << std::vector<GeocodedPlace>{} << false << "Current location (10.77250, 106.69800)";
        QTest::newRow("geocoder fails, silently")
            << std::vector<GeocodedPlace>{} << true << "Current location (10.77250, 106.69800)";
    }

    void currentLocationNamesThePosition() {
        QFETCH(std::vector<GeocodedPlace>, places);
        QFETCH(bool, fails);
        QFETCH(QString, address);
        ViewFixture f;
        f.location.answerWith(Position{10.7725, 106.698});
        f.load();
        Screen s(f);
        s.geocoder.reverseAnswer = places;
        // The 503 from the geocoder must not reach the store's error: the position is known, and
        // only its name is missing.
        if (fails)
            s.geocoder.reverseError = std::make_exception_ptr(APIError(503, "Busy"));
        QVERIFY(await(s.model.runCurrentLocation()).value);
        // The fields take the device's position, not the place's: some rows script a place at 0, 0
        // and still expect these numbers.
        QCOMPARE(s.model.latitude(), QString("10.7725"));
        QCOMPARE(s.model.longitude(), QString("106.698"));
        QCOMPARE(s.model.address(), address);
        QCOMPARE(s.geocoder.reversed.size(), std::size_t(1));
        QVERIFY(!f.store->hasError());
    }

    void currentLocationFailureIsReported() {
        ViewFixture f;
        // With access denied the action stops before any lookup. The error goes to the store and
        // the address already typed stays.
        f.location.status = LocationAuthorization::Denied;
        f.load();
        Screen s(f);
        s.model.setAddress("kept");
        QVERIFY(await(s.model.runCurrentLocation()).value);
        QCOMPARE(f.store->error(), LocationService::accessOffMessage());
        QCOMPARE(s.model.address(), QString("kept"));
        QVERIFY(s.geocoder.reversed.empty());
    }

    void saveLocation_data() {
        QTest::addColumn<QString>("latitude");
        // Says both whether saving is enabled and whether a request goes out; the two must agree
        // in every row.
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("problem"); // shown beside the fields
        const QString notDegrees =
            "Type the latitude and the longitude in degrees, such as 10.7769 and 106.7009.";
        const QString outOfRange =
            "The latitude goes from -90 to 90 degrees, the longitude from -180 to 180.";
        QTest::newRow("numbers") << "10.7725"
                                 << "106.698" << true << "";
        // Must send the same numbers as the row above, so the comparisons of the body below serve
        // both rows.
        QTest::newRow("decimal comma") << "10,7725"
                                       << "106,698" << true << "";
        QTest::newRow("nan") << "10.7725"
                             << "nan" << false << notDegrees;
        QTest::newRow("1e400") << "1e400"
                               << "106.698" << false << notDegrees;
        QTest::newRow("empty") << ""
                               << "106.698" << false << notDegrees;
        // Text that parses but lies outside the range gets its own message: 91 is over 90 here,
        // and -180.5 is under -180 in the next row.
        QTest::newRow("latitude beyond the pole") << "91"
                                                  << "106.698" << false << outOfRange;
        QTest::newRow("longitude beyond the date line") << "10.7725"
                                                        << "-180.5" << false << outOfRange;
    }

    void saveLocation() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(bool, sent);
        ViewFixture f;
        f.load();
        f.routes[locationPath] = ok;
        Screen s(f);
        s.model.setAddress("Chợ Bến Thành ");
        s.model.setLatitude(latitude);
        s.model.setLongitude(longitude);
        QCOMPARE(s.model.canSaveLocation(), sent);
        QFETCH(QString, problem);
        QCOMPARE(s.model.locationProblem(), problem);
        // Made after the setters, so only what runSaveLocation() does is counted.
        QSignalSpy busy(&s.model, &ProfileViewModel::busyChanged);
        // Called even when saving is disabled, so the action's own check is tested and not only
        // the state of the button.
        QVERIFY(await(s.model.runSaveLocation()).value);
        const auto request = lastRequest(f, locationPath);
        QCOMPARE(request.has_value(), sent);
        if (!sent) {
            QCOMPARE(busy.count(), 0); // no busy state, no message
            QVERIFY(!f.store->hasError());
            return;
        }
        const QJsonObject body = bodyOf(*request);
        QCOMPARE(body.value("address").toString(), QString("Chợ Bến Thành "));
        // The coordinates must travel as JSON numbers, not as the text typed, which may hold a
        // decimal comma.
        QVERIFY(body.value("lat").isDouble() && body.value("lng").isDouble());
        QCOMPARE(body.value("lat").toDouble(), 10.7725);
        QCOMPARE(body.value("lng").toDouble(), 106.698);

        s.model.setAddress("");
        QVERIFY(!s.model.canSaveLocation());
    }

    void savePreferencesThenRefresh() {
        ViewFixture f;
        f.load();
        f.routes[settingsPath] = ok;
        Screen s(f);
        // Only two switches are set, but all four are sent. The other two keep the values from the
        // loaded profile, here invites on and poll reminders off. The whole body is compared, so
        // an extra key would fail as well.
        s.model.setShareMyLocation(true);
        s.model.setPrivateAccount(false);
        QVERIFY(await(s.model.runSaveSettings()).value);
        const auto request = lastRequest(f, settingsPath);
        QVERIFY(request);
        QCOMPARE(request->header("Content-Type").value_or(""), QByteArray("application/json"));
        QCOMPARE(bodyOf(*request), (QJsonObject{{"shareMyLocation", true},
                                                {"meetingInvites", true},
                                                {"pollReminders", false},
                                                {"privateAccount", false}}));
        QCOMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), 1);
        QVERIFY(!f.store->hasError());
    }

    void reminders() {
        ViewFixture f;
        f.load();
        Screen s(f);
        ProfileViewModel& m = s.model;
        QVERIFY(!m.nativeReminders());

        // A refused permission leaves reminders off and explains why through the store's error.
        f.notifications.grantOnRequest = false;
        QVERIFY(await(m.runEnableReminders()).value);
        QVERIFY(!m.nativeReminders());
        QVERIFY(f.store->error().startsWith("Allow notifications"));
        f.store->clearError();

        f.notifications.grantOnRequest = true;
        QJsonObject meeting = meetingJson("m1", "Phở", "2025-03-07", "19:30");
        // The current user, u1, is an accepted member of this meeting. After the reload brings it
        // into the store, enabling reminders plans one notification for it.
        meeting["members"] = QJsonArray{memberJson("u1", "accepted")};
        f.setMeetings({meeting});
        f.reload();
        QVERIFY(await(m.runEnableReminders()).value);
        QVERIFY(m.nativeReminders());
        QCOMPARE(f.notifications.pending.size(), 1);

        // Turning reminders off must change three things: the model's state, the saved preference
        // and the notifications already planned.
        m.disableReminders();
        QVERIFY(!m.nativeReminders());
        QVERIFY(!f.preferences.nativeReminders());
        QVERIFY(f.notifications.pending.isEmpty());
        // Off stays off: the next refresh plans nothing.
        f.reload();
        QVERIFY(f.notifications.pending.isEmpty());
    }

    void avatarUpload() {
        ViewFixture f;
        f.load();
        f.routes[avatarPath] = ScriptedReply{200, "{\"avatarUrl\":\"https://x.test/a.jpg\"}"};
        Screen s(f);
        // Removed with its contents when the test ends, so both pictures exist for as long as the
        // uploads need them.
        QTemporaryDir dir;
        const QString picture = dir.filePath("wide.png");
        // Twice as wide as what is sent: 3200 by 1000 becomes 1600 by 500, which keeps the
        // proportions. The file is a PNG, so the check below also shows that it is converted to
        // JPEG.
        QImage wide(3200, 1000, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        QVERIFY(wide.save(picture));
        QVERIFY(await(s.model.runUpdateAvatar(picture)).value);
        QVERIFY2(!f.store->hasError(), qPrintable(f.store->error()));
        const auto request = lastRequest(f, avatarPath);
        QVERIFY(request);
        const QByteArray body = request->body;
        // A JPEG begins with the bytes FF D8. Finding them past position 0 shows that other data
        // comes before the picture in the body, so the image is cut out from there before it is
        // decoded.
        const qsizetype start = body.indexOf("\xFF\xD8");
        QVERIFY(start > 0);
        const QImage sent = QImage::fromData(body.mid(start), "JPEG");
        QCOMPARE(sent.size(), QSize(1600, 500));

        // Has the name of a picture but holds plain text, so the failure has to come from reading
        // the content.
        const QString notAPicture = dir.filePath("notes.png");
        QFile notes(notAPicture);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are not pixels");
        // Closing writes out the buffered text, so that the model finds it on disk.
        notes.close();
        QVERIFY(await(s.model.runUpdateAvatar(notAPicture)).value);
        QCOMPARE(f.store->error(), QString("Unable to read this image."));
        // Still the one upload from the first picture: an unreadable file is refused before
        // anything is sent.
        QCOMPARE(f.count(avatarPath), 1);
    }
};

// Supplies main() and runs the slots. The class with Q_OBJECT is defined in a .cpp file, so moc's
// output is included below, under a name that must follow that of this source file.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
