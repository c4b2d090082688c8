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
    , acceptor_(io_) {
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
}

void HttpServer::start() {
    asio::co_spawn(io_, acceptConnections(), asio::detached);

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
    // No thread runs the context any more: the acceptor and the connections can be closed
    // from here (the connections' frames close their sockets as the context lets them go).
    error_code ignored;
    acceptor_.close(ignored);
}

bool HttpServer::drain(std::chrono::milliseconds grace) {
    if (workers_.empty())
        return true;
    draining_ = true;
    // The acceptor belongs to the worker threads: closed on one of them.
    asio::post(io_, [this] {
        error_code ignored;
        acceptor_.close(ignored);
    });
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

asio::awaitable<void> HttpServer::acceptConnections() {
    for (;;) {
        error_code error;
        asio::ip::tcp::socket socket = co_await acceptor_.async_accept(
            asio::make_strand(io_), asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::operation_aborted || !acceptor_.is_open())
            co_return;
        if (error) {
            // Out of file descriptors, most likely: pause instead of spinning on the error.
            asio::steady_timer pause(io_, std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }

        const auto executor = socket.get_executor();
        auto connection = std::make_shared<HttpConnection>(std::move(socket), connectionSettings_);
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
