#pragma once

#include "http/HttpConnection.h"
#include "http/RequestLog.h"

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <thread>
#include <vector>

namespace rondevo::server {

class Router;
struct Options;

// The HTTPS listener: accepts on Options' address and port, serves each connection with an
// HttpConnection on worker threads, and turns away connections for which no slot can be freed
// (ConnectionRegistry) with 503 "Server busy".
class HttpServer {
public:
    // `options`, `router` and `log`'s targets must outlive the server.
    HttpServer(const Options& options, const Router& router, boost::asio::ssl::context tls,
               LogSink log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Throws boost::system::system_error when the address cannot be bound.
    void bind();
    // Starts accepting on the worker threads.
    void start();
    // The bound port: the chosen one when Options asked for port 0.
    std::uint16_t port() const { return port_; }
    // Stops accepting, ends every connection and joins the worker threads.
    void stop();
    const ConnectionRegistry& connections() const { return connections_; }

private:
    boost::asio::awaitable<void> acceptConnections();

    const Options& options_;
    boost::asio::ssl::context tls_;
    ConnectionRegistry connections_;
    std::atomic<std::size_t> refusing_ = 0; // connections being told 503 right now
    ConnectionSettings settings_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace rondevo::server
