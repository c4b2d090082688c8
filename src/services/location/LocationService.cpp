#include "location/LocationService.h"

#include "api/APIError.h"
#include "logging/Logging.h"

#include <QPointer>

#include <utility>

namespace rondevo {

namespace {

bool isAuthorized(LocationAuthorization status) {
    return status == LocationAuthorization::AuthorizedWhenInUse ||
           status == LocationAuthorization::AuthorizedAlways;
}

bool isRefused(LocationAuthorization status) {
    return status == LocationAuthorization::Denied || status == LocationAuthorization::Restricted;
}

std::exception_ptr failure(const QString& message) {
    return std::make_exception_ptr(APIError(0, message));
}

} // namespace

QString LocationService::alreadyRunningMessage() {
    return QStringLiteral("A location request is already running.");
}
QString LocationService::accessOffMessage() {
    return QStringLiteral("Allow location access in your system settings.");
}
QString LocationService::deniedMessage() {
    return QStringLiteral("Location permission was denied.");
}
QString LocationService::timedOutMessage() {
    return QStringLiteral("Location timed out. Try again.");
}

LocationService::LocationService(std::unique_ptr<LocationManager> manager, Clock& clock,
                                 QObject* parent)
    : QObject(parent)
    , manager_(std::move(manager))
    , clock_(clock) {
    manager_->setDelegate(this);
}

LocationService::~LocationService() {
    // A caller still parked here would otherwise never resume.
    finish(std::nullopt, std::make_exception_ptr(CancelledError()));
    manager_->setDelegate(nullptr);
}

QCoro::Task<Position> LocationService::current() {
    if (pending_)
        throw APIError(0, alreadyRunningMessage());
    Slot slot;
    pending_ = &slot;
    timeout_ = std::make_unique<Cancellation>();
    watch(++requests_, timeout_.get()); // runs on its own; finish() cancels it

    const LocationAuthorization status = manager_->authorizationStatus();
    if (isAuthorized(status))
        manager_->requestLocation();
    else if (status == LocationAuthorization::NotDetermined)
        manager_->requestWhenInUseAuthorization(); // the answer comes to didChangeAuthorization
    else
        finish(std::nullopt, failure(accessOffMessage()));

    co_await Answer{&slot};
    if (slot.error)
        std::rethrow_exception(slot.error);
    co_return *slot.position;
}

void LocationService::cancel() {
    finish(std::nullopt, std::make_exception_ptr(CancelledError()));
}

QCoro::Task<> LocationService::watch(quint64 request, QPointer<Cancellation> cancellation) {
    // Awaited by nobody: nothing may escape. It holds the service weakly, and a request that
    // has already ended (its number passed) is left alone.
    try {
        const QPointer<LocationService> self(this);
        Clock& clock = clock_;
        try {
            co_await clock.sleep(timeout, cancellation);
        } catch (const CancelledError&) {
            co_return;
        }
        if (self && self->requests_ == request && self->pending_)
            self->finish(std::nullopt, failure(timedOutMessage()));
    } catch (...) {
        qCInfo(lcLocation).noquote()
            << "the position request's time-out ended:" << causeOf(std::current_exception());
    }
}

void LocationService::didChangeAuthorization() {
    if (!pending_)
        return;
    const LocationAuthorization status = manager_->authorizationStatus();
    if (isRefused(status))
        finish(std::nullopt, failure(deniedMessage()));
    else if (isAuthorized(status))
        manager_->requestLocation();
}

void LocationService::didUpdateLocations(const std::vector<Position>& positions) {
    if (!positions.empty())
        finish(positions.back(), nullptr);
}

void LocationService::didFailWithError(std::exception_ptr error) {
    finish(std::nullopt, std::move(error));
}

void LocationService::finish(std::optional<Position> position, std::exception_ptr error) {
    if (auto watchdog = std::exchange(timeout_, nullptr))
        watchdog->cancel();
    manager_->stopUpdatingLocation();
    // The slot leaves `pending_` before it is resolved, so each request ends exactly once and
    // the resumed caller may start the next one at once.
    Slot* slot = std::exchange(pending_, nullptr);
    if (!slot)
        return; // a late answer after a time-out or a cancel
    slot->position = std::move(position);
    slot->error = std::move(error);
    slot->done = true;
    // The caller may destroy this service while it runs: touch nothing after.
    if (auto waiter = std::exchange(slot->waiter, {}))
        waiter.resume();
}

} // namespace rondevo
