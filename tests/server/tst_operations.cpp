/*
 * Starts real servers and checks them from outside, over HTTP, while their surroundings change.
 * For the database outage a relay thread sits between server and PostgreSQL and can be cut and
 * restored; with no database URL the database file is renamed away instead. The plain listener is
 * reached through raw sockets, because those replies must be seen without TLS. Options are set
 * before start() in these tests, and counters are read back by parsing the text of /metrics.
 */
#include "RondevoHarness.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <QTest>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <list>
#include <memory>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

// One request over a plain socket the server reads HTTP from, answered and closed.
struct PlainReply {
    // Stays 0 when no complete HTTP/1.1 head arrived, so a lost connection fails the status
    // comparison instead of passing for an answer.
    int status = 0;
    std::string head;
    std::string body;
};

// Takes over the descriptor and closes it, so every exchange needs a fresh connection. It reads
// until the peer closes, which is why get() asks for Connection: close.
PlainReply plainExchange(int socket, const std::string& request) {
    // Ten seconds for a single recv, not for the whole exchange; a server that keeps the
    // connection open delays the test but cannot hang it.
    timeval wait{10, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[4096];
    // Ends on 0 (peer closed) as well as on -1 (error or timeout); whatever arrived before that is
    // still parsed.
    for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, std::size_t(n));
    ::close(socket);
    PlainReply reply;
    const std::size_t end = received.find("\r\n\r\n");
    if (received.starts_with("HTTP/1.1 ") && end != std::string::npos) {
        // "HTTP/1.1 " is nine characters long, so in "HTTP/1.1 404 Not Found" the three characters
        // from index 9 are the code.
        reply.status = std::stoi(received.substr(9, 3));
        reply.head = received.substr(0, end);
        reply.body = received.substr(end + 4);
    }
    return reply;
}

// The caller owns the returned descriptor and hands it to plainExchange(). A refused connection is
// not reported here; it surfaces as a reply with status 0.
int tcpTo(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return socket;
}

int unixTo(const fs::path& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the array leaves its last byte zero from the
    // initialisation, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return socket;
}

// Each extra header must bring its own line end, because the final CRLF added here is the blank
// line that closes the head.
std::string get(const std::string& target, const std::string& extraHeaders = {}) {
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
           extraHeaders + "\r\n";
}

// A stand-in for the network between the server and PostgreSQL (which the tests reach on a
// Unix socket): it relays connections until paused, then drops them and refuses new ones, as
// a database that went away does, and relays again once resumed.
class DatabaseRelay {
public:
    explicit DatabaseRelay(fs::path upstream)
        : upstream_(std::move(upstream))
        , folder_(scratch_.path().toStdString()) {
        // Runs on the constructing thread, which is fine because the relay thread does not exist
        // yet; the accept loop begins once io_.run() does.
        listen();
        thread_ = std::thread([this] { io_.run(); });
    }
    // The sockets are closed on the relay thread while its loop still runs. The join must come
    // before the members go, since the loop uses them and destroying a joinable std::thread
    // terminates the program.
    ~DatabaseRelay() {
        runOnRelay([this] { drop(); });
        work_.reset();
        io_.stop();
        thread_.join();
    }

    // The folder libpq is told to look in for the socket (host=...).
    const fs::path& folder() const { return folder_; }

    // Returns after the connections are closed and the socket file is gone, so the next request
    // already meets a missing database.
    void pause() {
        runOnRelay([this] { drop(); });
    }
    void resume() {
        runOnRelay([this] { listen(); });
    }

private:
    using Socket = asio::local::stream_protocol::socket;

