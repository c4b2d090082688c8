#pragma once

#include "live/Change.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace rondevo::server {

// Where committed writes are told to whoever in this process wants to know. Writers do not
// call it themselves: they say what changed through Database::announce, which hands it here
// once the write is committed, from this process (SQLite) or from any process sharing the
// database (PostgreSQL, through its notifications).
//
// Listeners are called on the thread that delivers (a writer's, or the database listener's):
// they must be quick and must not write to the database.
class ChangeFeed {
public:
    using Listener = std::function<void(const Change&)>;
    // Called when changes may have been missed (the database's notifications were cut off and
    // came back): whoever keeps a view must read everything again.
    using Lost = std::function<void()>;

    // Ends its subscription when destroyed.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&&) noexcept = default;
        ~Subscription();

    private:
        friend class ChangeFeed;
        Subscription(std::weak_ptr<ChangeFeed*> feed, std::size_t id)
            : feed_(std::move(feed))
            , id_(id) {}
        std::weak_ptr<ChangeFeed*> feed_;
        std::size_t id_ = 0;
    };

    ChangeFeed();
    ~ChangeFeed();
    ChangeFeed(const ChangeFeed&) = delete;
    ChangeFeed& operator=(const ChangeFeed&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener, Lost lost = {});

    // To every listener, in the order delivered; a listener that throws is passed over.
    void deliver(const Change& change) noexcept;
    void deliverLoss() noexcept;

private:
    struct Entry {
        Listener listener;
        Lost lost;
    };
    void unsubscribe(std::size_t id);

    std::mutex mutex_;
    std::map<std::size_t, std::shared_ptr<Entry>> listeners_;
    std::size_t nextId_ = 1;
    // Subscriptions reach the feed through this; it is gone once the feed is.
    std::shared_ptr<ChangeFeed*> self_;
};

} // namespace rondevo::server
