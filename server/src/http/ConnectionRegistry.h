#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace rondevo::server {

// The connection slots of one server. Connections still in their TLS handshake or waiting
// between requests are idle; when a new connection finds no free slot (overall or for its
// address), the longest-idle connection in its way is closed to make room, and only when every
// such slot is busy with a request is the newcomer refused. So a client that opens connections
// and sends nothing cannot keep others out.
class ConnectionRegistry {
public:
    using Clock = std::chrono::steady_clock;
    // Ends a connection that had to make room; called without the registry's lock held.
    using Evict = std::function<void()>;

    ConnectionRegistry(std::size_t total, std::size_t perAddress);

    // A slot for a new connection from `address`, idle from now: its id, or 0 when every slot
    // it could take is busy.
    std::size_t admit(const std::string& address, Evict evict);
    // The connection waits for a request (true) or is reading or answering one (false).
    void setIdle(std::size_t id, bool idle);
    // Gives the slot back (nothing happens for a connection already evicted).
    void release(std::size_t id);

    std::size_t open() const;

private:
    struct Slot {
        std::string address;
        bool idle = true;
        Clock::time_point idleSince;
        Evict evict;
    };
    // The longest-idle slot, of `address` only when given; end() when none is idle.
    std::map<std::size_t, Slot>::iterator oldestIdle(const std::string* address);

    const std::size_t total_;
    const std::size_t perAddress_;
    mutable std::mutex mutex_;
    std::map<std::size_t, Slot> slots_;
    std::map<std::string, std::size_t> perAddressCount_;
    std::size_t nextId_ = 1;
};

} // namespace rondevo::server
