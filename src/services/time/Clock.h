#pragma once

#include "api/APIError.h"
#include "api/Cancellation.h"
#include "time/Instant.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>

namespace rondevo {

// Where the store and its loops read the time and wait. Tests hand in a ManualClock and move
// time by hand; nothing waits for real for a timer.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Instant now() const = 0;
    // Completes once `delay` has passed; ends with CancelledError when cancelled first.
    virtual QCoro::Task<> sleep(std::chrono::nanoseconds delay,
                                QPointer<Cancellation> cancellation) = 0;
};

} // namespace rondevo
