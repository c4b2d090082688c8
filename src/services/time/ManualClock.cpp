/*
 * Keeps a hand-set time and a list of sleeping coroutines, and resumes those that are due whenever
 * the time is set. Each sleep() owns its Completion in its coroutine frame, while the list holds
 * only a guarded pointer to it.
 */
#include "time/ManualClock.h"

#include "api/Completion.h"

#include <algorithm>

namespace rondevo {

ManualClock::ManualClock(Instant start)
    : now_(start) {}

QCoro::Task<> ManualClock::sleep(std::chrono::nanoseconds delay,
                                 QPointer<Cancellation> cancellation) {
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();
    Completion wakeup;
    if (cancellation)
        wakeup.cancelOn(cancellation.data(), &Cancellation::cancelled);
    sleepers_.push_back({now_ + std::chrono::duration_cast<Instant::duration>(delay), &wakeup});
    // A zero or negative delay is already due, so it finishes here without waiting for the next
    // advance().
    if (delay <= std::chrono::nanoseconds::zero())
        wakeDue();
    if (co_await wakeup.wait())
        throw CancelledError();
}

void ManualClock::advance(std::chrono::nanoseconds by) {
    setNow(now_ + std::chrono::duration_cast<Instant::duration>(by));
}

void ManualClock::setNow(Instant instant) {
    now_ = instant;
    wakeDue();
}

void ManualClock::wakeDue() {
    // Searches afresh each round, because a resumed sleeper may change the list.
    for (;;) {
        std::erase_if(sleepers_, [](const Sleeper& sleeper) { return !sleeper.wakeup; });
        const auto next =
            std::min_element(sleepers_.begin(), sleepers_.end(),
                             [](const Sleeper& a, const Sleeper& b) { return a.due < b.due; });
        if (next == sleepers_.end() || next->due > now_)
            return;
        const QPointer<Completion> wakeup = next->wakeup;
        // Removed before finish(), since a new sleep started there may reallocate the vector and
        // invalidate the iterator.
        sleepers_.erase(next);
        wakeup->finish(); // resumes the sleeper, which may start new sleeps
    }
}

} // namespace rondevo
