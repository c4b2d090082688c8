#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>
#include <vector>

namespace rondevo {

// Reads a text/event-stream body as it arrives, in pieces cut anywhere: lines end with CRLF,
// LF or CR, a line starting with a colon is a comment, a blank line ends an event. What one
// line or one event may hold is bounded, so a server that never ends a line, or an event,
// cannot make the client hold more than that: the stream is then refused as a whole.
class EventStreamParser {
public:
    // Far beyond any frame of ours (one short JSON line), far below anything that hurts.
    static constexpr qsizetype maxLineBytes = qsizetype(16) << 10;
    static constexpr qsizetype maxEventBytes = qsizetype(64) << 10;

    struct Event {
        QByteArray type; // "message" when the frame names none
        QByteArray data; // its data lines joined by line feeds
        QByteArray id;   // the last id the stream named, this frame's or an earlier one's
    };

    // Takes the next bytes and appends every event they complete to `events`. False once a line
    // or an event has gone past its bound; the parser then takes nothing more.
    bool feed(QByteArrayView bytes, std::vector<Event>& events);

    bool failed() const { return failed_; }
    // The reconnection time the server asked for last, if it did.
    std::optional<std::chrono::milliseconds> retry() const { return retry_; }
    // Bytes held for a line or an event not yet complete.
    qsizetype held() const { return line_.size() + data_.size() + type_.size(); }

private:
    void takeLine(QByteArrayView line, std::vector<Event>& events);

    QByteArray line_;
    bool afterCarriageReturn_ = false;
    QByteArray type_;
    QByteArray data_;
    bool hasData_ = false;
    QByteArray lastId_;
    std::optional<std::chrono::milliseconds> retry_;
    bool failed_ = false;
};

} // namespace rondevo
