/*
 * Keeps a table of open connections and decides, under one mutex, who gets a slot and who is
 * closed to free one. admit() adds a slot, setPhase() keeps its phase and the time it began, which
 * victim() later judges by, and release() or an eviction removes it through forget(). The
 * per-network and large-body counters mirror the table, so they must change together with it.
 * Eviction callbacks are moved out of the table and run after the mutex is released.
 */
#include "http/ConnectionRegistry.h"

#include <algorithm>
#include <vector>

namespace rondevo::server {

ConnectionRegistry::ConnectionRegistry(Limits limits)
    : limits_(limits) {}

std::string ConnectionRegistry::networkOf(const boost::asio::ip::address& address) {
    namespace ip = boost::asio::ip;
    if (address.is_v4())
        return address.to_v4().to_string();
    const ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, v6).to_string();
    // The first 8 bytes are the /64 and the rest is zeroed, so 2001:db8:1:2:3:4:5:6 gives
    // "2001:db8:1:2::/64".
    ip::address_v6::bytes_type bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

// Scans for the matching slot whose current phase began earliest; a null `network` means all
// networks. Ids rise with admission and the comparison is strict, so on equal times the connection
// admitted first is chosen. The caller holds the mutex.
template <class Predicate>
ConnectionRegistry::Slots::iterator ConnectionRegistry::oldest(const std::string* network,
                                                               Predicate predicate) {
    auto found = slots_.end();
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if ((network && it->second.network != *network) || !predicate(it->second))
            continue;
        if (found == slots_.end() || it->second.since < found->second.since)
            found = it;
    }
    return found;
}

// Tries its groups in order of how little is lost by closing them, and returns from the first that
// has a member. `now` is passed in so that every slot is measured against the same instant.
ConnectionRegistry::Slots::iterator ConnectionRegistry::victim(const std::string* network,
                                                               Clock::time_point now) {
    const auto slow = [&](const Slot& slot) { return now - slot.since >= limits_.slowAfter; };
    // A young connection that has yet to send its first request may be whoever comes next.
    const auto starting = [](const Slot& slot) {
        return slot.phase == Phase::handshake ||
               (slot.phase == Phase::idle && !slot.completedARequest);
    };
    auto found = oldest(network, [&](const Slot& slot) {
        return (slot.phase == Phase::idle && slot.completedARequest) ||
               (starting(slot) && slow(slot));
    });
    if (found != slots_.end())
        return found;
    if (!network) {
        const auto unproven = static_cast<std::size_t>(
            std::count_if(slots_.begin(), slots_.end(), [](const auto& entry) {
                return !entry.second.completedARequest && entry.second.phase != Phase::answering;
            }));
        // With the defaults this is 512 * 50 / 100 = 256 connections. The minimum of 1 keeps a
        // small total from rounding to a share of 0, which would always count as reached.
        const std::size_t share =
            std::max<std::size_t>(1, limits_.total * limits_.newConnectionShare / 100);
        if (unproven >= share) {
            found = oldest(nullptr, [](const Slot& slot) {
                return slot.phase == Phase::reading && !slot.completedARequest;
            });
            if (found != slots_.end())
                return found;
        }
    }
    // A client that neither finishes its request nor takes its reply holds a slot as surely.
    found = oldest(network, [&](const Slot& slot) {
        return (slot.phase == Phase::reading || slot.phase == Phase::answering) && slow(slot);
    });
    if (found != slots_.end())
        return found;
    // Last resort: handshakes and first waits still younger than slowAfter.
    return oldest(network, starting);
}

// At most one connection is evicted per call: if the network was full and gave up one of its own,
// the total is below its limit as well, so the second makeRoom() is not reached.
std::size_t ConnectionRegistry::admit(const std::string& network, Evict evict) {
    std::vector<Evict> evicted;
    std::size_t id = 0;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        const auto makeRoom = [&](const std::string* of) {
            const auto gone = victim(of, now);
            if (gone == slots_.end())
                return false;
            // The callback has to be taken before forget() erases the slot that owns it.
            evicted.push_back(std::move(gone->second.evict));
            forget(gone);
            return true;
        };
        // Read before makeRoom() runs, since forget() may erase the entry this iterator points to.
        const auto count = perNetworkCount_.find(network);
        const bool roomForNetwork =
            (count == perNetworkCount_.end() || count->second < limits_.perNetwork) ||
            makeRoom(&network);
        const bool room = roomForNetwork && (slots_.size() < limits_.total || makeRoom(nullptr));
        if (room) {
            // Ids start at 1, which leaves 0 free to mean refused.
            id = nextId_++;
            slots_[id] = {network, Phase::handshake, false, false, now, std::move(evict)};
            ++perNetworkCount_[network];
        }
    }
    // Run without the lock: the mutex is not recursive, so a callback that called release() under
    // it would deadlock.
    for (const Evict& end : evicted)
        end();
    return id;
}

