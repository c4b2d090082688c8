#include "http/HttpConnection.h"

#include "api/Endpoints.h"
#include "http/Deferred.h"
#include "http/Gzip.h"
#include "http/HttpError.h"
#include "http/Request.h"
#include "http/RequestTarget.h"
#include "http/Response.h"
#include "http/Router.h"
#include "http/SharedPiecesBody.h"
#include "http/TlsSocketWrite.h"
#include "live/EventStream.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <cctype>
#include <cstdint>
#include <limits>
#include <malloc.h>
#include <sstream>
#include <vector>

namespace rondevo::server {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using std::chrono::steady_clock;

namespace {

constexpr auto lingerTime = std::chrono::seconds(1);
// How soon a deadline that has passed cancels again (see HttpConnection::awaitDeadline).
constexpr auto cancelAgainAfter = std::chrono::milliseconds(50);
constexpr std::size_t lingerBytes = 8 * 1024 * 1024;

// Method and target of a request whose header could not be read.
constexpr std::string_view unknown;

auto capturing(error_code& error) {
    return asio::redirect_error(asio::use_awaitable, error);
}

// Below this a reply is copied into one text with its header, which then goes in as few records
// and sends as its size allows. Larger bodies are sent from their pieces where they lie (the
// cached catalogue among them), after the header.
constexpr std::size_t flattenBelow = 64 * 1024;

enum class Serialize { whole, headerOnly };

// The reply as it goes on the wire: header and body in one text, or the header alone.
std::string serialized(http::response<SharedPiecesBody>& reply, Serialize what, error_code& error) {
    http::serializer<false, SharedPiecesBody> serializer{reply};
    serializer.split(what == Serialize::headerOnly);
    std::string out;
    do {
        serializer.next(error, [&](error_code&, const auto& buffers) {
            std::size_t taken = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
                out.append(static_cast<const char*>(buffer.data()), buffer.size());
                taken += buffer.size();
            }
            serializer.consume(taken);
        });
    } while (!error &&
             !(what == Serialize::headerOnly ? serializer.is_header_done() : serializer.is_done()));
    return out;
}

// Pictures are compressed already; texts shrink several times over.
bool compressible(std::string_view contentType) {
    return contentType.starts_with("application/json") || contentType.starts_with("text/");
}

// Bodies that may be at least this large are read only a few at once
// (ConnectionRegistry::startLargeBody), and followed by handing the heap's free memory back.
constexpr std::size_t largeBodyBytes = 256 * 1024;

void trimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool validUtf8(std::string_view text) {
    return simdjson::validate_utf8(text.data(), text.size());
}

std::uint32_t headerLimit(std::size_t bytes) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

// Framing this server and every proxy in front of it must read alike (RFC 9112, 6.1 and 6.3):
// a body is delimited by exactly one Content-Length or by Transfer-Encoding "chunked" alone.
// Another coding, or a final coding that is not chunked, would leave the body to be read as
// the next request; so would disagreeing about a message that has both headers. HTTP/1.1
// also requires exactly one Host.
template <class Fields>
bool framedUnambiguously(const Fields& fields, unsigned version) {
    const auto codings = fields.count(http::field::transfer_encoding);
    if (codings > 0) {
        if (codings > 1 || fields.count(http::field::content_length) > 0)
            return false;
        const auto field = fields[http::field::transfer_encoding];
        std::string_view value(field.data(), field.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (!boost::beast::iequals(boost::beast::string_view(value.data(), value.size()),
                                   "chunked"))
            return false;
    }
    return version < 11 || fields.count(http::field::host) == 1;
}

// Load balancers and scrapers ask these every few seconds: their lines would drown the rest.
bool probeRoute(std::string_view pattern) {
    return pattern == api::endpoint(api::Route::health).pattern ||
           pattern == api::endpoint(api::Route::ready).pattern ||
           pattern == api::endpoint(api::Route::metrics).pattern;
}

// Errors that mean the client went away: nobody is left to answer.
bool clientLeft(const error_code& error) {
    return error == http::error::end_of_stream || error == asio::error::eof ||
           error == asio::ssl::error::stream_truncated || error == asio::error::connection_reset ||
           error == asio::error::broken_pipe;
}

} // namespace

HttpConnection::HttpConnection(Socket socket, const ConnectionSettings& settings)
    : tls_(settings.currentTls())
    , stream_(std::move(socket), *tls_)
    , deadline_(stream_.get_executor())
    , eventsPending_(stream_.get_executor())
    , settings_(settings) {
    identifyTcpPeer(true);
}

void HttpConnection::identifyTcpPeer(bool direct) {
    error_code error;
    // Replies are handed to the socket whole, or record by record with no pause between: holding
    // back a short last segment until the client acknowledges the ones before (Nagle) only
    // delays the end of the reply.
    stream_.tcp()->set_option(asio::ip::tcp::no_delay(true), error);
    const auto remote = stream_.tcp()->remote_endpoint(error);
    if (!error)
        identifyPeer(remote.address(), direct);
}

HttpConnection::HttpConnection(Socket socket, const ConnectionSettings& settings, FromProxy)
    : stream_(std::move(socket))
    , deadline_(stream_.get_executor())
    , eventsPending_(stream_.get_executor())
    , settings_(settings) {
    identifyTcpPeer(false);
}

HttpConnection::HttpConnection(ServerStream::Unix socket, const ConnectionSettings& settings)
    : stream_(std::move(socket))
    , deadline_(stream_.get_executor())
    , eventsPending_(stream_.get_executor())
    , settings_(settings) {
    identifyPeer(asio::ip::address_v4::loopback(), false);
}

void HttpConnection::identifyPeer(asio::ip::address address, bool direct) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    remoteAddress_ = address.to_string();
    clientAddress_ = remoteAddress_;
    network_ = ConnectionRegistry::networkOf(address);
    fromLoopback_ = direct && address.is_loopback();
}

