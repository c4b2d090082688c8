#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server::testing {

struct Reply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
};

// A blocking HTTPS client connection for tests: it trusts exactly one CA file and checks that
// the server's certificate names the host it was asked for, like a careful real client.
// Every wait is bounded, so that a server that hangs fails a test instead of stalling it.
class HttpsConnection {
public:
    // Connects to serverAddress:port (from clientAddress when given) and completes the TLS
    // handshake; throws std::runtime_error when the connection or the certificate check fails.
    HttpsConnection(std::uint16_t port, const std::filesystem::path& caFile,
                    const std::string& hostName = "localhost",
                    const std::string& serverAddress = "127.0.0.1",
                    const std::string& clientAddress = {});

    // Sends the bytes as they are. A connection the server already closed is not an error
    // here: its reply may still be waiting to be read.
    void send(std::string_view bytes);
    // The next reply; none when the server closed the connection without one. Throws
    // std::runtime_error when nothing complete arrives within `timeout`.
    std::optional<Reply> receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The reply to a HEAD request: its header alone, whatever length it announces.
    std::optional<Reply> receiveHead(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The bytes that arrive next (those a receive() left over first); empty when the server
    // closed the connection. Throws std::runtime_error when nothing arrives within `timeout`.
    std::string receiveSome(std::chrono::milliseconds timeout);
    // Closes at once, without a TLS close: as a client whose machine vanished.
    void drop();

    // Shrinks the socket's receive buffer, so that a server writing a large reply fills it and
    // must wait for this client to read (which it does only in receive()).
    void limitReceiveBuffer(int bytes);

    // "METHOD target HTTP/1.1" with Host, Content-Length and, for a body, a JSON content type
    // unless `headers` name another.
    static std::string formatRequest(std::string_view method, std::string_view target,
                                     std::string_view body,
                                     const std::map<std::string, std::string>& headers);

private:
    std::optional<Reply> read(std::chrono::milliseconds timeout, bool headOnly);

    using Completion = std::function<void(boost::system::error_code)>;
    // Runs one asynchronous operation to completion or until `timeout` passes.
    boost::system::error_code await(const std::function<void(Completion)>& start,
                                    std::chrono::milliseconds timeout, const char* what);

    boost::asio::io_context io_;
    boost::asio::ssl::context tls_;
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream_;
    boost::beast::flat_buffer buffer_;
};

} // namespace rondevo::server::testing
