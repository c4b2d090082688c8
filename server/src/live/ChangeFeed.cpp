#include "live/ChangeFeed.h"

#include <exception>

namespace rondevo::server {

ChangeFeed::Subscription::~Subscription() {
    if (const auto feed = feed_.lock())
        (*feed)->unsubscribe(id_);
}

ChangeFeed::ChangeFeed()
    : self_(std::make_shared<ChangeFeed*>(this)) {}

ChangeFeed::~ChangeFeed() = default;

ChangeFeed::Subscription ChangeFeed::subscribe(Listener listener, Lost lost) {
    std::lock_guard guard(mutex_);
    const std::size_t id = nextId_++;
    listeners_[id] = std::make_shared<Entry>(Entry{std::move(listener), std::move(lost)});
    return Subscription(self_, id);
}

// Listeners are called with the lock held, so that none is called once its subscription has
// ended (unsubscribing waits for a delivery under way).
void ChangeFeed::deliver(const Change& change) noexcept {
    std::lock_guard guard(mutex_);
    for (const auto& [id, entry] : listeners_) {
        try {
            entry->listener(change);
        } catch (const std::exception&) {
            // One listener's failure leaves the write and the other listeners alone.
        }
    }
}

void ChangeFeed::deliverLoss() noexcept {
    std::lock_guard guard(mutex_);
    for (const auto& [id, entry] : listeners_)
        if (entry->lost) {
            try {
                entry->lost();
            } catch (const std::exception&) {
            }
        }
}

void ChangeFeed::unsubscribe(std::size_t id) {
    std::lock_guard guard(mutex_);
    listeners_.erase(id);
}

} // namespace rondevo::server
