#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace rondevo::server {

// One open push-channel stream between whoever has something to say (any thread) and the
// connection that writes it. Frames wait here only until the connection takes them; a reader
// that lets more than `maxQueuedBytes` pile up is too slow and the stream is given up.
class EventStream {
public:
    explicit EventStream(std::size_t maxQueuedBytes);
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Server-Sent Events frames: an event gets the stream's next id. False once the stream is
    // over (ended, given up, or its connection gone).
    bool event(std::string_view kind, std::string_view data);
    bool comment(std::string_view text);
    bool raw(std::string_view bytes);
    // The stream ends once what is queued has gone out.
    void end();
    // Ends the stream at once, without sending what is queued.
    void abandon();

    // For the connection. `wake` is called (from any thread, possibly at once) whenever there
    // is something to take or the stream ends.
    void attach(std::function<void()> wake);
    struct Taken {
        std::string bytes;
        bool ended = false;     // nothing more will come after `bytes`
        bool abandoned = false; // and `bytes` is not to be sent either
    };
    Taken take();
    // The connection let go of the stream (the reader left or stalled, the server stops):
    // calls what onClosed() set, once.
    void closed();
    void onClosed(std::function<void()> then);

    bool over() const;
    bool abandoned() const;

private:
    bool queue(std::string bytes);
    bool queue(const std::function<std::string(std::uint64_t& nextId)>& frame);

    const std::size_t maxQueuedBytes_;
    mutable std::mutex mutex_;
    std::string queued_;
    std::uint64_t nextId_ = 1;
    bool ended_ = false;
    bool abandoned_ = false;
    bool closed_ = false;
    std::function<void()> wake_;
    std::function<void()> onClosed_;
};

} // namespace rondevo::server
