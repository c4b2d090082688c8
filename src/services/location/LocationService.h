#pragma once

#include "api/Cancellation.h"
#include "location/LocationManager.h"
#include "time/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace rondevo {

// The device position, once, as an operation that completes later.
//
//   LocationService location(platform.makeManager(), clock);
//   const Position here = co_await location.current();
//
// One request at a time per instance: a second current() while one runs fails at once with
// "A location request is already running." and leaves the first alone. A request asks for
// permission when the user has not answered yet, and ends exactly once, with whichever comes
// first: a position (the latest of a delivery), the manager's own error (passed on as it is),
// a refusal ("Allow location access in your system settings." when already refused,
// "Location permission was denied." when refused while asked), "Location timed out. Try again."
// after 20 seconds on the given clock, or CancelledError from cancel(). Whatever arrives later
// is dropped. Failures other than the manager's are APIError values with status 0.
//
// The store owns one instance for live sharing; each screen that needs a position owns its
// own (AppState::makeLocationService()). Destroying an instance with a request running ends
// that request with CancelledError, so no caller waits forever. Main thread only.
class LocationService final : public QObject, private LocationManagerDelegate {
public:
    static constexpr std::chrono::seconds timeout{20};

    LocationService(std::unique_ptr<LocationManager> manager, Clock& clock,
                    QObject* parent = nullptr);
    ~LocationService() override;

    QCoro::Task<Position> current();
    // Ends the running request, if any, with CancelledError.
    void cancel();

    bool isRunning() const { return pending_ != nullptr; }

    static QString alreadyRunningMessage();
    static QString accessOffMessage();
    static QString deniedMessage();
    static QString timedOutMessage();

private:
    // The parked caller of current(); it lives in that coroutine's frame.
    struct Slot {
        std::coroutine_handle<> waiter;
        std::optional<Position> position;
        std::exception_ptr error;
        bool done = false;
    };
    // Held by pointer: the coroutine machinery may copy an awaiter.
    struct Answer {
        Slot* slot;
        bool await_ready() const noexcept { return slot->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiter = handle; }
        void await_resume() const noexcept {}
    };

    void didChangeAuthorization() override;
    void didUpdateLocations(const std::vector<Position>& positions) override;
    void didFailWithError(std::exception_ptr error) override;

    QCoro::Task<> watch(quint64 request, QPointer<Cancellation> cancellation);
    void finish(std::optional<Position> position, std::exception_ptr error);

    std::unique_ptr<LocationManager> manager_;
    Clock& clock_;
    Slot* pending_ = nullptr;
    std::unique_ptr<Cancellation> timeout_;
    quint64 requests_ = 0;
};

} // namespace rondevo
