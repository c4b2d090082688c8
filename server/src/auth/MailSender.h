#pragma once

#include "auth/MailOutbox.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace rondevo::server {

// How long a failed send waits before the next try: `first`, doubling up to `longest`.
struct MailRetryPauses {
    std::chrono::milliseconds first{std::chrono::seconds(5)};
    std::chrono::milliseconds longest{std::chrono::minutes(10)};
};

// Sends mail on a thread of its own, so that a slow or unreachable relay never holds up a
// request: messages wait in a bounded queue, in order, and a failed send is tried again after
// a pause that doubles up to a limit. Causes are logged, never addresses or codes.
class MailSender {
public:
    using Send = std::function<void(const MailMessage&)>; // throws MailError
    using Pauses = MailRetryPauses;

    MailSender(Send send, MailOutbox::Log log, Pauses pauses = {},
               std::size_t limit = MailOutbox::queueLimit);
    // Lets a send in progress finish; what still waits is logged as given up.
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    // Queues the message; past the limit the oldest waiting one is given up (and logged).
    void enqueue(MailMessage message);
    // Messages not sent yet.
    std::size_t waiting() const;

private:
    void run();

    Send send_;
    MailOutbox::Log log_;
    Pauses pauses_;
    std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    struct Waiting {
        std::uint64_t id;
        MailMessage message;
    };
    std::deque<Waiting> queue_;
    std::uint64_t nextId_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rondevo::server
