#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace rondevo::server {

struct ServerContext;

// --demo-walkers: every few seconds the demo members who share a position on the way to a
// confirmed meeting take a step toward its place, so that a meeting map can be watched live.
class DemoWalkers {
public:
    static constexpr double stepMetres = 80;
    static constexpr std::chrono::seconds interval{4};

    DemoWalkers(ServerContext& context, std::chrono::milliseconds every = interval);
    ~DemoWalkers(); // stops the walk and waits for a step under way
    DemoWalkers(const DemoWalkers&) = delete;
    DemoWalkers& operator=(const DemoWalkers&) = delete;

    // One step for every walker; returns how many moved.
    static int step(ServerContext& context);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rondevo::server
