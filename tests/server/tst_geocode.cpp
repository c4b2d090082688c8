#include "RondevoHarness.h"
#include "http/HttpServer.h"
#include "http/Router.h"
#include "records/Geocoding.h"
#include "support/SilentListener.h"
#include "tls/ServerTlsContext.h"
#include "tls/TlsFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <set>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

Place place(const std::string& id, const std::string& name, double lat, double lng) {
    return {id,
            name,
            "1 Lê Lợi, Phường Bến Thành, Quận 1, TP. Hồ Chí Minh",
            "Chợ",
            lat,
            lng,
            "https://example.test/" + id + ".jpg",
            4.5,
            "1.0 km",
            std::nullopt,
            std::nullopt};
}

// The catalogue of the tests: a market in the centre, a café by the river, and a place whose
// name shares a word with a ward.
struct Geocoded {
    Geocoded()
        : account(server.signIn("Linh")) {
        // Written straight into storage after the sign-in, so the search has to see places that
        // were added while the server was already in use.
        server.storage().addPlaces({place("market", "Chợ Bến Thành", 10.772450, 106.698060),
                                    place("river", "Cà phê Bờ Sông", 10.768900, 106.706400),
                                    place("tan-dinh", "Nhà thờ Tân Định", 10.788700, 106.690700)});
    }

    Reply get(const std::string& target, const std::string& token) {
        return server.call("GET", target, token);
    }
    std::vector<GeocodePlace> search(const std::string& encodedQuery) {
        const Reply reply =
            get("/api/geocode/search?q=" + encodedQuery + "&limit=5", account.token);
        if (reply.status != 200)
            throw std::runtime_error("search answered " + std::to_string(reply.status));
        return GeocodeSearchReply::fromJson(reply.body).places;
    }

    // Must stay declared before account: members are constructed in order of declaration, and
    // account is obtained by signing in on this server.
    RondevoHarness server;
    RondevoHarness::Account account;
};

// A stand-in for a Nominatim on 127.0.0.1, over HTTPS with its own CA: it answers /search and
// /reverse with what the test put there and remembers what it was asked, when and by whom.
class StandInNominatim {
public:
    StandInNominatim() {
        settings_.listenAddress = "127.0.0.1";
        settings_.listenPort = 0;
        settings_.threads = 1;
        const TlsFiles tls = TlsFiles::ensureIn(directory_.path().toStdString());
        ca_ = tls.caCertificate;
        for (const char* endpoint : {"/search", "/reverse"}) {
            router_.add("GET", endpoint, [this](const Request& request, const RouteParams&) {
                const std::lock_guard lock(mutex_);
                std::string target = request.path + "?";
                for (const auto& [key, value] : request.query)
                    target += key + "=" + value + "&";
                asked.push_back({target, std::string(request.header("user-agent").value_or("")),
                                 clock ? clock() : Instant{}});
                return Response::json(status, request.path == "/search" ? searchBody : reverseBody);
            });
        }
        http_ = std::make_unique<HttpServer>(settings_, router_, serverTlsContext(tls),
                                             [](std::string_view) {});
        http_->bind();
        http_->start();
    }
    ~StandInNominatim() { http_->stop(); }

    // Ends in a slash, and forwardsToNominatim checks that the request still arrives as
    // "/search?".
    std::string url() const { return "https://127.0.0.1:" + std::to_string(http_->port()) + "/"; }
    std::filesystem::path ca() const { return ca_; }

    struct Asked {
        std::string target; // path and decoded query, keys in order
        std::string userAgent;
        Instant at; // on `clock`
    };
    // Returns a copy made under the lock, so the caller can examine it while further requests are
    // logged.
    std::vector<Asked> requests() {
        const std::lock_guard lock(mutex_);
        return asked;
    }

    int status = 200;
    std::function<Instant()> clock; // the server's, to see the pacing on it
    std::string searchBody;
    std::string reverseBody;

private:
    QTemporaryDir directory_;
    HttpSettings settings_;
    Router router_;
    std::unique_ptr<HttpServer> http_;
    std::filesystem::path ca_;
    std::mutex mutex_;
    std::vector<Asked> asked;
};

// A search sent now, answered whenever the server does.
std::future<Reply> searchLater(RondevoHarness& server, const std::string& query,
                               const std::string& token) {
    return server.server().requestLater("GET", "/api/geocode/search?q=" + query, {},
                                        {{"Authorization", "Bearer " + token}});
}