HttpConnection::~HttpConnection() {
    if (slot_)
        settings_.connections.release(slot_);
    // The last connection of a crowd gone: what they held (TLS and read buffers, bodies) is
    // free, but the allocator would keep it for the process. Not after each of thousands of
    // event streams ending together (a stop): the trim walks the whole heap.
    if (!streamed_ && settings_.connections.open() == 0)
        trimHeap();
}

bool HttpConnection::admit() {
    slot_ = settings_.connections.admit(network_, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            asio::post(self->stream_.get_executor(), [self] {
                self->evicted_ = true;
                self->close();
            });
    });
    return slot_ != 0;
}

void HttpConnection::setPhase(ConnectionRegistry::Phase phase) {
    if (slot_)
        settings_.connections.setPhase(slot_, phase);
}

std::chrono::milliseconds HttpConnection::atTheSlowestRate(std::uint64_t bytes) const {
    const std::uint64_t rate = std::max<std::size_t>(1, settings_.limits.minBodyBytesPerSecond);
    return std::chrono::milliseconds(bytes / rate * 1000 + bytes % rate * 1000 / rate);
}

void HttpConnection::armDeadline(steady_clock::duration timeout) {
    timedOut_ = false;
    deadline_.expires_after(timeout);
    awaitDeadline();
}

// A cancel reaches only an operation waiting on the socket. A read whose data had just come in
// is between two waits and would go on to the next one, with nothing left to stop it: a client
// trickling bytes could keep its request open. So once the deadline has passed, the cancel is
// repeated until the connection moves on, which arms the deadline anew or closes.
void HttpConnection::awaitDeadline() {
    deadline_.async_wait([weak = weak_from_this()](const error_code& error) {
        const auto self = weak.lock();
        // A wait that completed just before the deadline moved on must not cut the next step.
        if (error || !self || self->deadline_.expiry() > steady_clock::now())
            return;
        self->timedOut_ = true;
        self->stream_.withSocket([](auto& socket) {
            error_code ignored;
            socket.cancel(ignored);
        });
        self->deadline_.expires_after(cancelAgainAfter);
        self->awaitDeadline();
    });
}

