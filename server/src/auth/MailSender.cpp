/*
 * Moves sending onto a worker thread fed by a bounded queue. Callers append under the mutex and
 * wake the worker, which sends the front message with the mutex released and removes it on
 * success. After a MailError the message stays in front and the worker pauses before trying again.
 * Destruction sets a flag, wakes the worker and joins it.
 */
#include "auth/MailSender.h"

#include <algorithm>

namespace rondevo::server {

// The thread starts last, when the members that run() uses have been initialised.
MailSender::MailSender(Send send, MailOutbox::Log log, Pauses pauses, std::size_t limit)
    : send_(std::move(send))
    , log_(std::move(log))
    , pauses_(pauses)
    , limit_(limit)
    , thread_([this] { run(); }) {}

MailSender::~MailSender() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Read without the mutex, as the worker has been joined.
    if (!queue_.empty())
        log_("mail: stopping with " + std::to_string(queue_.size()) +
                 " messages not sent; they are given up",
             LogLevel::error);
}

void MailSender::enqueue(MailMessage message) {
    std::size_t dropped = 0;
    {
        const std::lock_guard lock(mutex_);
        // The id lets the worker tell whether the front is still the message it was sending.
        queue_.push_back({nextId_++, std::move(message)});
        while (queue_.size() > limit_) {
            queue_.pop_front();
            ++dropped;
        }
    }
    if (dropped > 0)
        log_("mail: " + std::to_string(dropped) + " oldest messages given up, " +
                 std::to_string(limit_) + " waiting already",
             LogLevel::error);
    wake_.notify_one();
}

std::size_t MailSender::waiting() const {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

void MailSender::run() {
    std::chrono::milliseconds pause{0};
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        // The first message stays in the queue while it is sent: a failure keeps it first.
        const Waiting next = queue_.front();
        const MailMessage& message = next.message;
        // Released so that enqueue and waiting do not block during a slow send; next is a copy, as
        // the queue may change meanwhile.
        lock.unlock();
        try {
            send_(message);
            lock.lock();
            // Unless the queue overflowed meanwhile and gave this very message up.
            if (!queue_.empty() && queue_.front().id == next.id)
                queue_.pop_front();
            pause = std::chrono::milliseconds(0);
        } catch (const MailError& error) {
            // By default 5 s, 10 s, 20 s and so on to 320 s, then 600 s, as 640 is capped.
            pause = pause.count() == 0 ? pauses_.first : std::min(pause * 2, pauses_.longest);
            lock.lock();
            log_("mail: a " + message.purpose + " message could not be sent (" + error.what() +
                     "); " + std::to_string(queue_.size()) + " waiting, next try in " +
                     std::to_string(pause.count() / 1000) + " s",
                 LogLevel::warn);
            // Wakes early for stopping alone: a newly queued message does not shorten the pause.
            wake_.wait_for(lock, pause, [this] { return stopping_; });
        }
    }
}

} // namespace rondevo::server
