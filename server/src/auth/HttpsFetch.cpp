/*
 * Performs one blocking HTTPS request per call. perform splits the URL, sets up TLS that verifies
 * the certificate and host name, and runs roundTrip as a coroutine on its own io_context, so calls
 * share no connection. An HTTP error status or a redirect is returned like any other answer, while
 * a failed exchange or a time-out is thrown as FetchError.
 */
#include "auth/HttpsFetch.h"

// clang-format off
// Before Boost.Asio's headers: this Boost version uses std::exchange without including it.
#include <utility>
// clang-format on

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <exception>
#include <openssl/ssl.h>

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

// Splits the URL by hand into host, port and path, and keeps the defaults of Target for a port or
// path that is absent. A query stays part of the path.
Target parseUrl(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme))
        throw FetchError("only https:// URLs are fetched: " + url);
    Target target;
    const std::string rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes the whole rest.
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos)
        target.path = rest.substr(slash);
    // An IPv6 literal has colons of its own, so the brackets must mark where the port begins:
    // "[::1]:8443" gives host "::1" and port "8443". The brackets are dropped for resolving and
    // put back for the Host header.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            throw FetchError("malformed URL: " + url);
        target.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            target.port = authority.substr(close + 2);
    } else {
        const std::size_t colon = authority.rfind(':');
        target.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            target.port = authority.substr(colon + 1);
    }
    // A colon with nothing after it leaves the port empty and is refused; it does not fall back to
    // 443.
    if (target.host.empty() || target.port.empty() ||
        target.host.find_first_of("@ ") != std::string::npos)
        throw FetchError("malformed URL: " + url);
    return target;
}

asio::ssl::context clientContext(const Target& target, const FetchSettings& settings) {
    asio::ssl::context tls(asio::ssl::context::tls_client);
    // Leaves TLS 1.2 and later.
    tls.set_options(asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                    asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    tls.set_default_verify_paths();
    // The extra CA file adds to the system's authorities and does not replace them.
    if (settings.extraCaFile) {
        boost::system::error_code error;
        tls.load_verify_file(settings.extraCaFile->string(), error);
        if (error)
            throw FetchError("cannot read the CA file " + settings.extraCaFile->string());
    }
    tls.set_verify_mode(asio::ssl::verify_peer);
    // A trusted chain alone would let any site's valid certificate through; this ties the
    // certificate to the host that was asked for.
    tls.set_verify_callback(asio::ssl::host_name_verification(target.host));
    return tls;
}

// The references point into perform's frame, which runs the io_context while this coroutine works.
// Any step that fails throws, and the completion handler in perform receives the exception.
asio::awaitable<void> roundTrip(beast::ssl_stream<beast::tcp_stream>& stream, const Target& target,
                                http::request<http::string_body>& request,
                                http::response<http::string_body>& response) {
    auto executor = co_await asio::this_coro::executor;
    asio::ip::tcp::resolver resolver(executor);
    const auto endpoints =
        co_await resolver.async_resolve(target.host, target.port, asio::use_awaitable);
    co_await beast::get_lowest_layer(stream).async_connect(endpoints, asio::use_awaitable);
    co_await stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    co_await http::async_write(stream, request, asio::use_awaitable);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A longer body makes the read fail, so it ends as a FetchError and not as a cut-off response.
    parser.body_limit(1024 * 1024); // key sets and token answers are a few kilobytes
    co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
    response = parser.release();
}

FetchedResponse perform(const std::string& url, http::verb method, const std::string* formBody,
                        const FetchSettings& settings) {
    const Target target = parseUrl(url);
    asio::io_context io;
    asio::ssl::context tls = clientContext(target, settings);
    beast::ssl_stream<beast::tcp_stream> stream(io, tls);
    boost::system::error_code ignored;
    // The parsed address is not used: an error here simply means that the host is a name.
    asio::ip::make_address(target.host, ignored);
    // Server name indication is for names only; an address literal is sent without it.
    if (ignored && !SSL_set_tlsext_host_name(stream.native_handle(), target.host.c_str()))
        throw FetchError("cannot set the TLS server name for " + target.host);

    http::request<http::string_body> request(method, target.path, 11);
    const bool defaultPort = target.port == "443";
    const bool ipv6 = target.host.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + target.host + "]" : target.host;
    // The port is named only when it is not 443, as in "[::1]:8443".
    request.set(http::field::host, defaultPort ? host : host + ":" + target.port);
    request.set(http::field::user_agent, settings.userAgent);
    request.set(http::field::accept, "application/json");
    request.set(http::field::connection, "close");
    if (formBody) {
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = *formBody;
    }
    // Must follow the body, because it derives the Content-Length from it.
    request.prepare_payload();

    http::response<http::string_body> response;
    std::exception_ptr failure;
    bool finished = false;
    // This only queues the coroutine; nothing is sent until run_for. The handler keeps the
    // exception so that it can be rethrown with the host's name.
    asio::co_spawn(io, roundTrip(stream, target, request, response), [&](std::exception_ptr error) {
        failure = error;
        finished = true;
    });
    // One time limit covers resolving, connecting, the handshake and the whole answer. run_for
    // also returns when time is up, so finished is what tells the two apart.
    io.run_for(settings.timeout);
    if (!finished)
        throw FetchError("no answer from " + target.host + " within the time-out");
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            throw FetchError("request to " + target.host + " failed: " + error.what());
        }
    }
    return {static_cast<int>(response.result_int()), std::move(response.body())};
}

} // namespace

FetchedResponse httpsGet(const std::string& url, const FetchSettings& settings) {
    return perform(url, http::verb::get, nullptr, settings);
}

FetchedResponse httpsPostForm(const std::string& url, const std::string& formBody,
                              const FetchSettings& settings) {
    return perform(url, http::verb::post, &formBody, settings);
}

// Encodes single names or values, not a whole form, because '&' and '=' are escaped too. It works
// byte by byte: '/' is 0x2F, whose halves 2 and 15 pick "2" and "F" for "%2F". A space becomes
// "%20", not '+'. The unsigned type keeps the shifted index within 0 to 15.
std::string formEncode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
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
