#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>

namespace rondevo {

// The one awaitable for "resume when this signal fires": a one-shot "it is over" that a
// coroutine awaits when several things may end its wait (a reply finishing, the reply being
// destroyed, work done on another thread, a timer, its owner cancelling). The first of them
// ends it, as finished or as cancelled; later ones do nothing.
//
// The awaiting coroutine resumes inside finish() or cancel() itself, not from the event loop:
// when the owner of an operation goes away it cancels, and everything that was waiting must
// have run to its end before the owner's destructor returns (and a clock advanced by hand has
// woken every sleeper that was due before advance() returns). Whoever ends it must therefore
// touch nothing of the coroutine's frame afterwards, and an object that signals it must be
// deleted later (DeletedLater), never inside its own emission.
class Completion : public QObject {
public:
    using QObject::QObject;

    bool isFinished() const { return finished_; }
    void finish() { end(false); }
    void cancel() { end(true); }

    // Ends the wait when `sender` emits `signal`; the connection ends with either object.
    template <typename Sender, typename Signal>
    void finishOn(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &Completion::finish);
    }
    template <typename Sender, typename Signal>
    void cancelOn(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &Completion::cancel);
    }

    struct Awaiter {
        Completion* completion;
        bool await_ready() const noexcept { return completion->finished_; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            completion->waiting_ = waiting;
        }
        bool await_resume() const noexcept { return completion->cancelled_; }
    };
    // co_await completion.wait() yields true when the wait was cancelled.
    Awaiter wait() { return Awaiter{this}; }

private:
    void end(bool cancelled);

    bool finished_ = false;
    bool cancelled_ = false;
    std::coroutine_handle<> waiting_;
};

// Owns a QObject that may signal a waiting coroutine, and deletes it on the event loop rather
// than at once: the coroutine may run to its end inside that object's emission. An object
// someone else deletes first (a reply its network session owns) is simply let go.
template <typename T>
class DeletedLater {
public:
    explicit DeletedLater(T* object)
        : object_(object) {}
    ~DeletedLater() {
        if (object_)
            object_->deleteLater();
    }
    DeletedLater(const DeletedLater&) = delete;
    DeletedLater& operator=(const DeletedLater&) = delete;

    T* get() const { return object_.data(); }
    T* operator->() const { return object_.data(); }

private:
    QPointer<T> object_;
};

} // namespace rondevo
