/*
 * Turns raw stream bytes into events in two stages. `feed` cuts the bytes at line ends, and
 * `takeLine` gathers each line's field into the pending type and data until a blank line publishes
 * them. An unfinished line, the pending fields and the last id live in members, so one parser must
 * see a single stream's pieces in order.
 */
#include "live/EventStreamParser.h"

#include <algorithm>

namespace rondevo {

// Events completed before a bound is passed stay in `events` even when this returns false.
bool EventStreamParser::feed(QByteArrayView bytes, std::vector<Event>& events) {
    if (failed_)
        return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        // The LF of a CRLF split across two reads ends nothing: the CR already did.
        const bool secondHalf = c == '\n' && i == start && afterCarriageReturn_;
        afterCarriageReturn_ = c == '\r';
        if (!secondHalf) {
            const QByteArrayView piece = bytes.sliced(start, i - start);
            if (line_.size() + piece.size() > maxLineBytes) {
                failed_ = true;
                return false;
            }
            if (line_.isEmpty()) {
                takeLine(piece, events);
            } else {
                line_.append(piece);
                // `whole` keeps the bytes alive while `takeLine` reads its view of them, and
                // leaves `line_` empty for the next line.
                const QByteArray whole = std::exchange(line_, QByteArray());
                takeLine(whole, events);
            }
            if (failed_)
                return false;
        }
        start = i + 1;
    }
    const QByteArrayView rest = bytes.sliced(start);
    // For reads "\r", "x", "\n", the x clears the flag; otherwise that LF would pass for the CR's
    // second half and x would run into the next line.
    if (!rest.isEmpty())
        afterCarriageReturn_ = false;
    if (line_.size() + rest.size() > maxLineBytes) {
        failed_ = true;
        line_ = QByteArray();
        return false;
    }
    line_.append(rest);
    return true;
}

void EventStreamParser::takeLine(QByteArrayView line, std::vector<Event>& events) {
    if (line.isEmpty()) {
        // A flag, not the size of `data_`: a bare "data:" line still makes an event with empty
        // data, while a frame without data lines makes none.
        if (hasData_) {
            if (data_.endsWith('\n'))
                data_.chop(1);
            events.push_back({type_.isEmpty() ? QByteArray("message") : type_,
                              std::exchange(data_, QByteArray()), lastId_});
        }
        // `lastId_` is kept, since later events carry it too.
        type_.clear();
        data_.clear();
        hasData_ = false;
        return;
    }
    if (line.front() == ':')
        return; // a comment: the heartbeat among them
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    if (!value.isEmpty() && value.front() == ' ')
        value = value.sliced(1);

    if (field == "data") {
        if (data_.size() + type_.size() + value.size() + 1 > maxEventBytes) {
            failed_ = true;
            return;
        }
        data_.append(value).append('\n');
        hasData_ = true;
    } else if (field == "event") {
        type_ = value.toByteArray();
    } else if (field == "id") {
        if (!value.contains('\0'))
            lastId_ = value.toByteArray();
    } else if (field == "retry") {
        // Nine digits at most, so the conversion cannot overflow; a sign or a unit leaves the
        // earlier value standing.
        const bool digits =
            !value.isEmpty() && value.size() <= 9 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits)
            retry_ = std::chrono::milliseconds(value.toByteArray().toLongLong());
    }
    // Any other field is ignored, as the format says.
}

} // namespace rondevo
