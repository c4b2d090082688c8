/*
 * Tracks open connections as slots under one mutex, with a count per address beside them. admit
 * grants a slot, evicting an idle connection where a limit is reached; setIdle decides whether a
 * connection may be evicted, and release gives its slot back. An address's count equals the number
 * of its slots and is erased when it reaches zero.
 */
#include "http/ConnectionRegistry.h"

#include <vector>

namespace rondevo::server {

ConnectionRegistry::ConnectionRegistry(std::size_t total, std::size_t perAddress)
    : total_(total)
    , perAddress_(perAddress) {}

std::map<std::size_t, ConnectionRegistry::Slot>::iterator
ConnectionRegistry::oldestIdle(const std::string* address) {
    auto oldest = slots_.end();
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if (!it->second.idle || (address && it->second.address != *address))
            continue;
        if (oldest == slots_.end() || it->second.idleSince < oldest->second.idleSince)
            oldest = it;
    }
    return oldest;
}

std::size_t ConnectionRegistry::admit(const std::string& address, Evict evict) {
    std::vector<Evict> evicted;
    std::size_t id = 0;
    {
        std::lock_guard lock(mutex_);
        const auto makeRoom = [&](const std::string* of) {
            const auto victim = oldestIdle(of);
            if (victim == slots_.end())
                return false;
            evicted.push_back(std::move(victim->second.evict));
            // The count goes first, since the address used as its key lives in the slot erased
            // below.
            if (--perAddressCount_[victim->second.address] == 0)
                perAddressCount_.erase(victim->second.address);
            slots_.erase(victim);
            return true;
        };
        const auto count = perAddressCount_.find(address);
        const bool roomForAddress = (count == perAddressCount_.end() ||
                                     count->second < perAddress_) ||
                                    makeRoom(&address);
        // Room made for the address also lowers the total, so one admission evicts at most one
        // connection.
        const bool room = roomForAddress && (slots_.size() < total_ || makeRoom(nullptr));
        if (room) {
            id = nextId_++;
            slots_[id] = {address, true, Clock::now(), std::move(evict)};
            ++perAddressCount_[address];
        }
    }
    // The evicted slots are already gone here, so a callback may call release, which takes the
    // lock, finds no slot and does nothing.
    for (const Evict& end : evicted)
        end();
    return id;
}

void ConnectionRegistry::setIdle(std::size_t id, bool idle) {
    std::lock_guard lock(mutex_);
    const auto slot = slots_.find(id);
    if (slot == slots_.end())
        return;
    slot->second.idle = idle;
    // Each call with true restarts the idle time, even if the slot was idle already.
    if (idle)
        slot->second.idleSince = Clock::now();
}

void ConnectionRegistry::release(std::size_t id) {
    Evict dropped; // destroyed outside the lock: it may own the connection's last reference
    std::lock_guard lock(mutex_);
    const auto slot = slots_.find(id);
    if (slot == slots_.end())
        return;
    dropped = std::move(slot->second.evict);
    if (--perAddressCount_[slot->second.address] == 0)
        perAddressCount_.erase(slot->second.address);
    slots_.erase(slot);
}

std::size_t ConnectionRegistry::open() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

} // namespace rondevo::server