    // Once the thread runs, acceptor_ and sockets_ are touched on it alone, which is why they need
    // no lock. Waiting here keeps the captured references valid; calling this from the relay
    // thread itself would deadlock.
    void runOnRelay(std::function<void()> work) {
        std::promise<void> done;
        asio::post(io_, [&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }

    void listen() {
        // libpq builds the socket's file name from the port, so the relay must use the same name
        // as the real socket and differ in the folder alone.
        const fs::path path = folder_ / upstream_.filename();
        // Binding a Unix socket fails when the path already exists.
        fs::remove(path);
        acceptor_ = std::make_unique<asio::local::stream_protocol::acceptor>(
            io_, asio::local::stream_protocol::endpoint(path.string()));
        asio::co_spawn(io_, accept(*acceptor_), asio::detached);
    }

    // Can run twice, as when the destructor follows pause(): closing a closed acceptor and
    // removing a missing file are both harmless.
    void drop() {
        if (acceptor_) {
            // Makes the pending async_accept finish with an error, which ends the accept() loop.
            acceptor_->close();
            fs::remove(folder_ / upstream_.filename());
        }
        for (auto& socket : sockets_) {
            boost::system::error_code ignored;
            socket->close(ignored);
        }
        sockets_.clear();
    }

    // Holds a plain reference to the acceptor, so the loop has to leave on error rather than use
    // it again after listen() has replaced it.
    asio::awaitable<void> accept(asio::local::stream_protocol::acceptor& acceptor) {
        for (;;) {
            boost::system::error_code error;
            auto client = std::make_shared<Socket>(
                co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error)));
            if (error)
                co_return;
            auto server = std::make_shared<Socket>(io_);
            server->connect(asio::local::stream_protocol::endpoint(upstream_.string()), error);
            // Upstream refused: the client socket is closed as its last pointer goes, and the
            // relay keeps accepting.
            if (error)
                continue;
            // Kept so that drop() can reach them; entries stay listed until then, even when their
            // pumps have already closed them.
            sockets_.push_back(client);
            sockets_.push_back(server);
            asio::co_spawn(io_, pump(client, server), asio::detached);
            asio::co_spawn(io_, pump(server, client), asio::detached);
        }
    }

    // One direction of a connection; a second pump runs the other way. The pointers are taken by
    // value so that the coroutine keeps both sockets alive after drop() has cleared the list.
    static asio::awaitable<void> pump(std::shared_ptr<Socket> from, std::shared_ptr<Socket> to) {
        char buffer[16 * 1024];
        for (;;) {
            boost::system::error_code error;
            const std::size_t n = co_await from->async_read_some(
                asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
            if (error)
                break;
            // The whole chunk is written before the next read, so the buffer can be reused and the
            // bytes keep their order.
            co_await asio::async_write(*to, asio::buffer(buffer, n),
                                       asio::redirect_error(asio::use_awaitable, error));
            if (error)
                break;
        }
        boost::system::error_code ignored;
        // Closing both ends makes the opposite pump's pending read fail, so the two directions
        // finish together.
        from->close(ignored);
        to->close(ignored);
    }

    fs::path upstream_;
    // Declared before folder_, which is initialised from its path.
    QTemporaryDir scratch_;
    fs::path folder_;
    asio::io_context io_;
    // Keeps io_.run() from returning while paused, when no operation is pending. Without it the
    // work posted by resume() would never run and its wait would not end.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{
        asio::make_work_guard(io_)};
    std::unique_ptr<asio::local::stream_protocol::acceptor> acceptor_;
    std::list<std::shared_ptr<Socket>> sockets_;
    std::thread thread_;
};

// The PostgreSQL socket the test cluster's URL names ("…?host=FOLDER&…").
fs::path postgresSocketOf(const std::string& url) {
    std::smatch found;
    if (!std::regex_search(url, found, std::regex("host=([^&]+)")))
        throw std::runtime_error("no socket folder in the test database's URL");
    for (const auto& entry : fs::directory_iterator(found[1].str()))
        if (entry.path().filename().string().starts_with(".s.PGSQL.") &&
            entry.path().extension() != ".lock")
            return entry.path();
    throw std::runtime_error("no PostgreSQL socket in " + found[1].str());
}

// The newline before and the space after the name rule out comment lines and longer names. The 2
// added to the offset skips those two characters. A missing series throws, so it cannot be
// mistaken for zero.
std::uint64_t metric(const std::string& text, const std::string& series) {
    const std::size_t at = text.find("\n" + series + " ");
    if (at == std::string::npos)
        throw std::runtime_error("no series " + series);
    return std::stoull(text.substr(at + series.size() + 2));
}

} // namespace

