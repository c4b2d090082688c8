#pragma once

#include "base/Clock.h"
#include "http/RequestLog.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string text;
    std::string code;    // the code the message carries, "" for a notice
    std::string purpose; // "verify", "reset" or "notice"
    std::string time;    // RFC 3339, when it was sent
};

class MailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The development mail sink: every message becomes one JSON line of a file in the data
// directory, where a developer (or a test) reads the codes a real mailbox would receive.
class MailOutbox {
public:
    // Where a failed send is reported for the operator: one line, naming the cause and the kind
    // of message, never its address or code.
    using Log = LogSink;
    // Messages kept for another try at most; past that the oldest are given up (and logged).
    static constexpr std::size_t queueLimit = 1000;

    // `failing`: every send throws MailError, as a mail server that is down would.
    MailOutbox(std::filesystem::path file, bool failing, Clock now, Log log = {});

    // Stamps the time and appends the message. Throws MailError when it cannot be written.
    void send(MailMessage message);
    // Sends what waits from earlier failures, then the message; when a send fails, logs the
    // cause (to `failureLog` when given, else to the outbox's log) and keeps the message for
    // the next try. The caller answers alike either way, so that no reply tells whether mail
    // went to an address. True when this message went out.
    bool deliver(MailMessage message, const Log& failureLog = {});
    // Messages waiting for another try.
    std::size_t queued() const;
    // Hands each message to `relay` (which takes it at once and sends it later) instead of
    // writing it to the outbox file.
    void relayTo(std::function<void(const MailMessage&)> relay);
    // Switches the simulated failure (a mail server coming back, for tests).
    void setFailing(bool failing);
    // Every message sent so far, oldest first; only those to `to` when given.
    std::vector<MailMessage> messages(std::optional<std::string_view> to) const;

    static std::string toJson(const MailMessage& message);

private:
    void append(MailMessage& message); // with mutex_ held

    std::filesystem::path file_;
    std::function<void(const MailMessage&)> relay_;
    bool failing_;
    Clock now_;
    Log log_;
    std::deque<MailMessage> queue_;
    mutable std::mutex mutex_;
};

} // namespace rondevo::server
