/*
 * Drives one TLS client connection through asynchronous Asio operations, each run to its end by
 * await(), which turns it into a blocking call with a deadline. The constructor sets up trust,
 * connects and shakes hands; send() then writes prepared bytes, such as those from
 * formatRequest(), and the receive methods read the answer. Bytes that arrive beyond one reply
 * stay in buffer_, where the next read finds them first. A timeout closes the socket before it
 * throws, so the connection cannot be used afterwards.
 */
#include "support/HttpsConnection.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace rondevo::server::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

HttpsConnection::HttpsConnection(std::uint16_t port, const std::filesystem::path& caFile,
                                 const std::string& hostName, const std::string& serverAddress,
                                 const std::string& clientAddress)
    : tls_(asio::ssl::context::tls_client)
    , stream_(io_, tls_) {
    // The stream already exists, but OpenSSL looks for trusted CAs in the context's store during
    // the handshake, so loading the file now still counts. The verify mode is copied when the
    // stream is created and is therefore set on the stream itself.
    tls_.load_verify_file(caFile.string());
    stream_.set_verify_mode(asio::ssl::verify_peer);
    stream_.set_verify_callback(asio::ssl::host_name_verification(hostName));
    error_code notAnAddress;
    asio::ip::make_address(hostName, notAnAddress);
    if (notAnAddress) // server name indication carries names, never addresses
        SSL_set_tlsext_host_name(stream_.native_handle(), hostName.c_str());

    const asio::ip::tcp::endpoint server(asio::ip::make_address(serverAddress), port);
    if (!clientAddress.empty()) {
        // A socket must be open before it can be bound, and with the server's protocol so that the
        // address families agree. Port 0 leaves the source port to the system.
        stream_.next_layer().open(server.protocol());
        stream_.next_layer().bind({asio::ip::make_address(clientAddress), 0});
    }
    const auto timeout = std::chrono::seconds(10);
    if (const error_code error =
            await([&](Completion done) { stream_.next_layer().async_connect(server, done); },
                  timeout, "connect"))
        throw std::runtime_error("connect failed: " + error.message());
    if (const error_code error = await(
            [&](Completion done) { stream_.async_handshake(asio::ssl::stream_base::client, done); },
            timeout, "TLS handshake"))
        throw std::runtime_error("TLS handshake failed: " + error.message());
}

void HttpsConnection::send(std::string_view bytes) {
    await(
        [&](Completion done) {
            // The bytes are not copied; they stay valid because await() does not return before the
            // write has finished or been cancelled.
            asio::async_write(stream_, asio::buffer(bytes),
                              [done](error_code error, std::size_t) { done(error); });
        },
        std::chrono::seconds(10), "send");
}

std::optional<Reply> HttpsConnection::receive(std::chrono::milliseconds timeout) {
    return read(timeout, false);
}

std::optional<Reply> HttpsConnection::receiveHead(std::chrono::milliseconds timeout) {
    return read(timeout, true);
}

// An error other than the timeout, such as a connection closed halfway through a reply, gives no
// reply at all, not a partial one.
std::optional<Reply> HttpsConnection::read(std::chrono::milliseconds timeout, bool headOnly) {
    http::response_parser<http::string_body> parser;
    // Beast limits the body size by default; this lifts the limit so that large replies come
    // through.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    // Skipping the body ends the read after the header. Without it, a HEAD reply announcing 500
    // bytes would be waited for until the timeout.
    parser.skip(headOnly);
    const error_code error = await(
        [&](Completion done) {
            http::async_read(stream_, buffer_, parser,
                             [done](error_code error, std::size_t) { done(error); });
        },
        timeout, "receive");
    if (error)
        return std::nullopt;

    Reply reply;
    reply.status = static_cast<int>(parser.get().result_int());
    reply.body = std::move(parser.get().body());
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A repeated field keeps its last value, also when the spellings differ in case.
        reply.headers[name] = std::string(field.value());
    }
    return reply;
}

std::string HttpsConnection::receiveSome(std::chrono::milliseconds timeout) {
    // A read for a header may have taken in the first bytes of the body too; they are handed out
    // here without touching the network.
    if (buffer_.size() > 0) {
        std::string bytes(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        buffer_.consume(buffer_.size());
        return bytes;
    }
    char chunk[16 * 1024];
    std::size_t received = 0;
    const error_code error = await(
        [&](Completion done) {
            stream_.async_read_some(asio::buffer(chunk),
                                    [&received, done](error_code error, std::size_t count) {
                                        received = count;
                                        done(error);
                                    });
        },
        timeout, "receive");
    return error ? std::string() : std::string(chunk, received);
}

void HttpsConnection::drop() {
    error_code ignored;
    // The overload with an error code keeps a socket that is already closed from throwing.
    stream_.next_layer().close(ignored);
}

void HttpsConnection::limitReceiveBuffer(int bytes) {
    stream_.next_layer().set_option(asio::socket_base::receive_buffer_size(bytes));
}

std::string HttpsConnection::formatRequest(std::string_view method, std::string_view target,
                                           std::string_view body,
                                           const std::map<std::string, std::string>& headers) {
    std::string text;
    text.append(method).append(" ").append(target).append(" HTTP/1.1\r\nHost: localhost\r\n");
    bool typed = false;
    for (const auto& [name, value] : headers) {
        text.append(name).append(": ").append(value).append("\r\n");
        typed = typed || boost::beast::iequals(name, "content-type");
    }
    if (!body.empty() && !typed)
        text.append("Content-Type: application/json\r\n");
    // A POST, PUT or PATCH without a body still announces length 0, while a GET without one has no
    // such line. A body of "{}" gives length 2.
    if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH")
        text.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    text.append("\r\n").append(body);
    return text;
}

// The operation begun by `start` must call its completion once. Its error is returned for the
// caller to judge; running out of time throws.
error_code HttpsConnection::await(const std::function<void(Completion)>& start,
                                  std::chrono::milliseconds timeout, const char* what) {
    std::optional<error_code> result;
    start([&result](error_code error) { result = error; });
    // A context that ran out of work stays stopped, and without the restart run_for() would return
    // at once and look like a timeout.
    io_.restart();
    // Returns as soon as no work is left, so a quick operation does not wait out the timeout.
    io_.run_for(timeout);
    if (result)
        return *result;
    error_code ignored;
    // The pending operation still refers to `result` and to the caller's buffers. Closing the
    // socket cancels it, and run() lets its handler finish before those go out of scope.
    stream_.next_layer().close(ignored);
    io_.restart();
    io_.run();
    throw std::runtime_error(std::string(what) + " timed out");
}

} // namespace rondevo::server::testing
