#pragma once

#include "app/Clock.h"

#include <filesystem>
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
    // `failing`: every send throws MailError, as a mail server that is down would.
    MailOutbox(std::filesystem::path file, bool failing, Clock now);

    // Stamps the time and appends the message. Throws MailError when it cannot be written.
    void send(MailMessage message);
    // Every message sent so far, oldest first; only those to `to` when given.
    std::vector<MailMessage> messages(std::optional<std::string_view> to) const;

    static std::string toJson(const MailMessage& message);

private:
    std::filesystem::path file_;
    bool failing_;
    Clock now_;
    mutable std::mutex mutex_;
};

} // namespace rondevo::server
