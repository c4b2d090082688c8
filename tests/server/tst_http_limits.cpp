#include "http/ConnectionRegistry.h"
#include "support/TestServer.h"

#include <QTest>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>

using rondevo::server::ConnectionRegistry;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {

const std::string health = "GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n";

// Connections the server let go are counted down asynchronously: retry for a moment.
bool answersWithin(TestServer& server, std::chrono::milliseconds patience) {
    const auto until = steady_clock::now() + patience;
    do {
        const auto reply = server.raw(health, 2s);
        if (reply && reply->status == 200)
            return true;
        std::this_thread::sleep_for(50ms);
    } while (steady_clock::now() < until);
    return false;
}

// Polls until the server counts `count` connections reading a request.
bool readingWithin(TestServer& server, std::size_t count, std::chrono::milliseconds patience) {
    const auto until = steady_clock::now() + patience;
    while (server.application().connections().counts().reading != count) {
        if (steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

ConnectionRegistry::Limits limits(std::size_t total, std::size_t perNetwork) {
    return {total, perNetwork, 50, std::chrono::hours(1)};
}

} // namespace

// Connection count and time limits. These wait for real time-outs, kept short here.
class HttpLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // Every slot busy with a request: a newcomer is told why and closed.
    void turnsAwayConnectionsWhenEverySlotIsBusy_data() {
        QTest::addColumn<bool>("perAddress");
        QTest::newRow("overall limit") << false;
        QTest::newRow("limit per address") << true;
    }
    void turnsAwayConnectionsWhenEverySlotIsBusy() {
        QFETCH(bool, perAddress);
        TestServer server;
        (perAddress ? server.options().maxConnectionsPerAddress : server.options().maxConnections) =
            2;

        // Their requests are young: none is slow enough to give way.
        server.options().slowRequestAfter = 600s;
        server.start();

        // Each has completed a request and holds one that has begun but not ended.
        auto first = server.connect();
        auto second = server.connect();
        for (const auto& connection : {first.get(), second.get()}) {
            connection->send(health);
            QCOMPARE(connection->receive()->status, 200);
            connection->send("GET /api/health HTTP/1.1\r\n");
        }
        QVERIFY(readingWithin(server, 2, 10s));

        const auto third = server.connect();
        const auto refused = third->receive(5s);
        QVERIFY(refused);
        QCOMPARE(refused->status, 503);
        QCOMPARE(refused->body, std::string(R"({"error":"Server busy"})"));
        QVERIFY(!third->receive(3s)); // and closed

        // The connections held keep working; a freed slot is available again.
        second->send("Host: localhost\r\n\r\n");
        QCOMPARE(second->receive()->status, 200);
        first.reset();
        QVERIFY(answersWithin(server, 5s));
    }

    // Idle connections (between requests, or never used) give way to newcomers, the one idle
    // longest first: opening connections and sending nothing does not lock others out.
    void closesTheLongestIdleConnectionToMakeRoom_data() {
        QTest::addColumn<bool>("perAddress");
        QTest::newRow("overall limit") << false;
        QTest::newRow("limit per address") << true;
    }
    void closesTheLongestIdleConnectionToMakeRoom() {
        QFETCH(bool, perAddress);
        TestServer server;
        (perAddress ? server.options().maxConnectionsPerAddress : server.options().maxConnections) =
            2;
        server.start();

        const auto used = server.connect();
        used->send(health);
        QCOMPARE(used->receive()->status, 200); // idle since its reply
        std::this_thread::sleep_for(100ms);
        const auto unused = server.connect(); // idle since its handshake, later
        std::this_thread::sleep_for(100ms);

        const auto newcomer = server.connect();
        newcomer->send(health);
        const auto reply = newcomer->receive(5s);
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QVERIFY(!used->receive(3s)); // closed to make room
        unused->send(health);
        QCOMPARE(unused->receive(3s)->status, 200);
    }

    // Slow clients from many addresses (and IPv6) start requests they never finish, more than
    // there are slots: connections that never completed a request hold no more than their
    // share, so a client that comes now is still answered, time after time.
    void slowClientsFromManyAddressesLeaveRoomForOthers() {
        TestServer server;
        server.options().listenAddress = "::"; // IPv4 clients arrive as IPv4-mapped addresses
        server.options().maxConnections = 20;
        server.options().slowRequestAfter = 600s; // only the share makes room here
        server.options().idleTimeout = 60s;
        server.options().requestTimeout = 60s;
        try {
            server.start();
        } catch (const std::exception& error) {
            QSKIP(("no dual-stack listener here: " + std::string(error.what())).c_str());
        }

        std::vector<std::string> addresses{"::1"};
        for (int host = 2; host <= 11; ++host)
            addresses.push_back("127.0.0." + std::to_string(host));
        std::vector<std::unique_ptr<HttpsConnection>> slow;
        for (int round = 0; round < 3; ++round)
            for (const std::string& address : addresses) {
                slow.push_back(server.connectFrom(address));
                slow.back()->send("GET /api/health HTTP/1.1\r\nHost: localhost\r\nX-Slow: a");
            }
        QVERIFY(readingWithin(server, 20, 20s)); // every slot holds a request begun

        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto reply = server.raw(health, 10s);
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
        }
        // Slow clients gave way, the oldest first; the newest still hold theirs.
        QVERIFY(!slow.front()->receive(5s));
        slow.back()->send("\r\n\r\n");
        QCOMPARE(slow.back()->receive(5s)->status, 200);
    }

    // When every slot holds a request of a client that has completed one before, the request
    // read longest gives way once it is slow (here: at once).
    void aSlowRequestGivesWayWhenEverySlotIsTaken() {
        TestServer server;
        server.options().maxConnections = 2;
        server.options().slowRequestAfter = 0ms; // every request counts as slow at once
        server.start();

        auto older = server.connect();
        auto younger = server.connect();
        for (const auto& connection : {older.get(), younger.get()}) {
            connection->send(health);
            QCOMPARE(connection->receive()->status, 200);
            connection->send("GET /api/health HTTP/1.1\r\n");
            // The older one reads before the younger starts.
            QVERIFY(readingWithin(server, connection == older.get() ? 1 : 2, 10s));
        }

        const auto reply = server.raw(health, 10s);
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QVERIFY(!older->receive(5s));
        younger->send("Host: localhost\r\n\r\n");
        QCOMPARE(younger->receive(5s)->status, 200);
    }

    // What connections count under: an IPv6 /64 is one client's, as an IPv4 address is.
    void countsConnectionsPerNetwork_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("network");
        QTest::newRow("IPv4") << "203.0.113.7"
                              << "203.0.113.7";
        QTest::newRow("IPv4 next door") << "203.0.113.8"
                                        << "203.0.113.8";
        QTest::newRow("IPv4-mapped IPv6") << "::ffff:203.0.113.7"
                                          << "203.0.113.7";
        QTest::newRow("IPv6") << "2001:db8:1:2::1"
                              << "2001:db8:1:2::/64";
        QTest::newRow("IPv6, same /64") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                                        << "2001:db8:1:2::/64";
        QTest::newRow("IPv6, next /64") << "2001:db8:1:3::1"
                                        << "2001:db8:1:3::/64";
        QTest::newRow("IPv6 loopback") << "::1"
                                       << "::/64";
    }
    void countsConnectionsPerNetwork() {
        QFETCH(QString, address);
        QFETCH(QString, network);
        QCOMPARE(QString::fromStdString(ConnectionRegistry::networkOf(
                     boost::asio::ip::make_address(address.toStdString()))),
                 network);
    }

    // The per-network cap: a network's own idle connection gives way to its newcomer; with all
    // of them busy, the newcomer is refused, while another network still gets in.
    void capsConnectionsPerNetwork() {
        ConnectionRegistry registry(limits(10, 2));
        int evicted = 0;
        const auto evict = [&] { ++evicted; };
        const std::string network =
            ConnectionRegistry::networkOf(boost::asio::ip::make_address("2001:db8:1:2::1"));
        const std::string neighbour =
            ConnectionRegistry::networkOf(boost::asio::ip::make_address("2001:db8:1:2::ffff"));
        const std::size_t first = registry.admit(network, evict);
        const std::size_t second = registry.admit(neighbour, evict);
        QVERIFY(first && second);
        QVERIFY(registry.admit(network, evict)); // the oldest idle one gives way
        QCOMPARE(evicted, 1);
        registry.setPhase(second, ConnectionRegistry::Phase::answering);
        registry.setPhase(second, ConnectionRegistry::Phase::reading);
        QCOMPARE(registry.counts().open, std::size_t(2));

        const std::size_t third = registry.admit(network, evict);
        QVERIFY(third);
        QCOMPARE(evicted, 2);
        registry.setPhase(third, ConnectionRegistry::Phase::answering);
        QCOMPARE(registry.admit(network, evict), std::size_t(0)); // both busy: refused
        QVERIFY(registry.admit("203.0.113.7", evict));
        QCOMPARE(evicted, 2);
    }

    // The share of connections that never completed a request: once they hold it, the oldest
    // of them gives way; below it, a full server refuses rather than cut one short.
    void keepsAShareForClientsThatCompleteRequests() {
        ConnectionRegistry registry(limits(4, 10));
        std::vector<int> evicted;
        const auto admit = [&](int name) {
            const std::size_t id = registry.admit("203.0.113." + std::to_string(name),
                                                  [&evicted, name] { evicted.push_back(name); });
            if (id)
                registry.setPhase(id, ConnectionRegistry::Phase::reading);
            return id;
        };
        // Two proven clients, each reading its next request.
        for (int name : {1, 2}) {
            const std::size_t id = admit(name);
            registry.setPhase(id, ConnectionRegistry::Phase::answering);
            registry.setPhase(id, ConnectionRegistry::Phase::reading);
        }
        QVERIFY(admit(3));
        QVERIFY(admit(4)); // full: two new ones, their share of four
        QVERIFY(admit(5));
        QCOMPARE(evicted, std::vector<int>{3});
        QVERIFY(admit(6));
        QCOMPARE(evicted, (std::vector<int>{3, 4}));

        ConnectionRegistry proven(limits(2, 10));
        for (int name : {1, 2}) {
            const std::size_t id = proven.admit("203.0.113." + std::to_string(name), [] {});
            proven.setPhase(id, ConnectionRegistry::Phase::answering);
            proven.setPhase(id, ConnectionRegistry::Phase::reading);
        }
        QCOMPARE(proven.admit("203.0.113.3", [] {}), std::size_t(0));
    }

    // Slow clients that reconnect as soon as they are closed cut short their own requests, not
    // the start (handshake, first request) of a client that came after them.
    void aCrowdThatReconnectsSparesANewcomer() {
        ConnectionRegistry registry(limits(4, 10));
        const auto attacker = [&] {
            const std::size_t id = registry.admit("203.0.113.1", [] {});
            registry.setPhase(id, ConnectionRegistry::Phase::reading);
        };
        for (int i = 0; i < 4; ++i)
            attacker();
        bool evicted = false;
        const std::size_t newcomer = registry.admit("198.51.100.1", [&] { evicted = true; });
        QVERIFY(newcomer);
        for (int i = 0; i < 10; ++i)
            attacker(); // while it is in its handshake
        registry.setPhase(newcomer, ConnectionRegistry::Phase::idle);
        for (int i = 0; i < 10; ++i)
            attacker(); // while its first request is on its way
        QVERIFY(!evicted);
    }

    // A client that does not take its reply holds its slot no better than one that trickles
    // its request: once slow, it gives way too.
    void aSlowReplyGivesWay() {
        ConnectionRegistry::Limits limits = ::limits(1, 1);
        limits.slowAfter = {}; // at once
        ConnectionRegistry registry(limits);
        bool evicted = false;
        const std::size_t answering = registry.admit("203.0.113.1", [&] { evicted = true; });
        registry.setPhase(answering, ConnectionRegistry::Phase::answering);
        QVERIFY(registry.admit("203.0.113.2", [] {}));
        QVERIFY(evicted);
    }

    // Large bodies are read a few at once, a quarter of them per network, so that the memory
    // they take stays bounded whoever sends them; a slot that ends gives its share back.
    void readsAFewLargeBodiesAtOnce() {
        ConnectionRegistry::Limits limits = ::limits(100, 100);
        limits.largeBodies = 8;
        ConnectionRegistry registry(limits);
        std::vector<std::size_t> mine;
        for (int i = 0; i < 3; ++i)
            mine.push_back(registry.admit("203.0.113.1", [] {}));
        QVERIFY(registry.startLargeBody(mine[0]));
        QVERIFY(registry.startLargeBody(mine[1]));
        QVERIFY(!registry.startLargeBody(mine[2])); // the network's quarter
        registry.finishedLargeBody(mine[0]);
        QVERIFY(registry.startLargeBody(mine[2]));
        registry.release(mine[1]);
        QVERIFY(registry.startLargeBody(mine[0]));

        std::vector<std::size_t> others;
        for (int network = 2; network <= 5; ++network)
            for (int i = 0; i < 2; ++i)
                others.push_back(registry.admit("203.0.113." + std::to_string(network), [] {}));
        int started = 0;
        for (const std::size_t id : others)
            started += registry.startLargeBody(id);
        QCOMPARE(started, 6); // eight overall, two of them taken
    }

    // Past the number of large bodies read at once, a request that would send one is told to
    // come back later, its body unread; one that ends makes room for the next.
    void turnsAwayALargeBodyBeyondTheCount() {
        TestServer server;
        server.options().maxJsonBodyBytes = 1024 * 1024;
        server.options().maxLargeBodies = 1;
        server.start();

        const std::string body(300 * 1024, ' ');
        const std::string header = "POST /api/auth/login HTTP/1.1\r\nHost: localhost\r\n"
                                   "Content-Type: application/json\r\nExpect: 100-continue\r\n"
                                   "Content-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n";
        const auto reading = server.connect();
        reading->send(header);
        QCOMPARE(reading->receive()->status, 100); // its body may come

        const auto refused = server.connect();
        refused->send(header);
        const auto busy = refused->receive(5s);
        QVERIFY(busy);
        QCOMPARE(busy->status, 503);
        QCOMPARE(busy->headers.at("retry-after"), std::string("5"));
        QVERIFY(!refused->receive(3s));

        reading->send(body);
        QCOMPARE(reading->receive()->status, 400); // blanks are no JSON object
        const auto next = server.connect();
        next->send(header);
        QCOMPARE(next->receive()->status, 100);
    }

    // A client that connects and never completes the TLS handshake is let go soon.
    void endsAnUnfinishedHandshake() {
        TestServer server;
        server.options().handshakeTimeout = 300ms;
        server.options().idleTimeout = 30s;
        server.start();

        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
        const timeval patience{5, 0}; // a server that never lets go fails instead of hanging
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const auto started = steady_clock::now();
        char byte;
        boost::system::error_code error;
        socket.read_some(boost::asio::buffer(&byte, 1), error); // blocks until the server closes
        QVERIFY(error);
        QVERIFY(steady_clock::now() - started < 3s);
    }

    void closesIdleConnections_data() {
        QTest::addColumn<bool>("afterARequest");
        QTest::newRow("before the first request") << false;
        QTest::newRow("between requests") << true;
    }
    void closesIdleConnections() {
        QFETCH(bool, afterARequest);
        TestServer server;
        server.options().idleTimeout = 400ms;
        server.start();

        const auto connection = server.connect();
        if (afterARequest) {
            connection->send(health);
            QCOMPARE(connection->receive()->status, 200);
        }
        const auto started = steady_clock::now();
        QVERIFY(!connection->receive(5s)); // closed without a reply
        const auto waited = steady_clock::now() - started;
        QVERIFY(waited >= 300ms);
        QVERIFY(waited < 3s);
    }

    // A client that keeps sending, a byte at a time, still has to finish within the request
    // time-out: idle time-outs alone would let it hold the connection forever.
    void endsARequestThatTricklesIn() {
        TestServer server;
        server.options().requestTimeout = 800ms;
        server.options().idleTimeout = 5s;
        server.start();

        const auto connection = server.connect();
        const std::string request =
            "GET /api/health HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + std::string(200, 'a');
        const auto started = steady_clock::now();
        for (const char byte : request) {
            connection->send(std::string(1, byte));
            std::this_thread::sleep_for(20ms);
            if (steady_clock::now() - started > 1500ms)
                break;
        }
        const auto reply = connection->receive(5s);
        QVERIFY(reply);
        QCOMPARE(reply->status, 408);
        QVERIFY(steady_clock::now() - started < 4s);
        QCOMPARE(server.request("GET", "/api/health").status, 200);
    }

    // Keep-alive connections get a fresh request time-out for every request.
    void timesEachRequestOnItsOwn() {
        TestServer server;
        server.options().requestTimeout = 600ms;
        server.start();

        const auto connection = server.connect();
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(250ms);
            connection->send(health);
            const auto reply = connection->receive(3s);
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
        }
    }
};

QTEST_GUILESS_MAIN(HttpLimitsTest)
#include "tst_http_limits.moc"