asio::awaitable<bool> HttpConnection::handshake() {
    ServerStream::Tls* const tls = stream_.tls();
    if (!tls)
        co_return true; // the proxy in front did it
    error_code error;
    armDeadline(settings_.limits.handshakeTimeout);
    co_await tls->async_handshake(asio::ssl::stream_base::server, capturing(error));
    co_return !error;
}

asio::awaitable<void> HttpConnection::serve() {
    // Every co_await stands alone in a statement: g++ 12 mis-compiles some inside conditions.
    const bool secured = co_await handshake();
    bool open = secured;
    while (open)
        open = co_await serveOneRequest();
    if (eventReply_) {
        const std::unique_ptr<EventReply> reply = std::move(eventReply_);
        co_await sendEvents(std::move(reply->response), reply->version, reply->method,
                            reply->target, reply->started);
    }
    close();
}

asio::awaitable<void> HttpConnection::refuseAsBusy() {
    const bool secured = co_await handshake();
    if (secured) {
        const auto started = steady_clock::now();
        requestId_ = newRequestId();
        co_await sendErrorAndClose(503, "Server busy", unknown, unknown, started);
    }
    close();
}

asio::awaitable<bool> HttpConnection::serveOneRequest() {
    using Phase = ConnectionRegistry::Phase;
    const HttpSettings& options = settings_.limits;
    error_code error;
    if (buffer_.size() == 0) {
        // Between requests the client may take up to the idle time-out to start the next one,
        // unless the server stops: checked once idle, as stopping closes the idle ones.
        armDeadline(options.idleTimeout);
        setPhase(Phase::idle);
        if (settings_.draining)
            co_return false;
        const std::size_t received =
            co_await stream_.async_read_some(buffer_.prepare(4096), capturing(error));
        if (error)
            co_return false;
        buffer_.commit(received);
    }
    setPhase(Phase::reading);
    clientAddress_ = remoteAddress_; // until this request's header says otherwise
    requestId_ = newRequestId();
    routePattern_.clear();

    // From its first byte, the header must arrive within the request time-out, however
    // steadily it trickles in.
    const auto started = steady_clock::now();
    armDeadline(options.requestTimeout);
    http::request_parser<http::string_body> parser;
    parser.header_limit(headerLimit(options.maxHeaderBytes));
    // Checked below, once the route is known. (Not boost::none: Beast 1.74 compares the length
    // against the empty optional and refuses every body.)
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    co_await http::async_read_header(stream_, buffer_, parser, capturing(error));
    if (evicted_)
        co_return false;
    if (error) {
        if (timedOut_)
            co_await sendErrorAndClose(408, "Request timed out", unknown, unknown, started);
        else if (error == http::error::header_limit)
            co_await sendErrorAndClose(413, "Request header too large", unknown, unknown, started);
        else if (!clientLeft(error))
            co_await sendErrorAndClose(400, "Malformed request", unknown, unknown, started);
        co_return false;
    }

    const std::string method(parser.get().method_string());
    const std::string target(parser.get().target());
    if (!framedUnambiguously(parser.get(), parser.get().version())) {
        co_await sendErrorAndClose(400, "Malformed request", method, target, started);
        co_return false;
    }
    const bool keepAlive = parser.get().keep_alive();
    const unsigned version = parser.get().version();
    const bool headOnly = method == "HEAD";
    const auto acceptEncoding = parser.get()[http::field::accept_encoding];
    const bool gzipAllowed = acceptsGzip(
        parser.get().count(http::field::accept_encoding)
            ? std::optional(std::string_view(acceptEncoding.data(), acceptEncoding.size()))
            : std::nullopt);
    const bool bodyFollows = parser.chunked() || parser.content_length().value_or(0) > 0;

    // The route, the body limit and the route's header checks (a token, say) decide before a
    // byte of the body is read: a client that may not send it cannot make the server hold it.
    // A refused request whose body has not been read leaves the connection in its middle, so
    // the connection closes after the answer.
    Request request;
    std::optional<Response> refusal;
    Router::Match match;
    try {
        readHeader(parser.get(), request);
        clientAddress_ = request.remoteAddress;
        match = settings_.router.match(request);
        refusal = std::move(match.refusal);
        routePattern_ = match.pattern;
    } catch (const HttpError& failure) {
        refusal = Router::localize(Response::error(failure.status(), failure.what()), request);
    }
    const std::size_t bodyLimit = match.maxBodyBytes;
    if (!refusal && parser.content_length() && *parser.content_length() > bodyLimit) {
        co_await sendErrorAndClose(413, "Request body too large", method, target, started);
        co_return false;
    }
    if (!refusal)
        refusal = settings_.router.checkHeader(request);
    if (refusal) {
        setPhase(Phase::answering);
        if (!bodyFollows) {
            const bool open = co_await send(std::move(*refusal), version, keepAlive, false,
                                            headOnly, method, target, started);
            co_return open;
        }
        co_await send(std::move(*refusal), version, false, false, headOnly, method, target,
                      started);
        co_await lingerAndClose();
        co_return false;
    }
    parser.body_limit(bodyLimit); // for chunked bodies, whose size shows only while reading
    const bool largeBody =
        bodyFollows && parser.content_length().value_or(bodyLimit) >= largeBodyBytes;
    if (largeBody && !(slot_ && settings_.connections.startLargeBody(slot_))) {
        setPhase(Phase::answering);
        Response busy = Router::localize(Response::error(503, "Server busy"), request);
        busy.headers.emplace_back("Retry-After", "5");
        co_await send(std::move(busy), version, false, false, headOnly, method, target, started);
        co_await lingerAndClose();
        co_return false;
    }

    if (bodyFollows && boost::beast::iequals(parser.get()[http::field::expect], "100-continue")) {
        static constexpr std::string_view goAhead = "HTTP/1.1 100 Continue\r\n\r\n";
        co_await asio::async_write(stream_, asio::buffer(goAhead), capturing(error));
        if (error)
            co_return false;
    }

    // The body has its own deadline from here, long enough for its length at the slowest rate
    // served, and no longer whatever the client sends meanwhile.
    if (bodyFollows) {
        armDeadline(options.requestTimeout +
                    atTheSlowestRate(parser.content_length().value_or(bodyLimit)));
    }
    co_await http::async_read(stream_, buffer_, parser, capturing(error));
    if (evicted_)
        co_return false;
    if (error) {
        if (timedOut_)
            co_await sendErrorAndClose(408, "Request timed out", method, target, started);
        else if (error == http::error::body_limit)
            co_await sendErrorAndClose(413, "Request body too large", method, target, started);
        else if (error == http::error::partial_message)
            co_await sendErrorAndClose(400, "Request body ended early", method, target, started);
        else if (!clientLeft(error))
            co_await sendErrorAndClose(400, "Malformed request", method, target, started);
        co_return false;
    }
    setPhase(Phase::answering);

    request.body = std::move(parser.get().body());
    Response response =
        !match.binaryBody && !validUtf8(request.body)
            ? Router::localize(Response::error(400, "Request body must be UTF-8 text"), request)
            : respond(request, headOnly);
    if (response.deferred) {
        // The route waits on another service: this connection waits with it, no thread does.
        std::shared_ptr<const Deferred> deferred = std::move(response.deferred);
        response = co_await answerOf(std::move(deferred));
    }
    if (largeBody) {
        // Large bodies come from the heap's arenas, which the allocator keeps once they are
        // free: after a flood of them the memory would stay with the process.
        request.body = std::string();
        parser.get().body() = std::string();
        settings_.connections.finishedLargeBody(slot_);
        trimHeap();
    }
    if (response.events && !headOnly) {
        // Sent by serve() once this request's frame, with its parser and header, is gone: a
        // stream lasts, and keeps only what it needs.
        eventReply_ = std::make_unique<EventReply>(
            EventReply{std::move(response), version, method, target, started});
        co_return false;
    }
    const bool open = co_await send(std::move(response), version, keepAlive, gzipAllowed, headOnly,
                                    method, target, started);
    co_return open;
}

