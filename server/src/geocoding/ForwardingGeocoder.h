#pragma once

#include "auth/HttpsFetch.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace rondevo::server {

// The geocoder's queue has no room for the search, or its turn would come too late: asked
// again after `retryAfter`, it has a fair chance.
class GeocoderBusy : public std::runtime_error {
public:
    explicit GeocoderBusy(std::chrono::seconds retryAfter)
        : std::runtime_error("the geocoder's queue is full")
        , retryAfter_(retryAfter) {}
    std::chrono::seconds retryAfter() const { return retryAfter_; }

private:
    std::chrono::seconds retryAfter_;
};

// The server's geocoding routes passed on to a real Nominatim (--geocoder-url), as its usage
// policy asks: one identifying User-Agent, at most one request per second from this server,
// and answers kept for a while so that the same question is asked once. Only well-formed
// Nominatim answers are passed on, re-encoded by our own codecs: whatever else the service
// sends never reaches a client.
//
// The pacing is a queue on the outbound thread (OutboundCalls), not a sleep: a search waits
// for its turn without holding a thread, the queue is short, one user holds few of its places,
// and a search whose turn would not come within maxWait is answered GeocoderBusy at once (or
// when maxWait has passed, if the service is slow). The same question asked while it waits or
// is being asked joins it. Spacing and waits are on the server's clock.
class ForwardingGeocoder {
public:
    struct Settings {
        std::string baseUrl; // "https://nominatim.example/" ("search" and "reverse" below it)
        FetchSettings fetch;
        // From the end of one request to the service to the start of the next.
        std::chrono::milliseconds spacing = std::chrono::seconds(1);
        std::size_t queueLength = 8; // searches waiting for their turn, all users together
        std::size_t perCaller = 2;   // of those and the one being asked, from one user
        std::chrono::seconds maxWait = std::chrono::seconds(10); // for a turn
        std::size_t cacheEntries = 512;
        std::chrono::seconds cacheLifetime = std::chrono::hours(24);
    };

    ForwardingGeocoder(Settings settings, OutboundCalls& outbound);

    // The JSON to answer with, for the user `caller`; awaited from any executor, run on the
    // outbound thread. Throws GeocoderBusy, and FetchError when the service cannot be reached
    // or answers anything but a Nominatim reply.
    boost::asio::awaitable<std::string> search(std::string query, std::size_t limit,
                                               std::string caller);
    boost::asio::awaitable<std::string> reverse(double lat, double lng, std::string caller);

    // How many requests reached the service (for the tests).
    std::size_t forwarded() const { return forwarded_; }

private:
    struct Job;

    boost::asio::awaitable<std::string> answer(std::string url, bool isSearch, std::string caller);
    std::shared_ptr<Job> admit(std::string url, bool isSearch, std::string caller, Instant now);
    Instant nextStart(Instant now, std::size_t waitingBefore) const;
    std::chrono::seconds retryAfter(Instant now) const;
    void wakePump();
    boost::asio::awaitable<void> pump();
    boost::asio::awaitable<void> ask(std::shared_ptr<Job> job);
    void finish(Job& job);
    const std::string* cached(const std::string& url, Instant now) const;
    void remember(const std::string& url, std::string body, Instant now);

    Settings settings_;
    OutboundCalls& outbound_;
    std::atomic<std::size_t> forwarded_ = 0;

    // Everything below is reached from the outbound thread only.
    std::deque<std::shared_ptr<Job>> waiting_; // first come, first asked
    std::shared_ptr<Job> asking_;              // the one at the service now
    std::optional<Instant> lastEnd_;
    std::map<std::string, std::size_t> perCaller_;
    bool pumping_ = false;
    boost::asio::steady_timer* pumpTimer_ = nullptr; // the pump's, while it naps
    struct Cached {
        std::string body;
        Instant storedAt;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, Cached> cache_;
    std::list<std::string> ages_; // oldest first
};

} // namespace rondevo::server
