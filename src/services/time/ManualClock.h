#pragma once

#include "time/Clock.h"

#include <QPointer>

#include <vector>

namespace rondevo {

class Wakeup;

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
    std::size_t sleepers() const { return sleepers_.size(); }

private:
    struct Sleeper {
        Instant due;
        QPointer<Wakeup> wakeup;
    };
    void wakeDue();

    Instant now_;
    std::vector<Sleeper> sleepers_;
};

} // namespace rondevo
