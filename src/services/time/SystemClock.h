#pragma once

#include "time/Clock.h"

namespace rondevo {

// The real time, and sleeps on the event loop's timers.
class SystemClock final : public Clock {
public:
    // One clock for what QML creates, which nothing hands a clock to.
    static SystemClock& shared();

    Instant now() const override;
    QCoro::Task<> sleep(std::chrono::nanoseconds delay,
                        QPointer<Cancellation> cancellation) override;

private:
    // One timer's wait; true when cancelled.
    static QCoro::Task<bool> sleepOnce(std::chrono::nanoseconds delay,
                                       QPointer<Cancellation> cancellation);
};

} // namespace rondevo
