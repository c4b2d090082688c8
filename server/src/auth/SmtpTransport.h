#pragma once

#include "auth/MailOutbox.h"
#include "base/Clock.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace rondevo::server {

// Where and how the server sends its mail.
struct SmtpSettings {
    // smtp://host:587 (the connection must then turn to TLS with STARTTLS) or smtps://host:465.
    std::string url;
    std::string user; // none: the relay takes mail without authentication
    std::string password;
    std::string from; // the sender's address, e.g. no-reply@meet.example.org
    // A CA certificate trusted for the relay besides the system's trust store.
    std::optional<std::filesystem::path> caFile;
    std::chrono::seconds connectTimeout{5};
    std::chrono::seconds timeout{20}; // for the whole message
};

// Sends mail through an SMTP relay, always over TLS with the relay's certificate checked, with
// authentication when a user is set. One message per call, on the calling thread.
class SmtpTransport {
public:
    // Throws std::invalid_argument when the settings cannot work (no https-like scheme, no
    // sender, a sender with line breaks).
    explicit SmtpTransport(SmtpSettings settings);

    // Throws MailError naming the cause (never the address, the text or the password).
    void send(const MailMessage& message, const std::string& date) const;

    // "Sat, 02 Jan 2027 07:45:00 +0000", the form of a mail's Date header.
    static std::string date(Instant instant);

    // The message as it goes over the wire: headers and a base64 body, CRLF line ends.
    static std::string format(const MailMessage& message, const std::string& from,
                              const std::string& date, const std::string& messageId);

private:
    SmtpSettings settings_;
};

} // namespace rondevo::server
