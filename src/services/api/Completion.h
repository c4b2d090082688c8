#pragma once

#include <QObject>

#include <coroutine>

namespace rondevo {

// A one-shot "it is over" that a coroutine awaits when several things may end its wait (a
// reply finishing, the reply being destroyed, work done on another thread, its owner
// cancelling). The first of them finishes it; later ones do nothing.
//
// The awaiting coroutine resumes inside finish() itself, not from the event loop: when the
// owner of an operation goes away it cancels, and everything that was waiting must have run to
// its end before the owner's destructor returns. Whoever calls finish() must therefore touch
// nothing of the coroutine's frame afterwards, and an object that signals it must be deleted
// later, never inside its own emission.
class Completion : public QObject {
public:
    using QObject::QObject;

    bool isFinished() const { return finished_; }
    void finish();

    struct Awaiter {
        Completion* completion;
        bool await_ready() const noexcept { return completion->finished_; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            completion->waiting_ = waiting;
        }
        void await_resume() const noexcept {}
    };
    // co_await completion.wait();
    Awaiter wait() { return Awaiter{this}; }

private:
    bool finished_ = false;
    std::coroutine_handle<> waiting_;
};

} // namespace rondevo
