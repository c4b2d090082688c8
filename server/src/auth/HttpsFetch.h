#pragma once

#include "base/Clock.h"

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace rondevo::server {

// The request could not be made or no complete answer arrived: a refused certificate, an
// unreachable host, a time-out. what() is for the log and never holds the request's body.
class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FetchSettings {
    // Trusted besides the system's store; lets a test or a private deployment name its own CA.
    std::optional<std::filesystem::path> extraCaFile;
    // Bounds the whole exchange, from name resolution and connecting to the last byte of the
    // answer: a service that accepts and never answers costs this long at most.
    std::chrono::milliseconds timeout = std::chrono::seconds(10);
    // How the server names itself to the service; some (Nominatim) ask for a contact in it.
    std::string userAgent = "rondevo-server";
};

struct FetchedResponse {
    int status = 0;
    std::string body;
};

// An HTTPS request to another service (an identity provider, the geocoder): TLS 1.2 or later,
// the peer certificate checked against the system trust store (and the extra CA) and against
// the URL's host. GET, or POST of an application/x-www-form-urlencoded body when `formBody` is
// set. Asynchronous on the calling coroutine's executor, which must run it on one thread at a
// time (a strand, or a context with one thread). Throws FetchError. Only
// "https://host[:port]/path" URLs are accepted.
boost::asio::awaitable<FetchedResponse>
fetchHttps(std::string url, std::optional<std::string> formBody, FetchSettings settings);

// The same, blocking the calling thread on a context of its own: for tools and tests, never for
// a request's worker.
FetchedResponse httpsGet(const std::string& url, const FetchSettings& settings);
FetchedResponse httpsPostForm(const std::string& url, const std::string& formBody,
                              const FetchSettings& settings);

// Percent-encodes everything but the unreserved characters, for query strings and form bodies.
std::string formEncode(std::string_view text);

// Where the server's calls to other services run: one thread of their own, apart from the
// request workers, on which every call is asynchronous. A request that waits for a call
// holds no thread, and the call's state (queues, caches) is reached from this thread only.
class OutboundCalls {
public:
    // `now` is the server's clock, which paces what is paced (the geocoder).
    explicit OutboundCalls(Clock now);
    ~OutboundCalls();
    OutboundCalls(const OutboundCalls&) = delete;
    OutboundCalls& operator=(const OutboundCalls&) = delete;

    boost::asio::any_io_executor executor() const;
    Instant now() const { return now_(); }

    // Ends every call and wait in progress: their coroutines are destroyed, never resumed. The
    // request connections must be stopped first, as waiting requests are destroyed with them.
    void stop();

    // The server's clock jumped (a test moved it): every nap looks at it again at once.
    void clockMoved();

    // On this thread: returns once the server's clock has reached `until` or the steady clock
    // `backstop` (whichever comes first), once `timer` is cancelled, or once the clock jumped.
    // Callers look again at what they wait for, so an early return costs nothing.
    boost::asio::awaitable<void> nap(boost::asio::steady_timer& timer, Instant until,
                                     std::chrono::steady_clock::time_point backstop);

private:
    Clock now_;
    std::unique_ptr<boost::asio::io_context> io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::thread thread_;
    std::set<boost::asio::steady_timer*> napping_; // on this thread only
};

} // namespace rondevo::server
