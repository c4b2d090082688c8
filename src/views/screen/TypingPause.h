#pragma once

#include "api/Cancellation.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

namespace rondevo {

class Clock;

// Runs an action once typing has paused: each restart() cancels the wait still running, so only
// text left alone for the whole delay applies. The wait is on the store's clock (tests move it
// by hand). Destroying this object cancels the wait, and the action never runs afterwards.
class TypingPause {
public:
    explicit TypingPause(std::chrono::milliseconds delay)
        : delay_(delay) {}
    ~TypingPause();
    TypingPause(const TypingPause&) = delete;
    TypingPause& operator=(const TypingPause&) = delete;

    void restart(Clock& clock, std::function<void()> action);

private:
    static QCoro::Task<> wait(Clock& clock, std::chrono::milliseconds delay,
                              QPointer<Cancellation> cancellation, std::function<void()> action);

    std::chrono::milliseconds delay_;
    std::unique_ptr<Cancellation> waiting_;
};

} // namespace rondevo
