/*
 * Checks the server through real HTTPS requests against one seeded demo city. Unlike a test with
 * its own world, the tests here share a single server and one access token, both set up in
 * initTestCase, which Qt Test runs before the others. What one test changes, such as the avatar,
 * therefore stays for those that follow. Replies are decoded with the same record types the app
 * uses, or searched as text where the framing itself matters.
 */
#include "records/Snapshot.h"
#include "seed/DemoSeed.h"
#include "support/TestJpeg.h"
#include "support/TestServer.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

const std::string password = "demo password 1";

// Finds "name":" and copies up to the next quote, so {"avatarUrl":"a/b.jpg"} gives a/b.jpg for
// avatarUrl. The field must be present, be a string with no space after the colon, and hold no
// escaped quotes.
std::string fieldOf(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const std::size_t start = json.find(key) + key.size();
    return json.substr(start, json.find('"', start) - start);
}

} // namespace

// The rondevo routes over real HTTPS on the demo city: what the app does first after signing
// in, an avatar round trip through the multipart parser, and the framing of errors.
class RondevoHttpTest : public QObject {
    Q_OBJECT

    TestServer server_;
    // Set once at login and sent by the tests afterwards; if the login fails it stays empty.
    std::string token_;

private slots:
    void initTestCase() {
        // The options are filled in before start(), so the server comes up with the demo data and
        // the password used for the login below.
        server_.options().seedDemo = true;
        server_.options().demoPassword = password;
        // The "full" row of the snapshot test expects exactly this number of places; change both
        // together.
        server_.options().demoPlaces = 200;
        server_.start();
        const std::string credentials =
            "{\"email\":\"demo@rondevo.test\",\"password\":\"" + password + "\"}";
        const Reply login = server_.json("POST", "/api/auth/login", "", credentials);
        QCOMPARE(login.status, 200);
        token_ = fieldOf(login.body, "access_token");
    }

    void snapshotsDecodeAsTheAppReadsThem_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("places");
        QTest::newRow("full") << "/api/rondevo/app-data" << 200;
        QTest::newRow("partial") << "/api/rondevo/app-data?includeLocations=false" << 0;
    }
    void snapshotsDecodeAsTheAppReadsThem() {
        QFETCH(QString, target);
        QFETCH(int, places);
        const Reply reply = server_.json("GET", target.toStdString(), token_);
        QCOMPARE(reply.status, 200);
        // Compares the beginning only, so a charset may follow the media type.
        QVERIFY(reply.headers.at("content-type").find("application/json") == 0);
        const AppData data = AppData::fromJson(reply.body);
        QCOMPARE(int(data.locations.size()), places);
        // The flag tells a catalogue that was left out from one that is empty. Here 200 places
        // give true and 0 give false.
        QCOMPARE(data.locationsIncluded, std::optional<bool>(places > 0));
        QCOMPARE(data.currentUser->email, std::string(demoEmail));
        QVERIFY(!data.meetings.empty());
    }

    void anAvatarMakesTheRoundTrip() {
        // Width and height differ, so a server that swapped them would be noticed.
        const std::string jpeg = encodeJpeg(24, 8, [](unsigned, unsigned) {
            return Colour{40, 160, 90};
        });
        const std::string boundary = "7C2D9E4B-1F0A-4E55-9C3B-0D1E2F3A4B5C";
        // In the body each delimiter is the boundary with two dashes in front, and the last one
        // has two more behind. The line break after the JPEG belongs to the closing delimiter, not
        // to the picture. The Content-Type header names the boundary without the dashes.
        const std::string body = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"file\"; "
                                 "filename=\"avatar.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                                 jpeg + "\r\n--" + boundary + "--\r\n";
        // The avatar path needs the user's id, which is read from the snapshot without places to
        // keep the reply small.
        const AppData before = AppData::fromJson(
            server_.json("GET", "/api/rondevo/app-data?includeLocations=false", token_).body);
        const Reply upload = server_.request(
            "PATCH", "/api/rondevo/profiles/" + before.currentUser->id + "/avatar", body,
            {{"Authorization", "Bearer " + token_},
             {"Content-Type", "multipart/form-data; boundary=" + boundary}});
        QCOMPARE(upload.status, 200);
        const std::string url = fieldOf(upload.body, "avatarUrl");
        const std::string base = server_.application().options().baseUrl();
        QCOMPARE(url.substr(0, base.size()), base);

        // The address in the reply is absolute, so the base is cut off to get a path. No
        // Authorization header is sent with this request.
        const Reply picture = server_.request("GET", url.substr(base.size()));
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.headers.at("content-type"), std::string("image/jpeg"));
        // Encoded again by the server: the same picture, not the same bytes.
        const DecodedJpeg shown = decodeJpeg(picture.body);
        QCOMPARE(shown.width, 24u);
        QCOMPARE(shown.height, 8u);
    }

    void errorsKeepTheirFraming_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong method") << "DELETE"
                                      << "/api/rondevo/squads" << 405;
        QTest::newRow("unknown route") << "GET"
                                       << "/api/rondevo/nothing" << 404;
        QTest::newRow("unknown meeting") << "PATCH"
                                         << "/api/rondevo/meetings/nope/respond" << 404;
        // The body sent to each row has no locationId, yet 404 is expected: the unknown poll
        // decides the answer, not the body.
        QTest::newRow("vote on an unknown poll") << "POST"
                                                 << "/api/rondevo/polls/nope/vote" << 404;
    }
    void errorsKeepTheirFraming() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        const Reply reply = server_.json(method.toStdString(), target.toStdString(), token_,
                                         R"({"status":"accepted"})");
        QCOMPARE(reply.status, status);
        // Searching back from position 0 tests for a prefix, so the reply must start with the
        // error object.
        QVERIFY(reply.body.rfind("{\"error\":\"", 0) == 0);
        // The server is shared, so these lines can also come from earlier requests, and the access
        // token must appear in none of them.
        for (const std::string& line : server_.logLines())
            QVERIFY(line.find(token_) == std::string::npos);
    }
};

QTEST_GUILESS_MAIN(RondevoHttpTest)
#include "tst_rondevo_http.moc"
