/*
 * Turns one message into MIME text and hands it to an SMTP relay through libcurl. The constructor
 * refuses unusable settings and prepares libcurl, so sending starts from a checked URL and sender.
 * Each send builds the whole payload first, sets up a fresh curl handle and blocks until the
 * transfer ends, while libcurl pulls the payload piece by piece through a read callback. Failures
 * to send come out as MailError, and no connection is kept between calls.
 */
#include "auth/SmtpTransport.h"

#include <cstdio>
#include <ctime>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/rand.h>
#include <stdexcept>
#include <string_view>

namespace rondevo::server {

namespace {

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit letters, padding a short last group
// with '='. "Hi" is 0x48 0x69, so value is 0x486900, the indexes are 18, 6 and 36, and the result
// is "SGk=". Empty input gives an empty string.
std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (left > 1 ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += base64Alphabet[(value >> 18) & 63];
        out += base64Alphabet[(value >> 12) & 63];
        out += left > 1 ? base64Alphabet[(value >> 6) & 63] : '=';
        out += left > 2 ? base64Alphabet[value & 63] : '=';
    }
    return out;
}

// A header value as an RFC 2047 encoded word when it is not plain ASCII.
std::string headerText(std::string_view text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // never reach 0x80.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return "=?UTF-8?B?" + base64(text) + "?=";
    return std::string(text);
}

// Splits at the last '@', since a quoted local part may hold one too.
std::string domainOf(const std::string& address) {
    const std::size_t at = address.rfind('@');
    return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

// Writes two digits for each byte, so the 16 bytes send asks for become 32 characters.
std::string randomHex(std::size_t bytes) {
    std::string random(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), int(bytes)) != 1)
        throw MailError("no random bytes for a message id");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : random) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

struct Upload {
    std::string_view rest;
};

// libcurl's read callback: copies as much as fits into its buffer and moves the view past it. Once
// rest is empty it returns 0, which tells libcurl that the upload is complete.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* state) {
    Upload& upload = *static_cast<Upload*>(state);
    const std::size_t n = std::min(size * count, upload.rest.size());
    upload.rest.copy(buffer, n);
    upload.rest.remove_prefix(n);
    return n;
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl's global set-up must not run twice at the same time, so transports built on several
// threads share this one call.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

SmtpTransport::SmtpTransport(SmtpSettings settings)
    : settings_(std::move(settings)) {
    if (!settings_.url.starts_with("smtp://") && !settings_.url.starts_with("smtps://"))
        throw std::invalid_argument("the mail relay needs an smtp:// or smtps:// URL");
    if (settings_.from.empty() || hasLineBreak(settings_.from) ||
        settings_.from.find('@') == std::string::npos)
        throw std::invalid_argument("the mail relay needs a sender address (--mail-from)");
    initialiseCurlOnce();
}

std::string SmtpTransport::format(const MailMessage& message, const std::string& from,
                                  const std::string& date, const std::string& messageId) {
    // Encoding keeps line breaks and non-ASCII bytes of the text out of the mail's own structure.
    // The added line end means that even an empty text gives a body, "DQo=".
    std::string body = base64(message.text + "\r\n");
    std::string wrapped;
    // MIME allows at most 76 characters in a base64 line: 102 bytes encode to 136 characters, sent
    // as lines of 76 and 60.
    for (std::size_t i = 0; i < body.size(); i += 76)
        wrapped += body.substr(i, 76) + "\r\n";
    return "Date: " + date + "\r\n" + "From: Rondevo <" + from + ">\r\n" + "To: <" + message.to +
           ">\r\n" + "Subject: " + headerText(message.subject) + "\r\n" + "Message-ID: <" +
           messageId + ">\r\n" + "MIME-Version: 1.0\r\n" +
           "Content-Type: text/plain; charset=UTF-8\r\n" + "Content-Transfer-Encoding: base64\r\n" +
           "Auto-Submitted: auto-generated\r\n" + "\r\n" + wrapped;
}

// Always in UTC, hence the fixed +0000. gmtime_r fills a local struct, so concurrent calls share
// nothing.
std::string SmtpTransport::date(Instant instant) {
    const std::time_t seconds = std::time_t(epochSeconds(instant));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // The C locale's English names, as RFC 5322 wants them.
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // tm_year counts from 1900 and tm_mon from 0, so January 2027 arrives as 127 and 0.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday],
                  utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

void SmtpTransport::send(const MailMessage& message, const std::string& date) const {
    // A line break would end a header, or an SMTP command, early.
    if (hasLineBreak(message.to) || hasLineBreak(message.subject) || message.to.empty())
        throw MailError("a recipient or subject with a line break");
    // Must stay alive until curl_easy_perform returns, as upload only views it.
    const std::string payload =
        format(message, settings_.from, date, randomHex(16) + "@" + domainOf(settings_.from));

    const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        throw MailError("no mail connection could be made");
    // libcurl copies string options but not this list, so recipients has to outlive the transfer.
    const std::unique_ptr<curl_slist, CurlFree> recipients(
        curl_slist_append(nullptr, ("<" + message.to + ">").c_str()));
    Upload upload{payload};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, settings_.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS for smtp://, required: mail never goes to the relay in the clear.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the relay's host; the peer check above covers only its
    // chain of issuers.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings_.caFile) {
        // The file replaces libcurl's default bundle; Debian's trust store stays as well.
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings_.caFile->c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (!settings_.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, ("<" + settings_.from + ">").c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    // With an SMTP URL, this makes libcurl send a mail whose content comes from the read callback.
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(settings_.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(settings_.timeout.count()));
    // Keeps libcurl from using signals for its time-outs, which would disturb the other threads of
    // the process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // libcurl's summary names the step (connect, certificate, login, a refused
        // recipient) and the relay's reply code; the relay's own text may quote the address.
        long reply = 0;
        // Stays 0 when the relay never replied, for instance when the connection failed; the code
        // is then left out. A refused login reads "SMTP: Login denied (the relay answered 535)".
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
        std::string cause = curl_easy_strerror(result);
        if (reply > 0)
            cause += " (the relay answered " + std::to_string(reply) + ")";
        throw MailError("SMTP: " + cause);
    }
}

} // namespace rondevo::server
