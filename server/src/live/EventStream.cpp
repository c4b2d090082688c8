/*
 * Holds outgoing frames in one string under a mutex, between the threads that produce them and the
 * connection that sends them. event(), comment() and raw() all end in queue(), which appends and
 * then calls the wake that attach() set, so that the connection fetches everything waiting with
 * one take(). end() still lets queued bytes out, abandon() drops them, and closed() cuts the wake
 * and runs the onClosed callback.
 */
#include "live/EventStream.h"

#include <utility>

namespace rondevo::server {

EventStream::EventStream(std::size_t maxQueuedBytes)
    : maxQueuedBytes_(maxQueuedBytes) {}

EventStream::~EventStream() {
    closed();
}

bool EventStream::queue(std::string bytes) {
    return queue([&](std::uint64_t&) { return std::move(bytes); });
}

bool EventStream::queue(const std::function<std::string(std::uint64_t& nextId)>& frame) {
    std::function<void()> wake;
    {
        std::lock_guard guard(mutex_);
        if (ended_ || abandoned_ || closed_)
            return false;
        // Built only after the check above, so a stream that is over uses up no id.
        const std::string bytes = frame(nextId_);
        // With a limit of 65536 and 65000 bytes waiting, a 536-byte frame still fits and a
        // 537-byte one gives the stream up.
        if (queued_.size() + bytes.size() > maxQueuedBytes_)
            abandoned_ = true;
        else
            queued_ += bytes;
        wake = wake_;
    }
    // Called without the lock: a wake that goes straight to take() would otherwise lock the same
    // mutex twice.
    if (wake)
        wake();
    return true;
}

bool EventStream::event(std::string_view kind, std::string_view data) {
    // The id is taken under the lock with the frame's place in the queue: ids go out in order.
    return queue([&](std::uint64_t& nextId) {
        std::string frame = "id: " + std::to_string(nextId++) + "\nevent: ";
        frame.append(kind).append("\ndata: ").append(data).append("\n\n");
        return frame;
    });
}

bool EventStream::comment(std::string_view text) {
    std::string frame = ": ";
    frame.append(text).append("\n\n");
    return queue(std::move(frame));
}

bool EventStream::raw(std::string_view bytes) {
    return queue(std::string(bytes));
}

void EventStream::end() {
    std::function<void()> wake;
    {
        std::lock_guard guard(mutex_);
        if (ended_ || abandoned_)
            return;
        ended_ = true;
        wake = wake_;
    }
    if (wake)
        wake();
}

void EventStream::abandon() {
    std::function<void()> wake;
    {
        std::lock_guard guard(mutex_);
        abandoned_ = true;
        wake = wake_;
    }
    if (wake)
        wake();
}

void EventStream::attach(std::function<void()> wake) {
    bool pending;
    {
        std::lock_guard guard(mutex_);
        wake_ = wake;
        // Read under the lock that sets the wake: frames queued before attach() are announced
        // here, later ones by queue().
        pending = !queued_.empty() || ended_ || abandoned_;
    }
    if (pending && wake)
        wake();
}

EventStream::Taken EventStream::take() {
    std::lock_guard guard(mutex_);
    Taken taken;
    taken.abandoned = abandoned_;
    taken.ended = ended_ || abandoned_;
    if (!abandoned_)
        taken.bytes = std::exchange(queued_, std::string());
    else
        queued_.clear();
    if (queued_.capacity() > 4096)
        queued_.shrink_to_fit(); // a burst's room is not kept by every idle stream
    return taken;
}

void EventStream::closed() {
    std::function<void()> then;
    {
        std::lock_guard guard(mutex_);
        if (closed_)
            return;
        closed_ = true;
        wake_ = nullptr;
        // Moved out so that it runs once and without the lock, free to call back into the stream.
        then = std::move(onClosed_);
    }
    if (then)
        then();
}

void EventStream::onClosed(std::function<void()> then) {
    std::lock_guard guard(mutex_);
    onClosed_ = std::move(then);
}

bool EventStream::abandoned() const {
    std::lock_guard guard(mutex_);
    return abandoned_;
}

bool EventStream::over() const {
    std::lock_guard guard(mutex_);
    return ended_ || abandoned_ || closed_;
}

} // namespace rondevo::server
