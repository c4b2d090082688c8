/*
 * Accepts TCP connections on a loopback port and holds them open without reading or writing. The
 * constructor arms the first accept and starts a thread to run the io_context; each accepted
 * socket is stored and counted, and the next accept armed.
 */
#include "support/SilentListener.h"

// clang-format off
#include <utility>
// clang-format on

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <list>
#include <thread>

namespace rondevo::server::testing {

namespace asio = boost::asio;

struct SilentListener::State {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    std::list<asio::ip::tcp::socket> held;
    std::function<void()> acceptNext;
    std::thread thread;
};

SilentListener::SilentListener()
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.acceptNext = [this, &state] {
        state.acceptor.async_accept(
            [this, &state](boost::system::error_code error, asio::ip::tcp::socket socket) {
                if (error)
                    return;
                state.held.push_back(std::move(socket));
                ++accepted_;
                state.acceptNext();
            });
    };
    // Armed before the thread starts, since run() returns at once when there is no work.
    state.acceptNext();
    state.thread = std::thread([&state] { state.io.run(); });
}

SilentListener::~SilentListener() {
    state_->io.stop();
    // The handlers use the state and the counter, so the thread must end before either is
    // destroyed.
    state_->thread.join();
}

std::uint16_t SilentListener::port() const {
    return state_->acceptor.local_endpoint().port();
}

std::string SilentListener::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port()) + path;
}

} // namespace rondevo::server::testing
