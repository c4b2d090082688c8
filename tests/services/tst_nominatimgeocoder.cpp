/*
 * Checks the geocoder's requests and its reading of the answers against scripted servers. Routes
 * are keyed by the exact request line, so a lookup that finds its answer also proves the path, the
 * encoding and the parameter order. With the app's own server as root, requests go out with the
 * store's session and a refused token ends that session. With any other origin they carry no token
 * but do name the application.
 */
#include "config/UserAgent.h"
#include "geocoding/NominatimGeocoder.h"
#include "map/TileFetcher.h"
#include "support/StoreFixture.h"

#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// One place as the server returns it, with coordinates as strings. The adjacent literals join into
// a single JSON object; a search answer wraps it in an array, while a reverse answer is the bare
// object.
const QByteArray market =
    R"({"place_id":7,"lat":"10.7724500","lon":"106.6980600","name":"Chợ Bến Thành",)"
    R"("display_name":"Chợ Bến Thành, 1 Lê Lợi, Quận 1, Việt Nam",)"
    R"("address":{"amenity":"Chợ Bến Thành","city_district":"Quận 1",)"
    R"("city":"Thành phố Hồ Chí Minh","country":"Việt Nam"}})";

} // namespace

class TestNominatimGeocoder : public QObject {
    Q_OBJECT

private slots:
    // The query mixes Vietnamese letters with characters that have a meaning in a URL. The letter
    // ợ goes out as its three UTF-8 bytes, %E1%BB%A3, the space as %20, & as %26 and + as %2B. An
    // & left as it is would end the parameter early, and a bare + is often read as a space.
    void searchesTheServerWithTheSession() {
        StoreFixture f;
        f.signIn("token-1");
        f.routes
            ["GET "
             "/api/geocode/search?q=ch%E1%BB%A3%20b%E1%BA%BFn%20%26%20%2B&format=jsonv2&limit=5"] =
            ScriptedReply{200, "[" + market + "," + market + "]"};
        NominatimGeocoder geocoder(*f.store, NominatimGeocoder::serverRoot(f.server.baseUrl()));
        QVERIFY(geocoder.usesStoreSession());
        const auto found = await(geocoder.search("chợ bến & +", 5));
        QVERIFY(found.value);
        QCOMPARE(found.value->size(), std::size_t(2));
        const GeocodedPlace& first = found.value->front();
        QCOMPARE(first.name, QString("Chợ Bến Thành"));
        QCOMPARE(first.title, QString("Chợ Bến Thành, 1 Lê Lợi, Quận 1, Việt Nam"));
        QCOMPARE(first.latitude, 10.77245);
        QCOMPARE(first.longitude, 106.69806);
        // The locality comes from the address's city_district and the administrative area from its
        // city.
        QCOMPARE(first.locality, QString("Quận 1"));
        QCOMPARE(first.administrativeArea, QString("Thành phố Hồ Chí Minh"));
        const RecordedRequest& sent = f.server.requests().last();
        QCOMPARE(sent.header("Authorization").value_or(""), QByteArray("Bearer token-1"));

        // More than asked for is cut to the limit.
        f.routes
            ["GET "
             "/api/geocode/search?q=ch%E1%BB%A3%20b%E1%BA%BFn%20%26%20%2B&format=jsonv2&limit=1"] =
            ScriptedReply{200, "[" + market + "," + market + "]"};
        // The server answers with two places although the limit is 1, so the cut has to happen in
        // the client.
        const auto one = await(geocoder.search("chợ bến & +", 1));
        QVERIFY(one.value);
        QCOMPARE(one.value->size(), std::size_t(1));
    }

    void reverse() {
        StoreFixture f;
        f.signIn();
        // Coordinates are sent with seven decimals: 10.77245 goes out as 10.7724500. A route
        // written with fewer digits would not match.
        f.routes["GET /api/geocode/reverse?lat=10.7724500&lon=106.6980600&format=jsonv2"] =
            ScriptedReply{200, market};
        // An error object under status 200 means there is no place at that point. It becomes an
        // empty list, not a failure, as the second lookup checks.
        f.routes["GET /api/geocode/reverse?lat=21.0285000&lon=105.8542000&format=jsonv2"] =
            ScriptedReply{200, R"({"error":"Unable to geocode"})"};
        NominatimGeocoder geocoder(*f.store, NominatimGeocoder::serverRoot(f.server.baseUrl()));
        const auto near = await(geocoder.reverse(10.77245, 106.69806));
        QVERIFY(near.value);
        QCOMPARE(near.value->size(), std::size_t(1));
        QCOMPARE(near.value->front().name, QString("Chợ Bến Thành"));
        const auto far = await(geocoder.reverse(21.0285, 105.8542));
        QVERIFY(far.value);
        QVERIFY(far.value->empty());
    }

