/*
 * Delivers mail by handing it to a relay if one is set, and otherwise by appending it as a JSON
 * line to a file that can be read back. Both ways of sending go through append; send passes a
 * failure to its caller, while deliver queues the message and retries the backlog on its next
 * call. One mutex covers the queue, the settings and the file.
 */
#include "auth/MailOutbox.h"

#include "json/Codec.h"

#include <fstream>
#include <iostream>

namespace rondevo::json {

// Serves both writing and reading, so a renamed key no longer matches lines already in the file.
template <>
struct Fields<server::MailMessage> {
    using M = server::MailMessage;
    static constexpr std::tuple list{
        field("to", &M::to),     field("subject", &M::subject), field("text", &M::text),
        field("code", &M::code), field("purpose", &M::purpose), field("time", &M::time),
    };
};

} // namespace rondevo::json

namespace rondevo::server {

MailOutbox::MailOutbox(std::filesystem::path file, bool failing, Clock now, Log log)
    : file_(std::move(file))
    , failing_(failing)
    , now_(std::move(now))
    , log_(log ? std::move(log) : Log([](std::string_view line) { std::cerr << line << '\n'; })) {}

void MailOutbox::append(MailMessage& message) {
    if (failing_)
        throw MailError("the mail sink is switched off");
    // Stamped at each attempt, so a message that waited carries the time it went out.
    message.time = formatTimestamp(now_());
    if (relay_) {
        // Called with mutex_ held, so the relay must not call back into this outbox.
        relay_(message);
        return;
    }
    const std::string line = toJson(message) + "\n";
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << line;
    // Pushes buffered bytes out now, so that a failed write shows in the check below.
    out.flush();
    if (!out)
        throw MailError("cannot write the outbox file");
}

void MailOutbox::send(MailMessage message) {
    std::lock_guard lock(mutex_);
    append(message);
}

bool MailOutbox::deliver(MailMessage message, const Log& failureLog) {
    std::lock_guard lock(mutex_);
    try {
        while (!queue_.empty()) {
            // Removed only after append returns: a failure leaves this message first in line, and
            // the new one joins behind it.
            append(queue_.front());
            queue_.pop_front();
        }
        append(message);
        return true;
    } catch (const MailError& error) {
        const std::string purpose = message.purpose;
        queue_.push_back(std::move(message));
        std::size_t dropped = 0;
        // With 1000 waiting, the new message makes 1001 and the oldest one goes.
        while (queue_.size() > queueLimit) {
            queue_.pop_front();
            ++dropped;
        }
        std::string line = "mail: a " + purpose + " message could not be sent (" + error.what() +
                           "); " + std::to_string(queue_.size()) + " waiting for another try";
        if (dropped > 0)
            line += ", " + std::to_string(dropped) + " oldest given up";
        (failureLog ? failureLog : log_)(line);
        return false;
    }
}

std::size_t MailOutbox::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MailOutbox::relayTo(std::function<void(const MailMessage&)> relay) {
    std::lock_guard lock(mutex_);
    relay_ = std::move(relay);
}

void MailOutbox::setFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

std::vector<MailMessage> MailOutbox::messages(std::optional<std::string_view> to) const {
    std::vector<MailMessage> found;
    std::lock_guard lock(mutex_);
    // A file that cannot be opened yields an empty list; relayed messages are not in it.
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        auto message = json::decode<MailMessage>(line);
        if (!to || message.to == *to)
            found.push_back(std::move(message));
    }
    return found;
}

std::string MailOutbox::toJson(const MailMessage& message) {
    return json::encode(message);
}

} // namespace rondevo::server
