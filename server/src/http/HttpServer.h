#pragma once

#include "http/HttpConnection.h"
#include "http/RequestLog.h"

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rondevo::server {

class Router;

// The HTTPS listener: accepts on the settings' address and port, serves each connection with an
// HttpConnection on worker threads, and turns away connections for which no slot can be freed
// (ConnectionRegistry) with 503 "Server busy".
class HttpServer {
public:
    // `router` and `log`'s targets must outlive the server.
    HttpServer(HttpSettings settings, const Router& router, boost::asio::ssl::context tls,
               LogSink log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Throws boost::system::system_error when the address cannot be bound.
    void bind();
    // Starts accepting on the worker threads.
    void start();
    // The bound port: the chosen one when the settings asked for port 0.
    std::uint16_t port() const { return port_; }
    // The plain-HTTP listener's, likewise; 0 without one.
    std::uint16_t plainPort() const { return plainPort_; }
    // Stops accepting, ends every connection and joins the worker threads.
    void stop();
    // Stops accepting and closes the connections between requests; those in a request finish
    // it (their reply says "Connection: close") for up to `grace`, then stop() ends the rest.
    // True when none had to be cut.
    bool drain(std::chrono::milliseconds grace);
    // Serves new connections with these certificate and key from now on; connections already
    // open keep theirs.
    void replaceTls(boost::asio::ssl::context tls);
    const ConnectionRegistry& connections() const { return connections_; }
    Metrics& metrics() { return metrics_; }

private:
    // Serves each connection `acceptor` takes, made with `tag` (HttpConnection's constructors).
    template <class Acceptor, class... Tag>
    boost::asio::awaitable<void> acceptConnections(Acceptor& acceptor, Tag... tag);
    void closeAcceptors();

    const HttpSettings settings_;
    mutable std::mutex tlsMutex_;
    std::shared_ptr<boost::asio::ssl::context> tls_;
    std::atomic<bool> draining_ = false;
    ConnectionRegistry connections_;
    Metrics metrics_;
    std::atomic<std::size_t> refusing_ = 0; // connections being told 503 right now
    ConnectionSettings connectionSettings_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::acceptor plainAcceptor_;
    boost::asio::local::stream_protocol::acceptor unixAcceptor_;
    std::uint16_t port_ = 0;
    std::uint16_t plainPort_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace rondevo::server
