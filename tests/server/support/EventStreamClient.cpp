/*
 * Reads a server-sent event stream over an HTTPS connection, one frame at a time. The constructor
 * sends the GET and parses the reply's header. After that next() takes frames from decoded_,
 * calling fill() for more bytes whenever no complete frame is there. fill() collects network bytes
 * in raw_ and moves them to decoded_ once any chunked framing is removed.
 */
#include "support/EventStreamClient.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace rondevo::server::testing {

EventStreamClient::EventStreamClient(std::unique_ptr<HttpsConnection> connection,
                                     const std::map<std::string, std::string>& headers,
                                     const std::string& target)
    : connection_(std::move(connection)) {
    connection_->send(HttpsConnection::formatRequest("GET", target, {}, headers));
    std::size_t end;
    // A read may go past the blank line that ends the header; what follows it stays in raw_ as the
    // start of the body.
    while ((end = raw_.find("\r\n\r\n")) == std::string::npos) {
        const std::string bytes = connection_->receiveSome(std::chrono::seconds(10));
        if (bytes.empty())
            throw std::runtime_error("closed before the reply's header");
        raw_ += bytes;
    }
    const std::string head = raw_.substr(0, end);
    raw_.erase(0, end + 4);
    // In "HTTP/1.1 200 OK" the status starts at index 9.
    status_ = std::stoi(head.substr(9, 3));
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        const std::size_t next = head.find("\r\n", line + 2);
        const std::string field =
            head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        const std::size_t colon = field.find(':');
        std::string name = field.substr(0, colon);
        // Header names are case-insensitive, so they are stored in lower case and must be looked
        // up that way.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        headers_[name] = field.substr(field.find_first_not_of(' ', colon + 1));
        line = next;
    }
    chunked_ = headers_.count("transfer-encoding") && headers_["transfer-encoding"] == "chunked";
    if (status_ != 200) {
        // A refusal: its body has a length.
        const std::size_t length =
            headers_.count("content-length") ? std::stoul(headers_["content-length"]) : 0;
        while (raw_.size() < length) {
            const std::string bytes = connection_->receiveSome(std::chrono::seconds(10));
            if (bytes.empty())
                break;
            raw_ += bytes;
        }
        body_ = raw_.substr(0, length);
        closed_ = true;
    }
}

bool EventStreamClient::fill(std::chrono::milliseconds timeout) {
    if (closed_)
        return false;
    const std::string bytes = connection_->receiveSome(timeout);
    // An empty read is final: closed_ makes every later call return false without reading.
    if (bytes.empty()) {
        closed_ = true;
        return false;
    }
    raw_ += bytes;
    if (!chunked_) {
        decoded_ += raw_;
        raw_.clear();
        return true;
    }
    for (;;) {
        const std::size_t line = raw_.find("\r\n");
        if (line == std::string::npos)
            break;
        const std::size_t size = std::stoul(raw_.substr(0, line), nullptr, 16);
        // A chunk is taken only when it is all there. For "5\r\nhello\r\n", line is 1 and size is
        // 5, so 1 + 2 + 5 + 2 = 10 bytes are needed; with fewer, raw_ waits for the next call.
        // Sizes are hexadecimal: "1a" means 26.
        if (raw_.size() < line + 2 + size + 2)
            break;
        if (size == 0) {
            cleanEnd_ = true;
            closed_ = true;
            raw_.clear();
            break;
        }
        decoded_ += raw_.substr(line + 2, size);
        raw_.erase(0, line + 2 + size + 2);
    }
    // True even when the final chunk has just closed the stream, so that next() still looks at the
    // events that came with it.
    return true;
}

std::optional<EventFrame> EventStreamClient::next(std::chrono::milliseconds timeout) {
    std::size_t end;
    // Chunks need not line up with frames, so one frame may take several reads. The timeout
    // applies to each read, not to the whole wait.
    while ((end = decoded_.find("\n\n")) == std::string::npos)
        if (!fill(timeout))
            return std::nullopt;
    // Keeps the first of the two newlines, so every line in the frame ends with one and the search
    // for stop below always succeeds.
    const std::string frame = decoded_.substr(0, end + 1);
    decoded_.erase(0, end + 2);
    EventFrame parsed;
    std::size_t at = 0;
    while (at < frame.size()) {
        const std::size_t stop = frame.find('\n', at);
        const std::string line = frame.substr(at, stop - at);
        at = stop + 1;
        const std::size_t colon = line.find(':');
        const std::string field = line.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        // A line such as ": ping" has nothing before its colon, which marks a comment.
        if (field.empty())
            parsed.comment = value;
        else if (field == "id")
            parsed.id = value;
        else if (field == "event")
            parsed.event = value;
        else if (field == "data")
            parsed.data = value;
        else if (field == "retry")
            parsed.retry = value;
    }
    return parsed;
}

// Skips frames without an event name, such as comments, and each skipped frame starts the timeout
// anew.
std::optional<EventFrame> EventStreamClient::nextEvent(std::chrono::milliseconds timeout) {
    for (;;) {
        auto frame = next(timeout);
        if (!frame || !frame->event.empty())
            return frame;
    }
}

} // namespace rondevo::server::testing
