#pragma once

#include "http/ConnectionRegistry.h"
#include "http/HttpSettings.h"
#include "http/Metrics.h"
#include "http/Request.h"
#include "http/RequestLog.h"
#include "http/Response.h"
#include "http/ServerStream.h"

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace rondevo::server {

class Router;

// What all connections of one server share.
struct ConnectionSettings {
    const HttpSettings& limits;
    const Router& router;
    // The certificate and key new connections are served with: a reload replaces them, and a
    // connection keeps the ones it began with.
    std::function<std::shared_ptr<boost::asio::ssl::context>()> currentTls;
    LogSink log;
    ConnectionRegistry& connections; // the slots of the connections being served
    // Set when the server stops: requests in flight are answered, with "Connection: close",
    // and no connection waits for another.
    const std::atomic<bool>& draining;
    Metrics& metrics;
};

// One accepted TCP connection, served by a coroutine on the socket's strand. It reads a request
// header first and lets the route decide on it (body limit, token) before any body is read,
// and bounds every wait: the header must arrive within the request time-out from its first
// byte, the body within a deadline set by its length (a client that trickles bytes gets 408),
// and a keep-alive connection with nothing to read closes after the idle time-out.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    using Socket = boost::asio::ip::tcp::socket;

    HttpConnection(Socket socket, const ConnectionSettings& settings);
    // Plain HTTP from a TLS-terminating proxy on this host, over loopback TCP or a Unix socket
    // (whose peer counts as 127.0.0.1). Either is a proxy's: development routes, which answer
    // only a direct loopback client, do not answer through it.
    struct FromProxy {};
    HttpConnection(Socket socket, const ConnectionSettings& settings, FromProxy);
    HttpConnection(ServerStream::Unix socket, const ConnectionSettings& settings);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Takes one of the server's connection slots (which the connection gives back when it
    // ends), possibly closing an idle connection to make room; false when none is free.
    bool admit();
    // Serves requests until the client leaves, a limit is hit, a time-out fires or the
    // connection is evicted to make room for another.
    boost::asio::awaitable<void> serve();
    // Answers the first request with 503 "Server busy" and closes: for connections beyond the
    // limit, so that the client learns why instead of seeing a reset.
    boost::asio::awaitable<void> refuseAsBusy();

private:
    using Message = boost::beast::http::request<boost::beast::http::string_body>;

    boost::asio::awaitable<bool> handshake();
    // Reads, answers and logs one request; false when the connection must close.
    boost::asio::awaitable<bool> serveOneRequest();
    // The request as far as its header tells, headers first; throws HttpError for a target
    // that is malformed or names nothing.
    void readHeader(const Message& message, Request& request) const;
    Response respond(Request& request, bool headOnly) const;
    // `gzipAllowed`: the request's Accept-Encoding lets a large reply be compressed;
    // `headOnly`: the reply goes with the header (and length) of its body but without it.
    boost::asio::awaitable<bool> send(Response response, unsigned version, bool keepAlive,
                                      bool gzipAllowed, bool headOnly, std::string_view method,
                                      std::string_view target,
                                      std::chrono::steady_clock::time_point started);
    // A push-channel reply (Response::events): the header, then the stream's frames in chunks
    // until it ends, the reader stalls or leaves, or the server stops. The connection then
    // closes: a stream is the last thing it carries.
    boost::asio::awaitable<void> sendEvents(Response response, unsigned version,
                                            std::string_view method, std::string_view target,
                                            std::chrono::steady_clock::time_point started);
    boost::asio::awaitable<void> sendErrorAndClose(int status, std::string_view message,
                                                   std::string_view method, std::string_view target,
                                                   std::chrono::steady_clock::time_point started);
    // Stops sending, then reads and drops what the client still sends for a moment before
    // closing: closing with unread data would reset the connection and could destroy the
    // error reply before the client reads it.
    boost::asio::awaitable<void> lingerAndClose();
    void close();
    void setPhase(ConnectionRegistry::Phase phase);
    // Who the peer is: its address, network and whether it is a direct loopback client.
    void identifyPeer(boost::asio::ip::address address, bool direct);
    // The peer of a TCP connection, which also turns Nagle off on it.
    void identifyTcpPeer(bool direct);

    // How long `bytes` take at the slowest rate served (HttpSettings::minBodyBytesPerSecond).
    std::chrono::milliseconds atTheSlowestRate(std::uint64_t bytes) const;
    // Cancels the socket's pending operation when `timeout` passes; timedOut_ tells why.
    void armDeadline(std::chrono::steady_clock::duration timeout);
    void awaitDeadline();

    std::shared_ptr<boost::asio::ssl::context> tls_; // outlives stream_, which uses it
    ServerStream stream_;
    boost::asio::steady_timer deadline_;
    // Cancelled to wake a push-channel stream that has something to send; only ever waited on
    // by a connection carrying one.
    boost::asio::steady_timer eventsPending_;
    bool timedOut_ = false;
    bool evicted_ = false; // closed to make room for another connection
    boost::beast::flat_buffer buffer_;
    const ConnectionSettings& settings_;
    std::string remoteAddress_;
    // Whom the request being answered comes from: the peer, or the client a trusted proxy
    // names (see TrustedProxies).
    std::string clientAddress_;
    // The request being served: in its log lines and its reply's X-Request-Id.
    std::string requestId_;
    std::string routePattern_; // of the request being served; empty when no route takes it
    std::string network_;      // what the connection counts under (ConnectionRegistry::networkOf)
    bool fromLoopback_ = false;
    std::size_t slot_ = 0;  // in settings_.connections; 0 while it holds none
    bool streamed_ = false; // carried a push-channel stream
    // A push-channel reply waiting to be sent once its request has been served.
    struct EventReply {
        Response response;
        unsigned version;
        std::string method;
        std::string target;
        std::chrono::steady_clock::time_point started;
    };
    std::unique_ptr<EventReply> eventReply_;
};

} // namespace rondevo::server