void ConnectionRegistry::setPhase(std::size_t id, Phase phase) {
    std::lock_guard lock(mutex_);
    const auto slot = slots_.find(id);
    // Repeating the current phase leaves `since` alone, so a connection cannot make itself look
    // younger that way. An id already evicted is ignored.
    if (slot == slots_.end() || slot->second.phase == phase)
        return;
    slot->second.phase = phase;
    slot->second.since = Clock::now();
    // Set once the first reply starts and not cleared afterwards, so later idle and reading phases
    // count as those of a proven client.
    if (phase == Phase::answering)
        slot->second.completedARequest = true;
}

void ConnectionRegistry::release(std::size_t id) {
    Evict dropped; // destroyed outside the lock: it may own the connection's last reference
    std::lock_guard lock(mutex_);
    const auto slot = slots_.find(id);
    if (slot == slots_.end())
        return;
    dropped = std::move(slot->second.evict);
    forget(slot);
}

// Requires the mutex. `network` refers to the string inside the slot, so the slot must be erased
// last. Counters that reach zero are removed, which keeps the maps from growing with every network
// ever seen.
void ConnectionRegistry::forget(Slots::iterator slot) {
    const std::string& network = slot->second.network;
    if (slot->second.readingLargeBody) {
        --largeBodies_;
        if (--largeBodiesPerNetwork_[network] == 0)
            largeBodiesPerNetwork_.erase(network);
    }
    if (--perNetworkCount_[network] == 0)
        perNetworkCount_.erase(network);
    slots_.erase(slot);
}

bool ConnectionRegistry::startLargeBody(std::size_t id) {
    std::lock_guard lock(mutex_);
    const auto slot = slots_.find(id);
    if (slot == slots_.end())
        return false;
    // Asking again while holding the allowance succeeds without counting twice.
    if (slot->second.readingLargeBody)
        return true;
    // A limit of 32 gives each network 8; a limit below 4 would divide to 0, so 1 is the least.
    const std::size_t perNetwork = std::max<std::size_t>(1, limits_.largeBodies / 4);
    std::size_t& ofNetwork = largeBodiesPerNetwork_[slot->second.network];
    if (largeBodies_ >= limits_.largeBodies || ofNetwork >= perNetwork) {
        // operator[] above created a zero entry if the network had none; it is removed again on
        // refusal.
        if (ofNetwork == 0)
            largeBodiesPerNetwork_.erase(slot->second.network);
        return false;
    }
    ++ofNetwork;
    ++largeBodies_;
    slot->second.readingLargeBody = true;
    return true;
}

void ConnectionRegistry::finishedLargeBody(std::size_t id) {
    std::lock_guard lock(mutex_);
    const auto slot = slots_.find(id);
    // A connection that holds no allowance, or was evicted and had it returned by forget(), must
    // not lower the counters again.
    if (slot == slots_.end() || !slot->second.readingLargeBody)
        return;
    slot->second.readingLargeBody = false;
    --largeBodies_;
    if (--largeBodiesPerNetwork_[slot->second.network] == 0)
        largeBodiesPerNetwork_.erase(slot->second.network);
}

void ConnectionRegistry::closeIdle() {
    std::vector<Evict> closing;
    {
        std::lock_guard lock(mutex_);
        for (auto slot = slots_.begin(); slot != slots_.end();) {
            const Phase phase = slot->second.phase;
            if (phase == Phase::idle || phase == Phase::handshake) {
                closing.push_back(std::move(slot->second.evict));
                // The iterator moves on before its old element is erased; erasing from a std::map
                // leaves the other iterators valid.
                forget(slot++);
            } else {
                ++slot;
            }
        }
    }
    for (const Evict& end : closing)
        end();
}

std::size_t ConnectionRegistry::open() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

ConnectionRegistry::Counts ConnectionRegistry::counts() const {
    std::lock_guard lock(mutex_);
    Counts counts;
    counts.open = slots_.size();
    for (const auto& [id, slot] : slots_) {
        // Each comparison adds 0 or 1.
        counts.reading += slot.phase == Phase::reading;
        counts.withoutCompletedRequest += !slot.completedARequest;
    }
    return counts;
}

} // namespace rondevo::server