std::size_t answered(std::vector<std::future<Reply>>& replies) {
    return std::count_if(replies.begin(), replies.end(), [](std::future<Reply>& reply) {
        return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

// The statuses of the replies, all of which must have come.
std::multiset<int> statuses(std::vector<std::future<Reply>>& replies,
                            std::vector<Reply>* kept = nullptr) {
    std::multiset<int> seen;
    for (auto& future : replies) {
        const Reply reply = future.get();
        seen.insert(reply.status);
        if (kept)
            kept->push_back(reply);
    }
    return seen;
}

const std::string searchAnswer =
    R"([{"place_id":42,"licence":"Data © OpenStreetMap","osm_type":"node","lat":"10.7724",)"
    R"("lon":"106.6980","category":"amenity","type":"marketplace","name":"Chợ Bến Thành",)"
    R"("display_name":"Chợ Bến Thành, Lê Lợi, Quận 1","address":{"city":"Hồ Chí Minh"}}])";

} // namespace

class TestGeocode : public QObject {
    Q_OBJECT

private slots:
    void districtByName_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("as written") << "Qu%E1%BA%ADn%203"; // "Quận 3"
        // Case and diacritics must not matter: all three spellings have to put the same district
        // first.
        QTest::newRow("without marks") << "quan%203";
        QTest::newRow("upper case") << "QUAN%203";
    }
    void districtByName() {
        QFETCH(QString, query);
        Geocoded g;
        const std::vector<GeocodePlace> found = g.search(query.toStdString());
        QVERIFY(!found.empty());
        const GeocodePlace& first = found.front();
        QCOMPARE(first.name.value_or(""), std::string("Quận 3"));
        QCOMPARE(first.display_name.value_or(""),
                 std::string("Quận 3, Thành phố Hồ Chí Minh, Việt Nam"));
        QVERIFY(first.place_id);
        // Nominatim's coordinates are decimal texts.
        QVERIFY(std::abs(std::stod(first.lat) - 10.7843) < 1e-6);
        // A millionth of a degree of longitude is about 11 cm here: room for rounding in the text,
        // but not for a different point.
        QVERIFY(std::abs(std::stod(first.lon) - 106.6844) < 1e-6);
        QCOMPARE(first.address->at("city_district"), std::string("Quận 3"));
        QCOMPARE(first.address->at("city"), std::string("Thành phố Hồ Chí Minh"));
        // "Quận 30" does not exist, and "Quận 1", "Quận 10" and the rest do not match "3".
        for (const GeocodePlace& other : found)
            QVERIFY(other.name != std::optional<std::string>("Quận 1"));
    }

    void placeByName_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::newRow("with diacritics") << "Ch%E1%BB%A3%20B%E1%BA%BFn%20Th%C3%A0nh"
                                         << "Chợ Bến Thành";
        QTest::newRow("without diacritics") << "cho%20ben%20thanh"
                                            << "Chợ Bến Thành";
        QTest::newRow("a word's beginning") << "ca%20phe%20bo"
                                            << "Cà phê Bờ Sông";
        // The ward is called exactly that, once its "Phường" is left out; the market follows.
        QTest::newRow("ward before place") << "ben%20thanh"
                                           << "Phường Bến Thành";
        QTest::newRow("đ as d") << "tan%20dinh"
                                << "Phường Tân Định";
    }
    void placeByName() {
        QFETCH(QString, query);
        QFETCH(QString, first);
        Geocoded g;
        const std::vector<GeocodePlace> found = g.search(query.toStdString());
        QVERIFY(!found.empty());
        QCOMPARE(QString::fromStdString(found.front().name.value_or("")), first);
        QVERIFY(found.size() <= 5);
        if (query == "ben%20thanh") {
            // Then the market, named so; then the places whose address lies in the ward.
            QCOMPARE(found.size(), std::size_t(4));
            QCOMPARE(found[1].name.value_or(""), std::string("Chợ Bến Thành"));
            QCOMPARE(found[1].display_name.value_or(""),
                     std::string("Chợ Bến Thành, 1 Lê Lợi, Phường Bến Thành, Quận 1, TP. Hồ Chí "
                                 "Minh, Việt Nam"));
        }
    }

    void searchRefusals_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("nothing typed") << "/api/geocode/search?q=" << 400;
        // Decodes to two spaces, so the parameter is present and not empty; a plain test for an
        // empty string would not catch it.
        QTest::newRow("only blanks") << "/api/geocode/search?q=%20%20" << 400;
        QTest::newRow("no query") << "/api/geocode/search" << 400;
        QTest::newRow("limit zero") << "/api/geocode/search?q=quan&limit=0" << 400;
        QTest::newRow("limit not a number") << "/api/geocode/search?q=quan&limit=five" << 400;
        QTest::newRow("latitude missing") << "/api/geocode/reverse?lon=106.7" << 400;
        // Number parsers commonly accept "nan", and a NaN makes both lat < -90 and lat > 90 false,
        // so a range check written that way would let it pass.
        QTest::newRow("latitude nan") << "/api/geocode/reverse?lat=nan&lon=106.7" << 400;
        QTest::newRow("latitude beyond a pole") << "/api/geocode/reverse?lat=91&lon=106.7" << 400;
        // The contrast to the rows above: a proper question without a match is no error and gets
        // 200 with an empty array.
        QTest::newRow("nothing matches") << "/api/geocode/search?q=xyzzy" << 200;
    }
    void searchRefusals() {
        QFETCH(QString, target);
        QFETCH(int, status);
        Geocoded g;
        const Reply reply = g.get(target.toStdString(), g.account.token);
        QCOMPARE(reply.status, status);
        if (status == 200)
            QCOMPARE(reply.body, std::string("[]"));
    }

    // The rows in this class alone expect Quận 1, 3, 4 and 12 to exist, so "quan" has more than
    // three matches and a size of exactly 3 shows that the limit cut the list.
    void limitIsHonoured() {
        Geocoded g;
        const Reply reply = g.get("/api/geocode/search?q=quan&limit=3", g.account.token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(GeocodeSearchReply::fromJson(reply.body).places.size(), std::size_t(3));
    }

    void reverse_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("district");
        // 30 m north of the market.
        QTest::newRow("near a place") << 10.772720 << 106.698060 << "Chợ Bến Thành"
                                      << "Quận 1";
        // In Quận 4, away from every catalogue place but near a ward's middle.
        QTest::newRow("near a ward") << 10.7620 << 106.7050 << "Phường 12"
                                     << "Quận 4";
        QTest::newRow("only a district near") << 10.8680 << 106.6400 << "Quận 12"
                                              << "Quận 12";
        // Hà Nội: far from everything this server knows.
        QTest::newRow("far from everything") << 21.0285 << 105.8542 << ""
                                             << "";
    }
    void reverse() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(QString, name);
        QFETCH(QString, district);
        Geocoded g;
        const Reply reply = g.get("/api/geocode/reverse?lat=" + std::to_string(lat) +
                                      "&lon=" + std::to_string(lng) + "&format=jsonv2",
                                  g.account.token);
        QCOMPARE(reply.status, 200);
        const GeocodeReverseReply answer = GeocodeReverseReply::fromJson(reply.body);
        if (name.isEmpty()) {
            QCOMPARE(reply.body, std::string(R"({"error":"Unable to geocode"})"));
            return;
        }
        QVERIFY(!answer.error);
        QCOMPARE(QString::fromStdString(answer.name.value_or("")), name);
        QCOMPARE(QString::fromStdString(answer.address->at("city_district")), district);
        QVERIFY(answer.lat && answer.lon && answer.place_id);
    }

    void authenticatedAndRateLimited() {
        Geocoded g;
        QCOMPARE(g.get("/api/geocode/search?q=quan", "").status, 401);
        QCOMPARE(g.get("/api/geocode/reverse?lat=10.77&lon=106.7", "not-a-token").status, 401);
        int refused = 0;
        // The window admits 60 requests, so of 61 exactly one is refused. The two calls before the
        // loop got 401 and must not use up any of this user's allowance.
        for (int i = 0; i < 61; ++i) {
            const int status = g.get("/api/geocode/search?q=quan", g.account.token).status;
            QVERIFY(status == 200 || status == 429);
            refused += status == 429;
        }
        QCOMPARE(refused, 1);
        // Another user is not held back, and the window passes.
        const auto other = g.server.signIn("Minh");
        QCOMPARE(g.get("/api/geocode/search?q=quan", other.token).status, 200);
        // Moves the harness's clock on instead of waiting, after which the first user is served
        // again.
        g.server.advance(std::chrono::seconds(61));
        QCOMPARE(g.get("/api/geocode/search?q=quan", g.account.token).status, 200);
    }

    void forwardsToNominatim() {
        StandInNominatim nominatim;
        nominatim.searchBody =
            R"([{"place_id":42,"licence":"Data © OpenStreetMap","osm_type":"node","lat":"10.7724",)"
            R"("lon":"106.6980","category":"amenity","type":"marketplace","name":"Chợ Bến Thành",)"
            R"("display_name":"Chợ Bến Thành, Lê Lợi, Quận 1","address":{"city":"Hồ Chí Minh"},)"
            R"("boundingbox":["10.77","10.78","106.69","106.70"]}])";
        nominatim.reverseBody = R"({"error":"Unable to geocode"})";
        RondevoHarness server([&](Options& options) {
            options.geocoderUrl = nominatim.url();
            options.providerCaFile = nominatim.ca();
        });
        const auto user = server.signIn("Linh");

        const Reply found = server.call(
            "GET", "/api/geocode/search?q=ch%E1%BB%A3%20b%E1%BA%BFn&limit=3", user.token);
        QCOMPARE(found.status, 200);
        const std::vector<GeocodePlace> places = GeocodeSearchReply::fromJson(found.body).places;
        QCOMPARE(places.size(), std::size_t(1));
        QCOMPARE(places[0].name.value_or(""), std::string("Chợ Bến Thành"));
        QCOMPARE(places[0].lat, std::string("10.7724"));
        // Only what the app reads is passed on.
        QVERIFY(found.body.find("boundingbox") == std::string::npos);

        // The same question again comes from the cache.
        QCOMPARE(
            server
                .call("GET", "/api/geocode/search?q=ch%E1%BB%A3%20b%E1%BA%BFn&limit=3", user.token)
                .body,
            found.body);
        // The next question waits its turn, a second on the server's clock.
        server.advance(std::chrono::seconds(1));
        const Reply reverse =
            server.call("GET", "/api/geocode/reverse?lat=21.0285&lon=105.8542", user.token);
        QCOMPARE(reverse.status, 200);
        QCOMPARE(reverse.body, std::string(R"({"error":"Unable to geocode"})"));

        const auto asked = nominatim.requests();
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0].target.substr(0, 8), std::string("/search?"));
        QVERIFY(asked[0].target.find("q=chợ bến&") != std::string::npos);
        QVERIFY(asked[0].target.find("format=jsonv2&") != std::string::npos);
        QVERIFY(asked[0].target.find("limit=3&") != std::string::npos);
        QVERIFY(asked[1].target.find("lat=21.0285000&") != std::string::npos);
        QVERIFY(asked[1].target.find("lon=105.8542000&") != std::string::npos);
        // An identifying User-Agent, as the usage policy asks.
        QCOMPARE(asked[0].userAgent, std::string("rondevo-server (+https://rondevo.example)"));

        // An answer that is not Nominatim's is not passed on.
        nominatim.reverseBody = R"({"lat":10.77})";
        server.advance(std::chrono::seconds(1));
        QCOMPARE(server.call("GET", "/api/geocode/reverse?lat=10.1&lon=106.1", user.token).status,
                 502);
        nominatim.status = 500;
        server.advance(std::chrono::seconds(1));
        Reply failed = server.call("GET", "/api/geocode/search?q=other", user.token);
        QCOMPARE(failed.status, 502);
        // The reply says only that the search is unavailable; the log says why.
        const std::string why =
            failed.headers["x-request-id"] + " failed: the geocoder answered 500";
        const std::vector<std::string> lines = server.server().logLines();
        QVERIFY(std::find(lines.begin(), lines.end(), why) != lines.end());
    }

    // Searches wait for their turn without holding the server: the service is asked once a
    // second on the server's clock (nothing reaches it while that clock stands still), one
    // user holds at most two places in the line, and everyone else is answered meanwhile.
    void searchesTakeTurnsOnTheServersClock() {
        StandInNominatim nominatim;
        nominatim.searchBody = searchAnswer;
        RondevoHarness server([&](Options& options) {
            options.geocoderUrl = nominatim.url();
            options.providerCaFile = nominatim.ca();
        });
        nominatim.clock = [&server] { return server.now(); };
        const auto linh = server.signIn("Linh");
        const auto minh = server.signIn("Minh");
        QCOMPARE(server.call("GET", "/api/geocode/search?q=first", linh.token).status, 200);

        std::vector<std::future<Reply>> waiting;
        for (const char* query : {"second", "third", "fourth"})
            waiting.push_back(searchLater(server, query, linh.token));
        waiting.push_back(searchLater(server, "fifth", minh.token));
        // Linh's third search in the line is turned away at once; Minh's is not.
        QTRY_COMPARE(answered(waiting), std::size_t(1));
        QCOMPARE(server.call("GET", "/api/health", "").status, 200);
        QCOMPARE(nominatim.requests().size(), std::size_t(1));

        // Each second on the server's clock lets the next one through, once the one before
        // has its answer.
        for (std::size_t turn = 2; turn <= 4; ++turn) {
            server.advance(std::chrono::seconds(1));
            QTRY_COMPARE(answered(waiting), turn);
        }
        std::vector<Reply> replies;
        QCOMPARE(statuses(waiting, &replies), (std::multiset<int>{200, 200, 200, 503}));
        for (const Reply& reply : replies) {
            if (reply.status == 503)
                QCOMPARE(reply.headers.count("retry-after"), std::size_t(1));
        }
        const auto asked = nominatim.requests();
        QCOMPARE(asked.size(), std::size_t(4));
        for (std::size_t i = 1; i < asked.size(); ++i)
            QVERIFY(asked[i].at - asked[i - 1].at >= std::chrono::seconds(1));
    }

    // A service that accepts and never answers: one search waits on it, a short line waits
    // behind it, the rest are told at once to come back later, and the server answers
    // everything else meanwhile.
    void stuckServiceLeavesTheServerAnswering() {
        auto stuck = std::make_unique<SilentListener>();
        RondevoHarness server([&](Options& options) {
            options.geocoderUrl = stuck->url("/");
            options.providerTimeout = std::chrono::minutes(5);
        });
        std::vector<RondevoHarness::Account> users;
        for (int i = 0; i < 6; ++i)
            users.push_back(server.signIn("user" + std::to_string(i)));
        // Two searches from each of five users and one from the sixth: one at the service,
        // eight in the line, two beyond it.
        std::vector<std::future<Reply>> searches;
        for (std::size_t i = 0; i < 11; ++i)
            searches.push_back(
                searchLater(server, "street%20" + std::to_string(i), users[i / 2].token));
        QTRY_COMPARE(stuck->accepted(), 1);

        QCOMPARE(server.call("GET", "/api/health", "").status, 200);
        QCOMPARE(server.call("GET", "/api/geocode/search?q=quan", "").status, 401);
        QTRY_COMPARE(answered(searches), std::size_t(2));
        QCOMPARE(stuck->accepted(), 1);
        // Worded for the one who asks, like every refusal.
        const Reply busy = server.server().request(
            "GET", "/api/geocode/search?q=elsewhere", {},
            {{"Authorization", "Bearer " + users[5].token}, {"Accept-Language", "vi"}});
        QCOMPARE(busy.status, 503);
        QVERIFY(busy.headers.count("retry-after"));
        QCOMPARE(busy.body, std::string(R"({"error":"Tìm địa chỉ đang bận. Hãy thử lại sau vài )"
                                        R"(giây.","errorKey":"Address search is busy right )"
                                        R"(now. Try again in a few seconds."})"));

        // Their time in the line is up on the server's clock.
        server.advance(std::chrono::seconds(11));
        QTRY_COMPARE(answered(searches), std::size_t(10));
        QCOMPARE(stuck->accepted(), 1);
        // The service hangs up: the search it held fails.
        stuck.reset();
        std::vector<Reply> replies;
        std::multiset<int> expected{502};
        for (int i = 0; i < 10; ++i)
            expected.insert(503);
        QCOMPARE(statuses(searches, &replies), expected);
        for (const Reply& reply : replies) {
            if (reply.status != 503)
                continue;
            QVERIFY(std::stoi(reply.headers.at("retry-after")) >= 1);
            QCOMPARE(reply.body, std::string(R"({"error":"Address search is busy right now. )"
                                             R"(Try again in a few seconds."})"));
        }
    }

    // Searches still waiting when the server shuts down end with it.
    void shuttingDownEndsTheSearchesThatWait() {
        SilentListener stuck;
        auto server = std::make_unique<RondevoHarness>([&](Options& options) {
            options.geocoderUrl = stuck.url("/");
            options.providerTimeout = std::chrono::minutes(5);
        });
        const auto user = server->signIn("Linh");
        std::vector<std::future<Reply>> searches;
        searches.push_back(searchLater(*server, "first", user.token));
        searches.push_back(searchLater(*server, "second", user.token));
        QTRY_COMPARE(stuck.accepted(), 1);
        server.reset();
        for (auto& search : searches)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, search.get());
    }
};

QTEST_GUILESS_MAIN(TestGeocode)
#include "tst_geocode.moc"
