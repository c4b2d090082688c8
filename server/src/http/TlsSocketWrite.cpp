#include "http/TlsSocketWrite.h"

#include <boost/asio/error.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <cstdint>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

namespace rondevo::server {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Where the sending BIO writes, and the errno of its last failed send.
struct SocketSink {
    int descriptor;
    int lastError = 0;
};

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE in the whole process when
// the client has gone; this one sends with MSG_NOSIGNAL. A full socket asks OpenSSL to retry.
int sendToSocket(BIO* bio, const char* data, std::size_t size, std::size_t* sent) {
    BIO_clear_retry_flags(bio);
    auto* sink = static_cast<SocketSink*>(BIO_get_data(bio));
    ssize_t result = 0;
    do
        result = ::send(sink->descriptor, data, size, MSG_NOSIGNAL);
    while (result < 0 && errno == EINTR);
    if (result < 0) {
        sink->lastError = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_write(bio);
        return 0;
    }
    *sent = static_cast<std::size_t>(result);
    return 1;
}

long controlSocket(BIO*, int command, long, void*) {
    // Every record is in the kernel once written: nothing to flush, nothing else to answer.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int createSocketBio(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* socketSendMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* created =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket send");
        if (created) {
            BIO_meth_set_write_ex(created, sendToSocket);
            BIO_meth_set_ctrl(created, controlSocket);
            BIO_meth_set_create(created, createSocketBio);
        }
        return created;
    }();
    return method;
}

// Puts `replacement` in place of the session's write BIO for as long as it lives.
class WriteBioSwap {
public:
    WriteBioSwap(SSL* session, BIO* replacement)
        : session_(session)
        , original_(SSL_get_wbio(session)) {
        // The session holds a reference to the stream's BIO pair for reading and one for
        // writing; the writing one is dropped below, so keep it alive for the way back.
        BIO_up_ref(original_);
        SSL_set0_wbio(session_, replacement);
    }
    ~WriteBioSwap() { SSL_set0_wbio(session_, original_); } // frees the replacement
    WriteBioSwap(const WriteBioSwap&) = delete;
    WriteBioSwap& operator=(const WriteBioSwap&) = delete;

private:
    SSL* session_;
    BIO* original_;
};

error_code failure(int sslError, const SocketSink& sink) {
    if (sslError == SSL_ERROR_SYSCALL && sink.lastError != 0)
        return {sink.lastError, boost::system::system_category()};
    if (const unsigned long code = ERR_get_error(); code != 0)
        return {static_cast<int>(code), asio::error::get_ssl_category()};
    return asio::ssl::error::unexpected_result;
}

} // namespace

asio::awaitable<error_code> writeStraightToSocket(asio::ssl::stream<asio::ip::tcp::socket>& stream,
                                                  std::span<const asio::const_buffer> buffers) {
    auto& socket = stream.next_layer();
    error_code error;
    if (!socket.native_non_blocking()) // setting it asks the kernel every time
        socket.native_non_blocking(true, error);
    if (error)
        co_return error;
    const BIO_METHOD* method = socketSendMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (!bio)
        co_return asio::error::no_memory;
    SocketSink sink{socket.native_handle()};
    BIO_set_data(bio, &sink);
    SSL* session = stream.native_handle();
    const WriteBioSwap swap(session, bio);

    for (const asio::const_buffer& buffer : buffers) {
        const char* data = static_cast<const char*>(buffer.data());
        std::size_t left = buffer.size();
        while (left > 0) {
            ERR_clear_error();
            std::size_t written = 0;
            // The stream's session allows partial writes: this returns once the socket is full,
            // with what went out; a record cut short stays in OpenSSL and goes first next time.
            if (SSL_write_ex(session, data, left, &written) == 1) {
                data += written;
                left -= written;
                continue;
            }
            const int sslError = SSL_get_error(session, 0);
            if (sslError != SSL_ERROR_WANT_WRITE)
                co_return failure(sslError, sink);
            co_await socket.async_wait(asio::ip::tcp::socket::wait_write,
                                       asio::redirect_error(asio::use_awaitable, error));
            if (error)
                co_return error;
        }
    }
    co_return error_code{};
}

} // namespace rondevo::server