void HttpConnection::readHeader(const Message& message, Request& request) const {
    request.method = std::string(message.method_string());
    for (const auto& field : message) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string value(field.value());
        const auto [entry, added] = request.headers.emplace(name, value);
        if (!added) // repeated fields read as one comma-separated list
            entry->second.append(", ").append(value);
    }
    // Behind a trusted proxy the client is the one its headers name; development routes stay
    // for a direct loopback peer whose request was forwarded by nobody.
    const auto header = [&](const char* name) {
        const auto found = request.headers.find(name);
        return found == request.headers.end() ? std::vector<std::string_view>()
                                              : std::vector<std::string_view>{found->second};
    };
    const auto forwarded = header("forwarded");
    const auto forwardedFor = header("x-forwarded-for");
    request.remoteAddress = remoteAddress_;
    boost::system::error_code invalid;
    const auto peer = asio::ip::make_address(remoteAddress_, invalid);
    if (!invalid)
        request.remoteAddress =
            settings_.limits.trustedProxies.clientAddress(peer, forwarded, forwardedFor)
                .to_string();
    request.fromLoopback = fromLoopback_ && forwarded.empty() && forwardedFor.empty();
    request.failureLog = [log = settings_.log, id = requestId_](std::string_view cause) {
        const std::string line = failureLogLine(id, cause);
        LogEntry entry;
        entry.level = LogLevel::error;
        entry.message = line;
        entry.requestId = id;
        log(entry);
    };
    const auto rawTarget = message.target();
    RequestTarget target =
        RequestTarget::parse(std::string_view(rawTarget.data(), rawTarget.size()));
    request.path = std::move(target.path);
    request.query = std::move(target.query);
}

