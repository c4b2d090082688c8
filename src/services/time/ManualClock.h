#pragma once

#include "time/Clock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace rondevo {

class Completion;

// A clock that moves only when told: the scripted double of SystemClock. advance() wakes every
// sleeper whose time has come, earliest first, before it returns.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start);

    Instant now() const override { return now_; }
    QCoro::Task<> sleep(std::chrono::nanoseconds delay,
                        QPointer<Cancellation> cancellation) override;

    void advance(std::chrono::nanoseconds by);
    void setNow(Instant instant); // may go backwards: clocks do
    // Sleepers still waiting; a cancelled one has left already.
    std::size_t sleepers() const {
        return std::count_if(sleepers_.begin(), sleepers_.end(),
                             [](const Sleeper& sleeper) { return !sleeper.wakeup.isNull(); });
    }

private:
    struct Sleeper {
        Instant due;
        QPointer<Completion> wakeup;
    };
    void wakeDue();

    Instant now_;
    std::vector<Sleeper> sleepers_;
};

} // namespace rondevo
