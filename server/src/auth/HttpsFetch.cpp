/*
 * Makes HTTPS requests as coroutines and runs the thread that outbound calls live on. fetchHttps
 * turns a URL into a Target, builds an Exchange with the TLS context, stream and resolver, arms a
 * deadline and hands over to roundTrip. The coroutine and the deadline's handler share that
 * Exchange, so both must run on one thread at a time. The blocking helpers drive the same
 * coroutine on a local context through await. OutboundCalls keeps one context running until stop,
 * and nap and clockMoved share its set of sleeping timers.
 */
#include "auth/HttpsFetch.h"

// clang-format off
// Before Boost.Asio's headers: this Boost version uses std::exchange without including it.
#include <utility>
// clang-format on

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <exception>
#include <openssl/ssl.h>
#include <optional>

namespace rondevo::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

struct Target {
    std::string host;
    std::string port = "443";
    std::string path = "/";
};

Target parseUrl(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme))
        throw FetchError("only https:// URLs are fetched: " + url);
    Target target;
    const std::string rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    // Without a slash the position is npos, so the whole rest is the authority and the path stays
    // "/".
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos)
        target.path = rest.substr(slash);
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            throw FetchError("malformed URL: " + url);
        target.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            target.port = authority.substr(close + 2);
    } else {
        // Without a colon, substr takes the whole authority as the host and the port stays "443".
        const std::size_t colon = authority.rfind(':');
        target.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            target.port = authority.substr(colon + 1);
    }
    if (target.host.empty() || target.port.empty() ||
        target.host.find_first_of("@ ") != std::string::npos)
        throw FetchError("malformed URL: " + url);
    return target;
}

// The context is built per request because the verify callback is bound to this target's host
// name.
asio::ssl::context clientContext(const Target& target, const FetchSettings& settings) {
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_options(asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                    asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    tls.set_default_verify_paths();
    if (settings.extraCaFile) {
        boost::system::error_code error;
        // The error_code overload lets an unreadable file surface as a FetchError that names it,
        // not as a Boost exception.
        tls.load_verify_file(settings.extraCaFile->string(), error);
        if (error)
            throw FetchError("cannot read the CA file " + settings.extraCaFile->string());
    }
    // A client context does not verify the peer by default; the mode makes a bad chain fail the
    // handshake, and the callback adds the match between certificate and host.
    tls.set_verify_mode(asio::ssl::verify_peer);
    tls.set_verify_callback(asio::ssl::host_name_verification(target.host));
    return tls;
}

// Everything one request needs on the wire. fetchHttps owns it through a shared_ptr, which lets
// the deadline's handler find out whether it still exists.
struct Exchange {
    Exchange(const asio::any_io_executor& executor, const Target& target,
             const FetchSettings& settings)
        : tls(clientContext(target, settings))
        , stream(executor, tls)
        , resolver(executor) {}

    // Declared before the stream, which is constructed from it and must be destroyed first.
    asio::ssl::context tls;
    beast::ssl_stream<beast::tcp_stream> stream;
    asio::ip::tcp::resolver resolver;
    // Set by the deadline's handler. Closing the socket looks like an ordinary I/O error to
    // roundTrip, so this flag is what tells a time-out from other failures.
    bool timedOut = false;
};

http::request<http::string_body> requestFor(const Target& target,
                                            const std::optional<std::string>& formBody,
                                            const FetchSettings& settings) {
    http::request<http::string_body> request(formBody ? http::verb::post : http::verb::get,
                                             target.path, 11);
    const bool defaultPort = target.port == "443";
    const bool ipv6 = target.host.find(':') != std::string::npos;
    // parseUrl stripped the brackets of an IPv6 literal and the Host header needs them back: "::1"
    // with port "8443" becomes "[::1]:8443", while port 443 is left out.
    const std::string host = ipv6 ? "[" + target.host + "]" : target.host;
    request.set(http::field::host, defaultPort ? host : host + ":" + target.port);
    request.set(http::field::user_agent, settings.userAgent);
    request.set(http::field::accept, "application/json");
    request.set(http::field::connection, "close");
    if (formBody) {
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = *formBody;
    }
    // Derives Content-Length from the body, so it has to follow the body's assignment.
    request.prepare_payload();
    return request;
}

// The arguments are references held across suspensions; they stay valid because fetchHttps keeps
// the objects in its own frame while it awaits this. A failing step throws, and the steps after it
// are skipped.
asio::awaitable<http::response<http::string_body>>
roundTrip(Exchange& exchange, const Target& target, http::request<http::string_body>& request) {
    const auto endpoints =
        co_await exchange.resolver.async_resolve(target.host, target.port, asio::use_awaitable);
    co_await beast::get_lowest_layer(exchange.stream).async_connect(endpoints, asio::use_awaitable);
    co_await exchange.stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    co_await http::async_write(exchange.stream, request, asio::use_awaitable);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Key sets, token answers and geocoder replies are a few kilobytes.
    parser.body_limit(1024 * 1024);
    // An answer whose body exceeds the limit ends here with an error, not with a truncated body.
    co_await http::async_read(exchange.stream, buffer, parser, asio::use_awaitable);
    co_return parser.release();
}

// Blocks until the coroutine has finished and the context has no work left. The handler fills
// either failure or result, and an exception from the coroutine is rethrown on the calling thread.
template <class Result>
Result await(asio::io_context& io, asio::awaitable<Result> work) {
    std::optional<Result> result;
    std::exception_ptr failure;
    asio::co_spawn(io, std::move(work), [&](std::exception_ptr error, Result value) {
        failure = error;
        if (!error)
            result = std::move(value);
    });
    io.run();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace

// The parameters are taken by value because the coroutine outlives the call expression; references
// to a caller's temporaries could dangle. Errors, a malformed URL included, are thrown when the
// result is awaited.
asio::awaitable<FetchedResponse> fetchHttps(std::string url, std::optional<std::string> formBody,
                                            FetchSettings settings) {
    const Target target = parseUrl(url);
    const auto executor = co_await asio::this_coro::executor;
    auto exchange = std::make_shared<Exchange>(executor, target, settings);
    boost::system::error_code notAddress;
    // Parsed only to learn whether the host is an address literal; an error means it is a name.
    asio::ip::make_address(target.host, notAddress);
    // Server name indication is for names only; an address literal is sent without it.
    if (notAddress &&
        !SSL_set_tlsext_host_name(exchange->stream.native_handle(), target.host.c_str()))
        throw FetchError("cannot set the TLS server name for " + target.host);
    http::request<http::string_body> request = requestFor(target, formBody, settings);

    // One deadline for every step: closing the socket ends whatever step is waiting, and the
    // steps after it fail at once.
    asio::steady_timer deadline(executor);
    deadline.expires_after(settings.timeout);
    // The handler can already be queued when the deadline is cancelled, so it holds the Exchange
    // weakly and does nothing once that is gone.
    deadline.async_wait([weak = std::weak_ptr(exchange)](const boost::system::error_code& error) {
        const auto exchange = weak.lock();
        if (error || !exchange)
            return;
        exchange->timedOut = true;
        exchange->resolver.cancel();
        boost::system::error_code ignored;
        beast::get_lowest_layer(exchange->stream).socket().close(ignored);
    });

    http::response<http::string_body> response;
    std::string failure;
    try {
        response = co_await roundTrip(*exchange, target, request);
    } catch (const std::exception& error) {
        // Kept as text so that the deadline is cancelled and timedOut examined before deciding
        // which error to throw.
        failure = error.what();
    }
    deadline.cancel();
    // Comes before the failure text, which after a time-out merely describes the closed socket.
    if (exchange->timedOut)
        throw FetchError("no answer from " + target.host + " within the time-out");
    if (!failure.empty())
        throw FetchError("request to " + target.host + " failed: " + failure);
    // Any HTTP status counts as an answer: a 404 or 500 is returned, not thrown.
    co_return FetchedResponse{static_cast<int>(response.result_int()), std::move(response.body())};
}

FetchedResponse httpsGet(const std::string& url, const FetchSettings& settings) {
    asio::io_context io;
    return await(io, fetchHttps(url, std::nullopt, settings));
}

FetchedResponse httpsPostForm(const std::string& url, const std::string& formBody,
                              const FetchSettings& settings) {
    asio::io_context io;
    return await(io, fetchHttps(url, formBody, settings));
}

std::string formEncode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type keeps bytes from 0x80 up positive, so the shift yields a valid index: 0xC3
    // gives 12 and 3, hence "%C3". A space becomes "%20", not "+".
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0x0F];
        }
    }
    return encoded;
}

} // namespace rondevo::server

