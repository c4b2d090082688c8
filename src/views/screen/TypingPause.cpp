#include "screen/TypingPause.h"

#include "store/DetachedTask.h"
#include "time/Clock.h"

namespace rondevo {

TypingPause::~TypingPause() {
    if (waiting_)
        waiting_->cancel();
}

void TypingPause::restart(Clock& clock, std::function<void()> action) {
    if (waiting_)
        waiting_->cancel();
    waiting_ = std::make_unique<Cancellation>();
    runDetached(nullptr, wait(clock, delay_, waiting_.get(), std::move(action)));
}

QCoro::Task<> TypingPause::wait(Clock& clock, std::chrono::milliseconds delay,
                                QPointer<Cancellation> cancellation, std::function<void()> action) {
    try {
        co_await clock.sleep(delay, cancellation);
    } catch (const std::exception&) {
        co_return; // typed on, or the screen went
    }
    // The cancellation goes with its owner: once it is gone, so is whatever the action touches.
    if (!cancellation || cancellation->isCancelled())
        co_return;
    action();
}

} // namespace rondevo
