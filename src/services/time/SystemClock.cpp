#include "time/SystemClock.h"

#include "time/Wakeup.h"

#include <QTimer>

#include <memory>

namespace rondevo {

namespace {

struct DeleteLater {
    // The timer is still emitting when the sleeper it woke finishes.
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

Instant SystemClock::now() const {
    return currentInstant();
}

QCoro::Task<> SystemClock::sleep(std::chrono::nanoseconds delay,
                                 QPointer<Cancellation> cancellation) {
    if (cancellation && cancellation->isCancelled())
        throw CancelledError();
    Wakeup wakeup;
    std::unique_ptr<QTimer, DeleteLater> timer(new QTimer);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, &wakeup, [&wakeup] { wakeup.fire(false); });
    if (cancellation)
        QObject::connect(cancellation, &Cancellation::cancelled, &wakeup,
                         [&wakeup] { wakeup.fire(true); });
    // QTimer counts whole milliseconds; round up so that it never wakes early.
    timer->start(std::chrono::ceil<std::chrono::milliseconds>(delay));
    if (co_await wakeup.fired())
        throw CancelledError();
}

} // namespace rondevo