Response HttpConnection::respond(Request& request, bool headOnly) const {
    try {
        // Routes answer a HEAD as the GET it stands for; only its body stays behind.
        if (headOnly)
            request.method = "GET";
        return settings_.router.dispatch(request);
    } catch (const HttpError& error) {
        return error.response();
    } catch (const std::exception& error) {
        return Response::internalError(error.what());
    }
}

asio::awaitable<bool> HttpConnection::send(Response response, unsigned version, bool keepAlive,
                                           bool gzipAllowed, bool headOnly, std::string_view method,
                                           std::string_view target,
                                           steady_clock::time_point started) {
    http::response<SharedPiecesBody> reply{static_cast<http::status>(response.status), version};
    if (response.status != 304)
        reply.set(http::field::content_type, response.contentType);
    // Only ever HTTPS; nothing here is meant to be framed, sniffed or followed by a referrer.
    reply.set(http::field::strict_transport_security, "max-age=31536000");
    reply.set("X-Content-Type-Options", "nosniff");
    reply.set("X-Frame-Options", "DENY");
    reply.set("Referrer-Policy", "no-referrer");
    // The same id as the request's log lines: a client's report of a failure finds its cause.
    reply.set("X-Request-Id", requestId_);
    for (const auto& [name, value] : response.headers)
        reply.insert(name, value);
    if (response.pieces.empty() && !response.body.empty()) {
        // The route left the encoding to the connection: a large text goes compressed to
        // clients that accept it, and says that the reply depends on their Accept-Encoding.
        const bool large = response.body.size() >= compressionThreshold &&
                           response.contentEncoding.empty() && compressible(response.contentType);
        if (large) {
            reply.set(http::field::vary, "Accept-Encoding");
            if (gzipAllowed) {
                response.body = gzip(response.body);
                response.contentEncoding = "gzip";
            }
        }
        response.pieces.push_back(std::make_shared<const std::string>(std::move(response.body)));
    }
    if (!response.contentEncoding.empty())
        reply.set(http::field::content_encoding, response.contentEncoding);
    reply.body() = std::move(response.pieces);
    // A stopping server answers the request and closes.
    keepAlive = keepAlive && !settings_.draining;
    reply.keep_alive(keepAlive);
    // A 304 has no body and no length of its own (a Content-Length would have to be that of
    // the 200 it stands for).
    if (response.status != 304)
        reply.prepare_payload();

    // Logged before sending, so that the lines exist once the client has its reply. Every 500
    // says why, even one whose cause was not recorded where it happened.
    const auto took = steady_clock::now() - started;
    LogEntry entry;
    entry.requestId = requestId_;
    entry.clientAddress = clientAddress_;
    if (!response.cause.empty() || response.status == 500) {
        const std::string line = failureLogLine(requestId_, response.cause);
        entry.level = LogLevel::error;
        entry.message = line;
        settings_.log(entry);
    }
    const std::string line =
        requestLogLine(requestId_, clientAddress_, method, target, response.status, took);
    entry.level = probeRoute(routePattern_) ? LogLevel::debug : LogLevel::info;
    entry.message = line;
    entry.method = method;
    entry.route = routePattern_;
    entry.status = response.status;
    entry.duration = took;
    settings_.log(entry);
    // Counted by pattern: the ids in paths would make a series per resource.
    settings_.metrics.countRequest(
        routePattern_.empty() ? std::string("other") : std::string(method) + " " + routePattern_,
        response.status, took);
    // Every 429 this server sends is a rate limit's refusal.
    if (response.status == 429)
        settings_.metrics.count(Metrics::Counter::rateLimited);
    // A client that does not read its reply holds the connection no longer than a request may.
    armDeadline(settings_.limits.requestTimeout);
    const bool flat = SharedPiecesBody::size(reply.body()) < flattenBelow && !headOnly;
    error_code error;
    const std::string head =
        serialized(reply, flat ? Serialize::whole : Serialize::headerOnly, error);
    std::vector<asio::const_buffer> buffers{asio::buffer(head)};
    if (!flat && !headOnly) {
        for (const auto& piece : reply.body())
            buffers.push_back(asio::buffer(*piece));
    }
    if (!error) {
        if (ServerStream::Tls* const tls = stream_.tls())
            error = co_await writeStraightToSocket(*tls, buffers);
        else
            co_await asio::async_write(stream_, buffers, capturing(error));
    }
    co_return !error && keepAlive;
}

