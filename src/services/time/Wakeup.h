#pragma once

#include <QObject>

#include <coroutine>
#include <utility>

namespace rondevo {

// What a sleeping coroutine awaits: woken once, when its time comes or when it is cancelled.
// fire() resumes the sleeper at once, inside the call, so a clock that is advanced by hand has
// woken everything that was due before advance() returns. It is a QObject only to serve as the
// context of the connections that fire it, which then end with it.
class Wakeup : public QObject {
public:
    // co_await wakeup.fired() yields true when the sleep was cancelled.
    struct Awaiter {
        Wakeup* wakeup;
        bool await_ready() const noexcept { return wakeup->fired_; }
        void await_suspend(std::coroutine_handle<> sleeper) noexcept { wakeup->sleeper_ = sleeper; }
        bool await_resume() const noexcept { return wakeup->cancelled_; }
    };
    Awaiter fired() { return {this}; }

    void fire(bool cancelled) {
        if (fired_)
            return;
        fired_ = true;
        cancelled_ = cancelled;
        // The sleeper may finish and destroy this object while it runs: touch nothing after.
        if (auto sleeper = std::exchange(sleeper_, {}))
            sleeper.resume();
    }

private:
    std::coroutine_handle<> sleeper_;
    bool fired_ = false;
    bool cancelled_ = false;
};

} // namespace rondevo
