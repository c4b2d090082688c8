#include "support/TestServer.h"

#include <QTest>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <sys/socket.h>
#include <sys/time.h>
#include <thread>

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
        server.start();

        // Each holds a request that has begun but not ended.
        auto first = server.connect();
        auto second = server.connect();
        first->send("GET /api/health HTTP/1.1\r\n");
        second->send("GET /api/health HTTP/1.1\r\n");
        std::this_thread::sleep_for(200ms);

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