    // Each body comes with status 200, so the failure has to come from reading it. The coordinate
    // rows hold an array of one place, where a single bad value fails the whole search instead of
    // leaving that place out.
    void malformedAnswersFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("coordinate not a number") << QByteArray(R"([{"lat":"north","lon":"1"}])");
        // Coordinates are accepted only as strings, even where the number itself would be in
        // range.
        QTest::newRow("coordinate as a number") << QByteArray(R"([{"lat":10.7,"lon":"1"}])");
        // Number parsers commonly accept "nan", so a successful conversion is not enough for a
        // coordinate.
        QTest::newRow("coordinate nan") << QByteArray(R"([{"lat":"nan","lon":"1"}])");
    }
    void malformedAnswersFail() {
        QFETCH(QByteArray, body);
        StoreFixture f;
        f.signIn();
        f.routes["GET /api/geocode/search?q=x&format=jsonv2&limit=5"] = ScriptedReply{200, body};
        NominatimGeocoder geocoder(*f.store, NominatimGeocoder::serverRoot(f.server.baseUrl()));
        const auto found = await(geocoder.search("x", 5));
        QVERIFY(found.apiError);
        QCOMPARE(found.apiError->message(), APIClient::unexpectedResponse());
    }

    void aRefusedTokenSignsOut() {
        StoreFixture f;
        f.signIn();
        f.routes["GET /api/geocode/search?q=x&format=jsonv2&limit=5"] =
            ScriptedReply{401, R"({"error":"Please sign in again."})"};
        NominatimGeocoder geocoder(*f.store, NominatimGeocoder::serverRoot(f.server.baseUrl()));
        // The search reports the error to its caller, and the 401 also ends the store's session,
        // as it would for any other request made with it.
        QVERIFY(await(geocoder.search("x", 5)).apiError);
        QVERIFY(!f.store->session());
    }

    void anotherOriginNeverSeesTheToken() {
        StoreFixture f;
        f.signIn("token-1");
        // A second server has another origin, so the geocoder must not use the session even though
        // the store is signed in. The /nominatim path of its root is kept in front of the endpoint
        // name.
        ScriptedHttpsServer elsewhere;
        elsewhere.setFallback([](const RecordedRequest&) { return ScriptedReply{200, "[]"}; });
        NominatimGeocoder geocoder(*f.store, elsewhere.baseUrl("/nominatim"));
        QVERIFY(!geocoder.usesStoreSession());
        const auto found = await(geocoder.search("quan 3", 5));
        QVERIFY(found.value);
        QCOMPARE(elsewhere.log(),
                 QStringList{"GET /nominatim/search?q=quan%203&format=jsonv2&limit=5"});
        QVERIFY(!elsewhere.requests().first().header("Authorization"));
    }

    // A Nominatim of someone else's is told which application asks, as the tile servers are,
    // not Qt's default "Mozilla/5.0".
    void anotherOriginIsToldWhoAsks() {
        StoreFixture f;
        f.signIn();
        ScriptedHttpsServer elsewhere;
        elsewhere.setFallback([](const RecordedRequest& request) {
            // The two endpoints need different shapes: reverse gets an object, here the one for no
            // place found, and search gets an array.
            return request.target.contains("/reverse?")
                       ? ScriptedReply{200, R"({"error":"Unable to geocode"})"}
                       : ScriptedReply{200, "[]"};
        });
        NominatimGeocoder geocoder(*f.store, elsewhere.baseUrl("/nominatim"));
        QVERIFY(await(geocoder.search("quan 3", 5)).value);
        QVERIFY(await(geocoder.reverse(10.77245, 106.69806)).value);
        QCOMPARE(elsewhere.requests().size(), 2);
        for (const RecordedRequest& request : elsewhere.requests())
            QCOMPARE(request.header("User-Agent").value_or(""), appUserAgent().toUtf8());
        QVERIFY(appUserAgent().startsWith("Rondevo/"));
        // Map tiles and geocoding introduce themselves with the same string, so a change to one
        // has to reach the other.
        QCOMPARE(TileFetcher::Settings::fromBuildAndEnvironment().userAgent, appUserAgent());
    }

    // Only an https setting replaces the default root, and it gains a trailing slash. Plain http
    // and text that is not a URL fall back to the app server's geocode path, which keeps the /base
    // prefix of the API address.
    void configuredRoot_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("root");
        QTest::newRow("unset") << ""
                               << "https://api.example/base/api/geocode/";
        QTest::newRow("https") << "https://nominatim.example"
                               << "https://nominatim.example/";
        QTest::newRow("plain http is not used") << "http://nominatim.example"
                                                << "https://api.example/base/api/geocode/";
        QTest::newRow("not a URL") << "::"
                                   << "https://api.example/base/api/geocode/";
    }
    void configuredRoot() {
        QFETCH(QString, setting);
        QFETCH(QString, root);
        // The setting is read from the environment when `configuredRoot()` is called, so it has to
        // be in place before that call.
        qputenv("RONDEVO_GEOCODER_URL", setting.toUtf8());
        QCOMPARE(NominatimGeocoder::configuredRoot(QUrl("https://api.example/base")).toString(),
                 root);
        qunsetenv("RONDEVO_GEOCODER_URL");
    }
};

QTEST_GUILESS_MAIN(TestNominatimGeocoder)
#include "tst_nominatimgeocoder.moc"