namespace rondevo::server {

OutboundCalls::OutboundCalls(Clock now)
    : now_(std::move(now))
    , io_(std::make_unique<asio::io_context>(1)) {
    // The guard must exist before the thread starts, or run() would find no work and return at
    // once.
    work_.emplace(io_->get_executor());
    thread_ = std::thread([io = io_.get()] { io->run(); });
}

OutboundCalls::~OutboundCalls() {
    stop();
}

asio::any_io_executor OutboundCalls::executor() const {
    return io_->get_executor();
}

// Must not be called from the outbound thread, which cannot join itself. A second call, such as
// the destructor's after an explicit stop, finds no joinable thread and returns.
void OutboundCalls::stop() {
    if (!thread_.joinable())
        return;
    work_.reset();
    io_->stop();
    thread_.join();
    // The coroutines still waiting are destroyed with the context, on this thread: the
    // requests that awaited them end with them, while their own connections are stopped.
    io_ = std::make_unique<asio::io_context>(1);
}

void OutboundCalls::clockMoved() {
    // Posted because napping_ belongs to the outbound thread while the caller may be on another.
    // Cancelling only queues the waits' completions, so the set does not change during the loop.
    asio::post(*io_, [this] {
        for (asio::steady_timer* timer : napping_)
            timer->cancel();
    });
}

// A timer may serve one nap at a time: setting its expiry again cancels the earlier wait, and the
// set holds it just once.
asio::awaitable<void> OutboundCalls::nap(asio::steady_timer& timer, Instant until,
                                         std::chrono::steady_clock::time_point backstop) {
    using std::chrono::microseconds;
    const microseconds byClock = until - now_();
    const auto bySteady =
        std::chrono::duration_cast<microseconds>(backstop - std::chrono::steady_clock::now());
    // Bounded, so that far-away instants cannot overflow the timer's own unit.
    const microseconds longest = std::chrono::hours(1);
    // With 5 s left by the clock and 2 s to the backstop the wait is 2 s; an instant already past
    // gives zero, and one 90 minutes away is cut to an hour.
    const microseconds wait =
        std::clamp(std::min(byClock, bySteady), microseconds::zero(), longest);
    napping_.insert(&timer);
    // Unregisters the timer on every way out, including when stop destroys the suspended
    // coroutine, so clockMoved never meets a dangling pointer.
    struct Awake {
        std::set<asio::steady_timer*>& napping;
        asio::steady_timer* timer;
        ~Awake() { napping.erase(timer); }
    } awake{napping_, &timer};
    timer.expires_after(wait);
    boost::system::error_code ignored;
    // Redirecting the error turns a cancelled wait into a normal return instead of an exception.
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
}

} // namespace rondevo::server
