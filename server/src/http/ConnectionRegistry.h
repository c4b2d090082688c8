#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace rondevo::server {

// The connection slots of one server, shared so that no client can keep others out.
//
// A connection is in its TLS handshake, idle (waiting for a request), reading a request, or
// answering one. When a newcomer finds no free slot, a connection in its way is closed to make
// room, in this order: the longest-idle one between requests (a connection still in its
// handshake or before its first request counts once it has taken longer than a slow request
// may); while connections that have never completed a request hold their share of the slots,
// the oldest of them reading a request; the one that has been reading its request (or sending
// its reply) the longest, once that has taken longer than a slow request may; the oldest
// connection in its handshake or before its first request. So a crowd of slow clients that
// reconnect as soon as they are closed cuts short its own connections, not the start of
// whoever comes next.
// Only when every slot is in a request young enough, of a client that has completed one
// before, is the newcomer refused. Per network (see networkOf) the same order applies within
// the network's own connections, the share aside.
class ConnectionRegistry {
public:
    using Clock = std::chrono::steady_clock;
    // Ends a connection that had to make room; called without the registry's lock held.
    using Evict = std::function<void()>;

    struct Limits {
        std::size_t total = 512;
        std::size_t perNetwork = 64;
        // Percentage of `total` that connections without a completed request may hold before
        // the oldest of them gives way to a newcomer.
        std::size_t newConnectionShare = 50;
        // A request still being read or answered after this long is slow and may give way.
        Clock::duration slowAfter = std::chrono::seconds(2);
        // Large request bodies read at once, overall; a network may read a quarter of them.
        std::size_t largeBodies = 32;
    };

    enum class Phase { handshake, idle, reading, answering };

    struct Counts {
        std::size_t open = 0;
        std::size_t reading = 0;
        std::size_t withoutCompletedRequest = 0;
    };

    explicit ConnectionRegistry(Limits limits);

    // The key connections are counted under: an IPv4 address (an IPv4-mapped IPv6 address
    // counts as the IPv4 one), or the /64 an IPv6 address belongs to, the unit one subscriber
    // is usually given.
    static std::string networkOf(const boost::asio::ip::address& address);

    // A slot for a new connection from `network`, in its handshake from now: its id, or 0 when
    // every slot it could take is in use (see above).
    std::size_t admit(const std::string& network, Evict evict);
    // What the connection does from now on. Answering a request counts as completing one.
    void setPhase(std::size_t id, Phase phase);
    // Gives the slot back (nothing happens for a connection already evicted).
    void release(std::size_t id);
    // Whether the connection may read a large body now (see Limits::largeBodies): memory for
    // bodies stays bounded whoever sends them. Taken until finishedLargeBody() or release().
    bool startLargeBody(std::size_t id);
    void finishedLargeBody(std::size_t id);

    // Ends every connection that is between requests or still in its handshake, as a server
    // does that stops: those in a request finish it.
    void closeIdle();

    std::size_t open() const;
    Counts counts() const;

private:
    struct Slot {
        std::string network;
        Phase phase = Phase::handshake;
        bool completedARequest = false;
        bool readingLargeBody = false;
        Clock::time_point since; // of the current phase
        Evict evict;
    };
    using Slots = std::map<std::size_t, Slot>;

    // The slot that gives way to a newcomer, of `network` only when given; end() when none.
    Slots::iterator victim(const std::string* network, Clock::time_point now);
    template <class Predicate>
    Slots::iterator oldest(const std::string* network, Predicate predicate);

    const Limits limits_;
    mutable std::mutex mutex_;
    Slots slots_;
    // A slot leaves `slots_`, its counts with it.
    void forget(Slots::iterator slot);

    std::map<std::string, std::size_t> perNetworkCount_;
    std::map<std::string, std::size_t> largeBodiesPerNetwork_;
    std::size_t largeBodies_ = 0;
    std::size_t nextId_ = 1;
};

} // namespace rondevo::server
