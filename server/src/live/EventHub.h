#pragma once

#include "live/Change.h"
#include "live/ChangeFeed.h"
#include "live/EventStream.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rondevo::server {

// The limits of the push channel (see server/README.md, Push channel).
struct EventLimits {
    std::size_t perUser = 5;
    std::size_t perAddress = 50; // per client network, as ConnectionRegistry counts them
    std::size_t total = 10000;
    std::chrono::milliseconds heartbeat = std::chrono::seconds(15);
    // A stream whose reader lets this much wait unsent is given up.
    std::size_t maxQueuedBytes = 64 * 1024;
    // How long the server waits for the reader to take one write.
    std::chrono::milliseconds writeTimeout = std::chrono::seconds(30);
    // The pause the client is told to take before it connects again (the "retry:" line).
    std::chrono::milliseconds retry = std::chrono::seconds(5);
};

// Fans the change feed out to the open push-channel streams: for each change, who may see it
// is read once from storage (the `audience` the routes give), then every stream of those users
// gets one event. The work runs on one thread of its own, off the writers' and the listener's
// threads, which also sends every stream's heartbeat on one shared tick; while nothing happens
// it sleeps. A feed that may have missed changes ends every stream: its client connects again
// and catches up with one refresh.
class EventHub {
public:
    // The users who may see a change (squad members; a meeting's organiser and member rows).
    // Not asked for notification, profile and signedOut changes, which concern one user.
    using Audience = std::function<std::vector<std::string>(const Change&)>;
    // A failure to log (no personal data in it).
    using FailureLog = std::function<void(std::string_view)>;

    EventHub(ChangeFeed& feed, Audience audience, EventLimits limits, FailureLog failures = {});
    ~EventHub();
    EventHub(const EventHub&) = delete;
    EventHub& operator=(const EventHub&) = delete;

    enum class Refusal { userLimit, addressLimit, full, stopping };
    struct Opened {
        std::shared_ptr<EventStream> stream; // null when refused
        Refusal refusal = Refusal::full;
    };
    // A new stream for `userId`'s session `sessionKey` (Change::sessionKey) from `network`,
    // its first frames (retry, ready) queued.
    Opened open(const std::string& userId, const std::string& sessionKey,
                const std::string& network);

    // Ends every stream and refuses new ones: the server stops. Once it returns, the hub wakes
    // no connection any more (their executors may go). Waits up to `wait` for the
    // connections to have sent the end and let go.
    void endAll(std::chrono::milliseconds wait = {});

    // A heartbeat comment on every stream now; the hub's tick calls it every limits().heartbeat.
    void heartbeat();

    const EventLimits& limits() const { return limits_; }
    std::size_t streams() const;

private:
    struct Entry {
        std::string userId;
        std::string sessionKey;
        std::string network;
        std::weak_ptr<EventStream> stream;
    };

    void run();
    void fanOut(const Change& change);
    void forget(std::uint64_t id);
    // The open streams of these users, under the lock.
    std::vector<std::shared_ptr<EventStream>> streamsOf(const std::vector<std::string>& users);

    std::shared_ptr<EventHub*> self_; // what streams reach the hub through; gone with it
    const EventLimits limits_;
    const Audience audience_;
    const FailureLog failures_;

    mutable std::mutex mutex_; // guards what follows
    std::condition_variable wake_;
    std::condition_variable allClosed_;
    std::deque<std::optional<Change>> pending_; // none: changes may have been missed
    std::map<std::uint64_t, Entry> entries_;
    std::multimap<std::string, std::uint64_t> byUser_;
    std::map<std::string, std::size_t> perNetwork_;
    std::uint64_t nextId_ = 1;
    bool stopping_ = false;
    bool working_ = false; // the worker is telling streams, without the lock
    bool quit_ = false;

    std::thread worker_;
    ChangeFeed::Subscription subscription_; // last: no delivery reaches a half-made hub
};

} // namespace rondevo::server