asio::awaitable<void> HttpConnection::sendEvents(Response response, unsigned version,
                                                 std::string_view method, std::string_view target,
                                                 steady_clock::time_point started) {
    const std::shared_ptr<EventStream> events = std::move(response.events);
    // A stream lasts: it leaves the slots of the connections that make requests, which it
    // would otherwise hold for good or be evicted from, and counts in the push channel's own
    // limits instead.
    if (slot_) {
        settings_.connections.release(slot_);
        slot_ = 0;
    }
    streamed_ = true;
    // What waits for the reader in the kernel stays small, so a stalled one shows soon.
    stream_.withSocket([](auto& socket) {
        error_code ignored;
        socket.set_option(asio::socket_base::send_buffer_size(32 * 1024), ignored);
    });
    buffer_ = boost::beast::flat_buffer(); // nothing more is read from this connection

    const bool chunked = version >= 11;
    http::response<http::empty_body> reply{static_cast<http::status>(response.status), version};
    reply.set(http::field::content_type, response.contentType);
    reply.set(http::field::strict_transport_security, "max-age=31536000");
    reply.set("X-Content-Type-Options", "nosniff");
    reply.set("X-Frame-Options", "DENY");
    reply.set("Referrer-Policy", "no-referrer");
    reply.set("X-Request-Id", requestId_);
    for (const auto& [name, value] : response.headers)
        reply.insert(name, value);
    reply.keep_alive(false);
    if (chunked)
        reply.chunked(true);
    std::ostringstream head;
    head << reply.base();
    const auto took = steady_clock::now() - started;
    // The entry only points at its texts: the line lives here while the entry is logged.
    const std::string line =
        requestLogLine(requestId_, clientAddress_, method, target, response.status, took);
    LogEntry entry;
    entry.requestId = requestId_;
    entry.clientAddress = clientAddress_;
    entry.level = LogLevel::info;
    entry.message = line;
    entry.method = method;
    entry.route = routePattern_;
    entry.status = response.status;
    entry.duration = took;
    settings_.log(entry);
    settings_.metrics.countRequest(std::string(method) + " " + routePattern_, response.status,
                                   took);

    const auto write = [&](std::string bytes) -> asio::awaitable<bool> {
        armDeadline(settings_.limits.eventWriteTimeout);
        const std::array<asio::const_buffer, 1> buffers{asio::buffer(bytes)};
        error_code error;
        if (ServerStream::Tls* const tls = stream_.tls())
            error = co_await writeStraightToSocket(*tls, buffers);
        else
            co_await asio::async_write(stream_, buffers, capturing(error));
        deadline_.cancel();
        co_return !error;
    };
    const auto chunk = [chunked](std::string_view bytes) {
        if (!chunked || bytes.empty())
            return std::string(bytes);
        std::ostringstream framed;
        framed << std::hex << bytes.size() << "\r\n" << bytes << "\r\n";
        return framed.str();
    };

    bool open = co_await write(head.str());
    events->attach([weak = weak_from_this(), given = std::weak_ptr<EventStream>(events)] {
        if (const auto self = weak.lock())
            asio::post(self->stream_.get_executor(), [self, given] {
                self->eventsPending_.cancel();
                // A reader too slow for its queue is not waited for any longer, even in the
                // middle of a write.
                if (const auto stream = given.lock(); stream && stream->abandoned()) {
                    self->stream_.withSocket([](auto& socket) {
                        error_code ignored;
                        socket.cancel(ignored);
                    });
                }
            });
    });
    while (open) {
        EventStream::Taken taken = events->take();
        if (taken.abandoned)
            break; // a reader this slow gets no orderly end
        if (!taken.bytes.empty()) {
            open = co_await write(chunk(taken.bytes));
            continue; // more may have come meanwhile
        }
        if (taken.ended || settings_.draining) {
            if (chunked)
                co_await write("0\r\n\r\n");
            break;
        }
        // Sleeps until the stream has something: no timer of its own runs meanwhile.
        eventsPending_.expires_at(steady_clock::time_point::max());
        error_code woken;
        co_await eventsPending_.async_wait(capturing(woken));
    }
    events->closed();
    close();
}

