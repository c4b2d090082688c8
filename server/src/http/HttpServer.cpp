#include "http/HttpServer.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>

namespace rondevo::server {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// A plain function rather than a capturing lambda: the frame owns the connection, with no
// lambda object that could be gone when the coroutine resumes.
asio::awaitable<void> serve(std::shared_ptr<HttpConnection> connection) {
    co_await connection->serve();
}

asio::awaitable<void> refuse(std::shared_ptr<HttpConnection> connection,
                             std::atomic<std::size_t>& refusing) {
    co_await connection->refuseAsBusy();
    --refusing;
}

// Telling a refused client why costs a handshake; beyond this many at once, refused
// connections are simply closed.
constexpr std::size_t maxExplainedRefusals = 64;

} // namespace

HttpServer::HttpServer(HttpSettings settings, const Router& router, asio::ssl::context tls,
                       LogSink log)
    : settings_(std::move(settings))
    , tls_(std::make_shared<asio::ssl::context>(std::move(tls)))
    , connections_({settings_.maxConnections, settings_.maxConnectionsPerAddress,
                    settings_.newConnectionShare, settings_.slowRequestAfter,
                    settings_.maxLargeBodies})
    , connectionSettings_{settings_,
                          router,
                          [this] {
                              const std::lock_guard lock(tlsMutex_);
                              return tls_;
                          },
                          std::move(log),
                          connections_,
                          draining_,
                          metrics_}
    , acceptor_(io_)
    , plainAcceptor_(io_)
    , unixAcceptor_(io_) {
    metrics_.setOpenConnections([this] { return connections_.open(); });
}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::bind() {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(settings_.listenAddress),
                                           settings_.listenPort);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    port_ = acceptor_.local_endpoint().port();

    if (!settings_.plainAddress.empty()) {
        const asio::ip::tcp::endpoint plain(asio::ip::make_address(settings_.plainAddress),
                                            settings_.plainPort);
        plainAcceptor_.open(plain.protocol());
        plainAcceptor_.set_option(asio::socket_base::reuse_address(true));
        plainAcceptor_.bind(plain);
        plainAcceptor_.listen(asio::socket_base::max_listen_connections);
        plainPort_ = plainAcceptor_.local_endpoint().port();
    }
    if (!settings_.plainSocket.empty()) {
        // A socket left by a server that did not stop cleanly would refuse the bind; anything
        // else at that path is not ours to remove.
        std::error_code ignored;
        if (std::filesystem::is_socket(settings_.plainSocket, ignored))
            std::filesystem::remove(settings_.plainSocket, ignored);
        const asio::local::stream_protocol::endpoint path(settings_.plainSocket.string());
        unixAcceptor_.open(path.protocol());
        unixAcceptor_.bind(path);
        // The proxy's group may connect; nobody else on the machine.
        std::filesystem::permissions(
            settings_.plainSocket,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::group_write);
        unixAcceptor_.listen(asio::socket_base::max_listen_connections);
    }
}

void HttpServer::closeAcceptors() {
    error_code ignored;
    acceptor_.close(ignored);
    plainAcceptor_.close(ignored);
    if (unixAcceptor_.is_open()) {
        unixAcceptor_.close(ignored);
        std::error_code alsoIgnored;
        std::filesystem::remove(settings_.plainSocket, alsoIgnored);
    }
}

void HttpServer::start() {
    asio::co_spawn(io_, acceptConnections(acceptor_), asio::detached);
    if (plainAcceptor_.is_open())
        asio::co_spawn(io_, acceptConnections(plainAcceptor_, HttpConnection::FromProxy{}),
                       asio::detached);
    if (unixAcceptor_.is_open())
        asio::co_spawn(io_, acceptConnections(unixAcceptor_), asio::detached);

    const unsigned threads = settings_.threads > 0
                                 ? settings_.threads
                                 : std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < threads; ++i)
        workers_.emplace_back([this] { io_.run(); });
}

void HttpServer::stop() {
    if (workers_.empty())
        return;
    io_.stop();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    // No thread runs the context any more: the acceptors and the connections can be closed
    // from here (the connections' frames close their sockets as the context lets them go).
    closeAcceptors();
}

bool HttpServer::drain(std::chrono::milliseconds grace) {
    if (workers_.empty())
        return true;
    draining_ = true;
    // The acceptors belong to the worker threads: closed on one of them.
    asio::post(io_, [this] { closeAcceptors(); });
    connections_.closeIdle();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (connections_.open() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool finished = connections_.open() == 0;
    stop();
    return finished;
}

void HttpServer::replaceTls(asio::ssl::context tls) {
    auto replacement = std::make_shared<asio::ssl::context>(std::move(tls));
    const std::lock_guard lock(tlsMutex_);
    tls_ = std::move(replacement);
}

template <class Acceptor, class... Tag>
asio::awaitable<void> HttpServer::acceptConnections(Acceptor& acceptor, Tag... tag) {
    for (;;) {
        error_code error;
        auto socket = co_await acceptor.async_accept(
            asio::make_strand(io_), asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::operation_aborted || !acceptor.is_open())
            co_return;
        if (error) {
            // Out of file descriptors, most likely: pause instead of spinning on the error.
            asio::steady_timer pause(io_, std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }

        const auto executor = socket.get_executor();
        auto connection =
            std::make_shared<HttpConnection>(std::move(socket), connectionSettings_, tag...);
        if (connection->admit()) {
            asio::co_spawn(executor, serve(std::move(connection)), asio::detached);
        } else if (refusing_.fetch_add(1) < maxExplainedRefusals) {
            asio::co_spawn(executor, refuse(std::move(connection), refusing_), asio::detached);
        } else {
            --refusing_; // the connection closes as it goes out of scope
        }
    }
}

} // namespace rondevo::server
