/*
 * Pushes committed changes to the event streams of the users they concern. The feed's callbacks
 * just queue a change, and one worker thread looks up the audience and writes to the streams, so a
 * writer does not wait for either. `mutex_` guards the queue, the stream tables and the flags, and
 * is released while the audience is looked up or a stream is written to. An empty entry in the
 * queue stands for lost changes and ends every open stream.
 */
#include "live/EventHub.h"

#include "json/JsonWriter.h"

#include <algorithm>
#include <exception>

namespace rondevo::server {

namespace {

// Changes waiting for the fan-out beyond which they are dropped and every stream ends instead
// (its client refreshes everything): memory stays bounded however fast writes come.
constexpr std::size_t maxPending = 10000;

// The event's data: which thing changed, never what it now holds.
std::string dataOf(const Change& change) {
    JsonWriter writer;
    writer.beginObject();
    const auto member = [&](const char* name, const std::string& value) {
        writer.key(name);
        writer.string(value);
    };
    // The kinds without members give "{}": the event's name says it all, since it goes to the user
    // concerned alone.
    switch (change.kind) {
    case Change::Kind::squad:
        member("squad", change.id);
        member("what", change.what);
        break;
    case Change::Kind::meeting:
        member("meeting", change.id);
        member("what", change.what);
        break;
    case Change::Kind::position:
        member("meeting", change.id);
        member("user", change.user);
        break;
    case Change::Kind::notification:
    case Change::Kind::profile:
    case Change::Kind::signedOut:
        break;
    }
    writer.endObject();
    return writer.take();
}

} // namespace

// The worker starts running while the hub is still being constructed, so the members run() uses
// must be declared, and thereby initialised, before `worker_`.
EventHub::EventHub(ChangeFeed& feed, Audience audience, EventLimits limits, FailureLog failures)
    : self_(std::make_shared<EventHub*>(this))
    , limits_(limits)
    , audience_(std::move(audience))
    , failures_(std::move(failures))
    , worker_([this] { run(); }) {
    subscription_ = feed.subscribe(
        [this](const Change& change) {
            std::lock_guard guard(mutex_);
            if (entries_.empty() || stopping_)
                return; // nobody listens: nothing to read for anyone
            if (pending_.size() >= maxPending) {
                // The waiting changes and the new one give way to a single loss entry: the refresh
                // it causes covers them all. The 10001st change thus leaves a queue of one.
                pending_.clear();
                pending_.emplace_back(std::nullopt);
            } else {
                pending_.emplace_back(change);
            }
            wake_.notify_one();
        },
        [this] {
            std::lock_guard guard(mutex_);
            pending_.emplace_back(std::nullopt);
            wake_.notify_one();
        });
}

// endAll() leaves the worker idle, waiting for `quit_`, which has to be set before join() or the
// join would never return. With `self_` gone, a stream that closes later finds no hub to report
// to.
EventHub::~EventHub() {
    subscription_ = {};
    endAll();
    {
        std::lock_guard guard(mutex_);
        self_.reset();
    }
    {
        std::lock_guard guard(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

// Registers a stream, or gives the reason for refusing one. The limits are checked before anything
// is counted, under one lock, so two requests cannot both take the last place. With perUser at 3,
// a user's fourth stream is refused.
EventHub::Opened EventHub::open(const std::string& userId, const std::string& sessionKey,
                                const std::string& network) {
    Opened opened;
    auto stream = std::make_shared<EventStream>(limits_.maxQueuedBytes);
    std::uint64_t id;
    {
        std::lock_guard guard(mutex_);
        if (stopping_) {
            opened.refusal = Refusal::stopping;
            return opened;
        }
        if (entries_.size() >= limits_.total) {
            opened.refusal = Refusal::full;
            return opened;
        }
        if (byUser_.count(userId) >= limits_.perUser) {
            opened.refusal = Refusal::userLimit;
            return opened;
        }
        std::size_t& ofNetwork = perNetwork_[network];
        if (ofNetwork >= limits_.perAddress) {
            opened.refusal = Refusal::addressLimit;
            return opened;
        }
        ++ofNetwork;
        id = nextId_++;
        // The entry holds the stream weakly: the caller's pointer in `opened` keeps it alive, and
        // the tables do not prolong it.
        entries_[id] = Entry{userId, sessionKey, network, stream};
        byUser_.emplace(userId, id);
    }
    // A connection may let go of its stream after the hub is gone.
    stream->onClosed([alive = std::weak_ptr<EventHub*>(self_), id] {
        if (const auto hub = alive.lock())
            (*hub)->forget(id);
    });
    stream->raw("retry: " + std::to_string(limits_.retry.count()) + "\n\n");
    stream->event("ready", "{}");
    opened.stream = std::move(stream);
    return opened;
}

// Undoes what open() registered, in all three tables. An unknown id is ignored, so a second call
// for one stream does not lower the counts twice.
void EventHub::forget(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    const auto entry = entries_.find(id);
    if (entry == entries_.end())
        return;
    const auto [first, last] = byUser_.equal_range(entry->second.userId);
    // A user can have several streams, so the one with this id has to be picked out of the range.
    for (auto it = first; it != last; ++it)
        if (it->second == id) {
            byUser_.erase(it);
            break;
        }
    // Removing a count at zero keeps the table from growing with every address that ever
    // connected.
    if (const auto count = perNetwork_.find(entry->second.network);
        count != perNetwork_.end() && --count->second == 0)
        perNetwork_.erase(count);
    // Comes last because `entry` supplies the user and the network to the steps above.
    entries_.erase(entry);
    if (entries_.empty())
        allClosed_.notify_all();
}

// A stream that has been ended but not yet closed still counts, here and against the limits, until
// forget() removes it.
std::size_t EventHub::streams() const {
    std::lock_guard guard(mutex_);
    return entries_.size();
}

// After this open() refuses new streams and the worker takes up no more work. Calling it again is
// harmless, as the destructor does.
void EventHub::endAll(std::chrono::milliseconds wait) {
    std::vector<std::shared_ptr<EventStream>> open;
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
        pending_.clear();
        wake_.notify_one();
        for (const auto& [id, entry] : entries_)
            if (auto stream = entry.stream.lock())
                open.push_back(std::move(stream));
    }
    // Streams are ended without the lock, because forget(), which a closing stream calls, takes
    // `mutex_` itself.
    for (const auto& stream : open)
        stream->end();
    std::unique_lock lock(mutex_);
    // The first wait has no time limit: it lasts until the worker has finished the change or
    // heartbeat in hand. The second gives connections up to `wait` to let go of their streams, and
    // returns even if some have not.
    allClosed_.wait(lock, [&] { return !working_; });
    allClosed_.wait_for(lock, wait, [&] { return entries_.empty(); });
}

// The caller must hold `mutex_`. Each id in `byUser_` has its entry, since open() and forget()
// change both under one lock, so at() finds it. A user named twice would yield the same streams
// twice.
std::vector<std::shared_ptr<EventStream>>
EventHub::streamsOf(const std::vector<std::string>& users) {
    std::vector<std::shared_ptr<EventStream>> found;
    for (const std::string& user : users) {
        const auto [first, last] = byUser_.equal_range(user);
        for (auto it = first; it != last; ++it)
            if (auto stream = entries_.at(it->second).stream.lock())
                found.push_back(std::move(stream));
    }
    return found;
}

void EventHub::run() {
    auto nextBeat = std::chrono::steady_clock::now() + limits_.heartbeat;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Wakes for a change, for the end of the hub or for the next heartbeat. The condition is
        // checked under the lock, so a change queued just before the wait is not missed.
        wake_.wait_until(lock, nextBeat, [&] {
            return quit_ || !pending_.empty() || std::chrono::steady_clock::now() >= nextBeat;
        });
        if (quit_)
            return;
        if (stopping_) {
            // Every stream has ended: nothing is left to tell.
            wake_.wait(lock, [&] { return quit_; });
            return;
        }
        if (!pending_.empty()) {
            std::optional<Change> change = std::move(pending_.front());
            pending_.pop_front();
            // Set before the lock is released, so that endAll() sees work under way and waits for
            // it.
            working_ = true;
            lock.unlock();
            if (change) {
                fanOut(*change);
            } else {
                // Changes may have been missed: every client starts over with a refresh.
                std::vector<std::shared_ptr<EventStream>> open;
                {
                    std::lock_guard guard(mutex_);
                    for (const auto& [id, entry] : entries_)
                        if (auto stream = entry.stream.lock())
                            open.push_back(std::move(stream));
                }
                for (const auto& stream : open)
                    stream->end();
            }
            lock.lock();
            working_ = false;
            allClosed_.notify_all();
            continue;
        }
        if (std::chrono::steady_clock::now() >= nextBeat) {
            working_ = true;
            lock.unlock();
            heartbeat();
            lock.lock();
            working_ = false;
            allClosed_.notify_all();
            // Counted from the end of this round, so a slow one is not followed at once by
            // another.
            nextBeat = std::chrono::steady_clock::now() + limits_.heartbeat;
        }
    }
}

void EventHub::heartbeat() {
    std::vector<std::shared_ptr<EventStream>> open;
    {
        std::lock_guard guard(mutex_);
        for (const auto& [id, entry] : entries_)
            if (auto stream = entry.stream.lock())
                open.push_back(std::move(stream));
    }
    for (const auto& stream : open)
        stream->comment("ping");
}

void EventHub::fanOut(const Change& change) {
    // Strong pointers are collected under the lock and used after it, so a stream cannot vanish in
    // between and a slow one does not hold up the hub.
    std::vector<std::shared_ptr<EventStream>> told;
    if (change.kind == Change::Kind::signedOut) {
        {
            std::lock_guard guard(mutex_);
            for (const auto& [id, entry] : entries_) {
                // An id names one session, and an empty id means every session of the user, as
                // Change::sessionEnded() and sessionsEnded() fill them in.
                const bool concerned =
                    change.id.empty() ? entry.userId == change.user : entry.sessionKey == change.id;
                if (concerned)
                    if (auto stream = entry.stream.lock())
                        told.push_back(std::move(stream));
            }
        }
        // The event goes first, so that the client can tell a sign-out from a lost connection. The
        // entries stay in the tables until the streams close and forget() runs.
        for (const auto& stream : told) {
            stream->event("signedOut", "{}");
            stream->end();
        }
        return;
    }
    std::vector<std::string> users;
    if (change.kind == Change::Kind::notification || change.kind == Change::Kind::profile) {
        users.push_back(change.user);
    } else {
        // An exception leaving the worker thread would terminate the process. A failed lookup is
        // logged instead, this change reaches nobody, and the worker goes on with the next.
        try {
            users = audience_(change);
        } catch (const std::exception& error) {
            if (failures_)
                failures_(std::string("push channel audience: ") + error.what());
            return;
        }
    }
    // unique() removes just neighbouring duplicates, hence the sort. Without it, a user listed
    // twice would get the event twice on each stream.
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    {
        // Streams are looked up after the audience is known, so one opened during that lookup is
        // included.
        std::lock_guard guard(mutex_);
        told = streamsOf(users);
    }
    const std::string data = dataOf(change);
    for (const auto& stream : told)
        stream->event(kindName(change.kind), data);
}

} // namespace rondevo::server
