#pragma once

#include "base/Clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace rondevo::server {

class RondevoStorage;

// --demo-walkers: every few seconds the demo members who share a position on the way to a
// confirmed meeting take a step toward its place, so that a meeting map can be watched live.
class DemoWalkers {
public:
    static constexpr double stepMetres = 80;
    static constexpr std::chrono::seconds interval{4};

    // `storage` must outlive the walkers.
    // A step that fails is reported to `log` and tried again at the next interval.
    DemoWalkers(RondevoStorage& storage, Clock now, std::function<void(std::string_view)> log,
                std::chrono::milliseconds every = interval);
    ~DemoWalkers(); // stops the walk and waits for a step under way
    DemoWalkers(const DemoWalkers&) = delete;
    DemoWalkers& operator=(const DemoWalkers&) = delete;

    // One step for every walker; returns how many moved.
    static int step(RondevoStorage& storage, const Clock& clock);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rondevo::server
