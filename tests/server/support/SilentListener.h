#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace rondevo::server::testing {

// A service that is stuck: it listens on 127.0.0.1, accepts every connection, keeps it open
// and never sends a byte (not even a TLS handshake), until it is destroyed.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::uint16_t port() const;
    // "https://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    // Connections accepted so far.
    int accepted() const { return accepted_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::atomic<int> accepted_ = 0;
};

} // namespace rondevo::server::testing
