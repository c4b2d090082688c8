/*
 * Runs the server application inside the test process and gives tests HTTPS requests, a hand-moved
 * clock and the captured log lines. The constructor only fills in the options; start() builds the
 * application from them, so port(), caCertificate() and the request helpers need a started server.
 * A request opens a connection with connect(), which asks the running application for its port and
 * CA certificate, then sends the formatted bytes and waits for the reply. Two callbacks let the
 * application read the clock and append log lines, and one mutex guards both.
 */
#include "support/TestServer.h"

#include <stdexcept>

namespace rondevo::server::testing {

TestServer::TestServer(Instant start)
    : schema_(rondevo::testdb::postgresSchemaIfAsked())
    , now_(start) {
    if (!directory_.isValid())
        throw std::runtime_error("cannot create a scratch data directory");
    options_.dataDirectory = directory_.path().toStdString();
    options_.listenAddress = "127.0.0.1";
    // Port 0 leaves the choice to the system, so the real number is known only through port() once
    // the server runs.
    options_.listenPort = 0;
    options_.threads = 2;
    options_.devOutbox = true; // tests read the codes a mailbox would receive
    if (schema_)
        options_.database = schema_->url();
}

TestServer::~TestServer() {
    stop();
    // The callbacks given in start() use mutex_, now_ and log_, so the application must be gone
    // before those members are.
    application_.reset();
}

void TestServer::start() {
    application_ = std::make_unique<ServerApplication>(
        options_,
        [this] {
            const std::lock_guard lock(mutex_);
            return now_;
        },
        [this](std::string_view line) {
            const std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        });
}

void TestServer::stop() {
    // Null until start() has run, so destroying a server that was never started works.
    if (application_)
        application_->stop();
}

void TestServer::advance(std::chrono::seconds by) {
    {
        // The lock ends with this block, before clockMoved(): the clock callback takes the same
        // non-recursive mutex, and reading the time during that call would otherwise deadlock.
        const std::lock_guard lock(mutex_);
        now_ += by;
    }
    // What waits on the clock (the geocoder's queue) looks at it again.
    if (application_)
        application_->clockMoved();
}

Instant TestServer::now() const {
    const std::lock_guard lock(mutex_);
    return now_;
}

std::uint16_t TestServer::port() const {
    return application_->port();
}

std::filesystem::path TestServer::caCertificate() const {
    return application_->tlsFiles().caCertificate;
}

Reply TestServer::request(const std::string& method, const std::string& target,
                          const std::string& body,
                          const std::map<std::string, std::string>& headers) {
    const auto reply = raw(HttpsConnection::formatRequest(method, target, body, headers));
    if (!reply)
        throw std::runtime_error("the server closed the connection without a reply to " + method +
                                 " " + target);
    return *reply;
}

std::future<Reply> TestServer::requestLater(const std::string& method, const std::string& target,
                                            const std::string& body,
                                            const std::map<std::string, std::string>& headers,
                                            std::chrono::milliseconds timeout) {
    // Shared ownership lets the task below keep the connection open after this function returns.
    std::shared_ptr<HttpsConnection> connection = connect();
    connection->send(HttpsConnection::formatRequest(method, target, body, headers));
    return std::async(std::launch::async, [connection, timeout, target] {
        const auto reply = connection->receive(timeout);
        if (!reply)
            throw std::runtime_error("the server closed the connection without a reply to " +
                                     target);
        return *reply;
    });
}

Reply TestServer::json(const std::string& method, const std::string& target,
                       const std::string& token, const std::string& body) {
    std::map<std::string, std::string> headers{{"Accept", "application/json"}};
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return request(method, target, body, headers);
}

std::optional<Reply> TestServer::raw(std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto connection = connect();
    connection->send(bytes);
    return connection->receive(timeout);
}

std::unique_ptr<HttpsConnection> TestServer::connect(const std::string& hostName) const {
    return std::make_unique<HttpsConnection>(port(), caCertificate(), hostName);
}

std::unique_ptr<HttpsConnection> TestServer::connectFrom(const std::string& clientAddress) const {
    // Only IPv6 literals contain a colon. The server address must be of the same family as the
    // client address the socket is bound to.
    const bool v6 = clientAddress.find(':') != std::string::npos;
    return std::make_unique<HttpsConnection>(port(), caCertificate(), "localhost",
                                             v6 ? "::1" : "127.0.0.1", clientAddress);
}

std::vector<std::string> TestServer::logLines() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

} // namespace rondevo::server::testing