// What an operator runs the server with: readiness that follows the database, metrics for the
// addresses allowed to read them, and the plain-HTTP listener a TLS-terminating proxy uses.
class OperationsTest : public QObject {
    Q_OBJECT

private slots:
    // Live while the database is gone, not ready; ready again when it is back.
    void readinessFollowsTheDatabase() {
        TestServer server;
        std::unique_ptr<DatabaseRelay> relay;
        if (!server.options().database.empty()) {
            // The relay has to be listening, and the URL rewritten to its folder, before the
            // server starts.
            relay = std::make_unique<DatabaseRelay>(postgresSocketOf(server.options().database));
            server.options().database =
                std::regex_replace(server.options().database, std::regex("host=[^&]+"),
                                   "host=" + relay->folder().string());
        }
        server.start();
        QCOMPARE(server.request("GET", "/api/ready").status, 200);

        // Signed in while the database still answers; the token is needed during the outage.
        const std::string token = server.application()
                                      .auth()
                                      .signInVerifiedIdentity("owner@example.test", "Owner", "test")
                                      .access_token;
        const fs::path file = server.dataDirectory() / "rondevo.db";
        const auto errorsBefore =
            metric(server.request("GET", "/metrics").body, "rondevo_database_errors_total");
        if (relay)
            relay->pause();
        else
            fs::rename(file, file.string() + ".away");
        const Reply gone = server.request("GET", "/api/ready", {}, {{"Accept-Language", "vi"}});
        QCOMPARE(gone.status, 503);
        QVERIFY2(gone.body.find("Không kết nối được cơ sở dữ liệu") != std::string::npos,
                 gone.body.c_str());
        QCOMPARE(server.request("GET", "/api/health").status, 200);
        // The failing data request and the rising error counter are checked with the relay alone;
        // the renamed file is judged by readiness.
        if (relay) {
            const Reply data = server.request("GET", "/api/rondevo/app-data", {},
                                              {{"Authorization", "Bearer " + token}});
            QVERIFY2(data.status >= 500, data.body.c_str());
            QVERIFY(metric(server.request("GET", "/metrics").body,
                           "rondevo_database_errors_total") > errorsBefore);
        }

        if (relay)
            relay->resume();
        else
            fs::rename(file.string() + ".away", file);
        // Asked once, without retrying: the relay is listening again when resume() returns, so the
        // server must recover on this very request.
        QCOMPARE(server.request("GET", "/api/ready").status, 200);
    }

    void metricsAnswerOnlyTheAllowed_data() {
        QTest::addColumn<QStringList>("allow"); // empty: the default
        QTest::addColumn<QString>("trustedProxy");
        QTest::addColumn<QString>("forwardedFor");
        QTest::addColumn<int>("status");
        QTest::newRow("loopback by default") << QStringList() << ""
                                             << "" << 200;
        QTest::newRow("peer not on the list") << QStringList{"10.0.0.0/8"} << ""
                                              << "" << 404;
        QTest::newRow("the client a trusted proxy names")
            << QStringList{"10.0.0.0/8"} << "127.0.0.1"
            << "10.1.2.3" << 200;
        QTest::newRow("a proxied client outside the list") << QStringList() << "127.0.0.1"
                                                           << "192.0.2.7" << 404;
        QTest::newRow("a forwarding header nobody trusts") << QStringList{"10.0.0.0/8"} << ""
                                                           << "10.1.2.3" << 404;
    }
    void metricsAnswerOnlyTheAllowed() {
        QFETCH(QStringList, allow);
        QFETCH(QString, trustedProxy);
        QFETCH(QString, forwardedFor);
        QFETCH(int, status);
        TestServer server;
        if (!allow.isEmpty()) {
            server.options().metricsAllow.clear();
            for (const QString& entry : allow)
                server.options().metricsAllow.push_back(entry.toStdString());
        }
        if (!trustedProxy.isEmpty())
            server.options().trustedProxies = {trustedProxy.toStdString()};
        server.start();
        // Gives /metrics a series to show; the check below expects a count of exactly 1, so a
        // second health request would break it.
        QCOMPARE(server.request("GET", "/api/health").status, 200);
        std::map<std::string, std::string> headers;
        if (!forwardedFor.isEmpty())
            headers["X-Forwarded-For"] = forwardedFor.toStdString();
        const Reply reply = server.request("GET", "/metrics", {}, headers);
        QCOMPARE(reply.status, status);
        if (status != 200)
            return;
        QVERIFY(reply.headers.at("content-type").starts_with("text/plain; version=0.0.4"));
        for (const char* line :
             {"\nrondevo_http_requests_total{route=\"GET /api/health\",status=\"200\"} 1\n",
              "\n# TYPE rondevo_http_request_duration_seconds histogram\n",
              "\n# TYPE rondevo_http_open_connections gauge\n"})
            QVERIFY2(reply.body.find(line) != std::string::npos, line);
    }