asio::awaitable<void> HttpConnection::sendErrorAndClose(int status, std::string_view message,
                                                        std::string_view method,
                                                        std::string_view target,
                                                        steady_clock::time_point started) {
    setPhase(ConnectionRegistry::Phase::answering);
    co_await send(Response::error(status, message), 11, false, false, method == "HEAD", method,
                  target, started);
    co_await lingerAndClose();
}

asio::awaitable<void> HttpConnection::lingerAndClose() {
    error_code error;
    stream_.withSocket([&](auto& socket) { socket.shutdown(Socket::shutdown_send, error); });
    armDeadline(std::min<steady_clock::duration>(lingerTime, settings_.limits.requestTimeout));
    char scratch[16 * 1024];
    std::size_t dropped = 0;
    // With bytes always waiting, every read completes at once and no cancel finds one pending:
    // the loop itself looks at the deadline.
    while (!error && !timedOut_ && dropped < lingerBytes) {
        const std::size_t received = co_await stream_.withSocket([&](auto& socket) {
            return socket.async_read_some(asio::buffer(scratch), capturing(error));
        });
        dropped += received;
    }
}

void HttpConnection::close() {
    error_code ignored;
    deadline_.cancel();
    stream_.withSocket([&](auto& socket) {
        socket.shutdown(Socket::shutdown_both, ignored);
        socket.close(ignored);
    });
}

} // namespace rondevo::server
