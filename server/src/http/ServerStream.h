#pragma once

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <variant>

namespace rondevo::server {

// The bytes of one connection: TLS over TCP for clients, or plain HTTP from a TLS-terminating
// proxy on this host, over loopback TCP or a Unix socket. Reads and writes go through TLS when
// there is TLS; the socket underneath is reachable for what only a socket does (time-outs
// cancel it, a closing connection shuts it down and drops what still arrives).
class ServerStream {
public:
    using Tls = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;
    using Tcp = boost::asio::ip::tcp::socket;
    using Unix = boost::asio::local::stream_protocol::socket;
    using executor_type = Tcp::executor_type;

    ServerStream(Tcp socket, boost::asio::ssl::context& tls)
        : stream_(std::in_place_type<Tls>, std::move(socket), tls) {}
    explicit ServerStream(Tcp plain)
        : stream_(std::in_place_type<Tcp>, std::move(plain)) {}
    explicit ServerStream(Unix plain)
        : stream_(std::in_place_type<Unix>, std::move(plain)) {}

    // The TLS session, or null for plain HTTP.
    Tls* tls() { return std::get_if<Tls>(&stream_); }
    // The TCP socket, or null for a Unix socket.
    Tcp* tcp() {
        if (Tls* secured = tls())
            return &secured->next_layer();
        return std::get_if<Tcp>(&stream_);
    }

    // `use(socket)` on the socket under any TLS: a TCP or a Unix socket.
    template <class Use>
    decltype(auto) withSocket(Use&& use) {
        return std::visit(
            [&](auto& stream) -> decltype(auto) {
                if constexpr (std::is_same_v<std::decay_t<decltype(stream)>, Tls>)
                    return use(stream.next_layer());
                else
                    return use(stream);
            },
            stream_);
    }

    executor_type get_executor() {
        return withSocket([](auto& socket) -> executor_type { return socket.get_executor(); });
    }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        return std::visit(
            [&](auto& stream) {
                return stream.async_read_some(buffers, std::forward<Token>(token));
            },
            stream_);
    }
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return std::visit(
            [&](auto& stream) {
                return stream.async_write_some(buffers, std::forward<Token>(token));
            },
            stream_);
    }

private:
    std::variant<Tls, Tcp, Unix> stream_;
};

} // namespace rondevo::server
