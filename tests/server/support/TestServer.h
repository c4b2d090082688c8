#pragma once

#include "TestPostgres.h"
#include "app/Options.h"
#include "app/ServerApplication.h"
#include "support/HttpsConnection.h"

#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rondevo::server::testing {

// The real server, wired as the executable wires it, running in the test process on
// 127.0.0.1 with a port the system picks, a scratch data directory and a clock that only moves
// when the test says so. Its data is in SQLite, or in a PostgreSQL schema of its own when the
// test runs on PostgreSQL. Adjust options() before start().
class TestServer {
public:
    // 2026-03-02 09:00 in Ho Chi Minh City: a Monday morning, far from any date boundary.
    static constexpr std::chrono::sys_seconds defaultStart{std::chrono::seconds(1772416800)};

    explicit TestServer(Instant start = defaultStart);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    Options& options() { return options_; }
    // Throws what the server's start-up throws.
    void start();
    void stop();

    void advance(std::chrono::seconds by);
    Instant now() const;

    std::uint16_t port() const;
    std::filesystem::path caCertificate() const;
    std::filesystem::path dataDirectory() const { return options_.dataDirectory; }
    // The running server's parts, for tests that prepare or inspect state directly.
    ServerApplication& application() { return *application_; }

    // One request on a new connection. Headers are sent as given; a body without a
    // Content-Type header is sent as JSON.
    Reply request(const std::string& method, const std::string& target,
                  const std::string& body = {},
                  const std::map<std::string, std::string>& headers = {});
    // A JSON request with "Authorization: Bearer <token>" (no such header when empty).
    Reply json(const std::string& method, const std::string& target, const std::string& token,
               const std::string& body = {});
    // The same request sent now on a new connection, its reply awaited on a thread of its own
    // (for up to `timeout`): for requests the server answers only later. The future's
    // destructor waits for the reply.
    std::future<Reply> requestLater(const std::string& method, const std::string& target,
                                    const std::string& body = {},
                                    const std::map<std::string, std::string>& headers = {},
                                    std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Sends the bytes as they are on a new connection: the reply, or none when the server
    // closed the connection without one.
    std::optional<Reply> raw(std::string_view bytes,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // A new connection that trusts this server's CA and expects `hostName` in its certificate.
    std::unique_ptr<HttpsConnection> connect(const std::string& hostName = "localhost") const;
    // A new connection from `clientAddress` (127.0.0.x, or ::1 to a server listening on "::").
    std::unique_ptr<HttpsConnection> connectFrom(const std::string& clientAddress) const;

    // The request log lines written so far.
    std::vector<std::string> logLines() const;

private:
    QTemporaryDir directory_;
    // The test's own schema when it runs on PostgreSQL; dropped after the server has stopped.
    std::unique_ptr<rondevo::testdb::PostgresSchema> schema_;
    Options options_;
    mutable std::mutex mutex_; // guards now_ and log_, which server threads reach
    Instant now_;
    std::vector<std::string> log_;
    std::unique_ptr<ServerApplication> application_;
};

} // namespace rondevo::server::testing