    // The guards' refusals and replays are counted as they happen, ids never in a series.
    void metricsCountTheGuards() {
        RondevoHarness harness;
        TestServer& server = harness.server();
        const auto owner = harness.signIn("Owner");
        const std::string squad =
            R"({"name":"N","emoji":"☕","description":"","color":"#7C3AED","memberIds":[]})";
        // Both calls carry the same key: the second is a replay, yet it also counts as a request,
        // hence one replay but two 200s below.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(harness
                         .call("POST", "/api/rondevo/squads", owner.token, squad,
                               "application/json", {{"Idempotency-Key", "squad-1"}})
                         .status,
                     200);
        int status = 0;
        // Guesses until the limiter answers, so the test does not depend on the exact limit; 100
        // attempts bound the loop.
        for (int attempt = 0; attempt < 100 && status != 429; ++attempt)
            status = server
                         .request("POST", "/api/auth/login",
                                  R"({"email":"owner@example.test","password":"wrong guess"})")
                         .status;
        QCOMPARE(status, 429);
        const std::string text = server.request("GET", "/metrics").body;
        QCOMPARE(metric(text, "rondevo_idempotent_replays_total"), 1u);
        QVERIFY(metric(text, "rondevo_rate_limited_total") >= 1);
        QVERIFY(text.find("route=\"POST /api/auth/login\",status=\"429\"") != std::string::npos);
        QVERIFY(text.find("route=\"POST /api/rondevo/squads\",status=\"200\"} 2") !=
                std::string::npos);
    }

    // Over loopback TCP or a Unix socket: the same routes and limits, no TLS, and no
    // development route (whatever comes this way comes through the proxy).
    void plainHttpServesTheSameRoutes_data() {
        QTest::addColumn<bool>("unixSocket");
        QTest::newRow("loopback TCP") << false;
        QTest::newRow("Unix socket") << true;
    }
    void plainHttpServesTheSameRoutes() {
        QFETCH(bool, unixSocket);
        TestServer server;
        const fs::path socketPath = server.dataDirectory() / "plain.sock";
        if (unixSocket)
            server.options().plainHttpSocket = socketPath;
        else
            server.options().plainHttpAddress = "127.0.0.1";
        server.options().maxHeaderBytes = 2048;
        server.start();
        // Opens a new connection per call, and reads the TCP port then, after start().
        const auto connect = [&] {
            return unixSocket ? unixTo(socketPath) : tcpTo(server.application().plainPort());
        };
        if (unixSocket) {
            struct stat status {};
            QCOMPARE(::stat(socketPath.c_str(), &status), 0);
            // The mask drops the file type bits; owner and group may read and write, others have
            // no access.
            QCOMPARE(status.st_mode & 0777, 0660u);
        }

        const PlainReply health = plainExchange(connect(), get("/api/health"));
        QCOMPARE(health.status, 200);
        QVERIFY(health.head.find("X-Request-Id: ") != std::string::npos);
        QCOMPARE(plainExchange(connect(), get("/api/nothing")).status, 404);
        // A 4096-byte filler exceeds the 2048 bytes set for headers above.
        QCOMPARE(plainExchange(connect(),
                               get("/api/health", "X-Filler: " + std::string(4096, 'x') + "\r\n"))
                     .status,
                 413);
        QCOMPARE(plainExchange(connect(), get("/api/dev/outbox")).status, 404);
        QCOMPARE(server.request("GET", "/api/dev/outbox").status, 200); // direct, over TLS
        // The default allow list also admits the Unix socket, whose peer has no IP address.
        QCOMPARE(plainExchange(connect(), get("/metrics")).status, 200);

        // Stopping must remove the socket file as well.
        server.stop();
        if (unixSocket)
            QVERIFY(!fs::exists(socketPath));
    }
};

QTEST_GUILESS_MAIN(OperationsTest)
#include "tst_operations.moc"
