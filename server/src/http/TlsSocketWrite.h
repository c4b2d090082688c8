#pragma once

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/system/error_code.hpp>
#include <span>

namespace rondevo::server {

// Writes `buffers`, in order, through the TLS session of `stream` straight to its socket: OpenSSL
// encrypts each record into its own buffer and hands it to the kernel, as a server writing to a
// socket of its own does. The stream's own write instead copies every record twice through a
// memory pipe and completes one asynchronous send per record: for a reply of megabytes, those
// copies and completions kept the server well below a static file server's rate.
//
// Waits for room in the socket between records. Cancelling the socket's operations (a
// deadline) or closing it ends the write with that error. Nothing else may read from or write
// to the stream until this completes, and the stream's own writes must have completed (they
// leave nothing behind). After an error the session cannot be trusted to continue: a record
// may be half sent. Close the connection.
boost::asio::awaitable<boost::system::error_code>
writeStraightToSocket(boost::asio::ssl::stream<boost::asio::ip::tcp::socket>& stream,
                      std::span<const boost::asio::const_buffer> buffers);

} // namespace rondevo::server
