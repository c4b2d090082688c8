#include "store/LiveSharing.h"

#include "api/Cancellation.h"
#include "api/Completion.h"
#include "geo/GeoPoint.h"
#include "location/LocationService.h"
#include "logging/Logging.h"
#include "rules/Arrival.h"
#include "rules/MeetingRules.h"
#include "store/AppState.h"

#include <QJsonObject>

namespace rondevo {

namespace {

// The status texts carry a middle dot (U+00B7) with a space on each side.
QString nearDestination() {
    return QStringLiteral("Live \u00B7 near destination");
}
QString onTheWay() {
    return QStringLiteral("Live \u00B7 on the way");
}
QString noConfirmedPlace() {
    return QStringLiteral("A confirmed meeting place is required for live sharing.");
}
QString notAccepted() {
    return QStringLiteral("Only members who accepted this meeting can share their location.");
}

QString sharePath(const QString& meetingId) {
    // Sharing and stopping share the path; the method tells them apart.
    return APIClient::path(api::Route::shareLocation, {meetingId});
}

bool stopped(const QPointer<Cancellation>& task) {
    return !task || task->isCancelled();
}

} // namespace

LiveSharing::LiveSharing(AppState& store)
    : store_(store)
    , location_(store.makeLocationService()) {}

LiveSharing::~LiveSharing() {
    shutdown();
}

std::optional<Place> LiveSharing::destination(const QString& meetingId) const {
    const std::optional<Meeting> found = store_.meeting(meetingId);
    if (!found || !isActive(*found) || !found->confirmedLocationId)
        return std::nullopt;
    for (const Place& place : store_.data().locations)
        if (place.id == *found->confirmedLocationId)
            return place;
    return std::nullopt;
}

bool LiveSharing::isAcceptedParticipant(const Meeting& meeting) const {
    return hasAccepted(meeting, store_.userID().toStdString());
}

void LiveSharing::set(std::optional<QString> meetingId, QString status) {
    if (meetingID_ == meetingId && status_ == status)
        return;
    meetingID_ = std::move(meetingId);
    status_ = std::move(status);
    emit changed();
}

void LiveSharing::stopLoop() {
    // The loop first, so that the location request it may be waiting for ends as cancelled.
    if (auto task = std::exchange(task_, nullptr))
        task->cancel();
    if (location_)
        location_->cancel();
}

void LiveSharing::start(const QString& meetingId) {
    if (!destination(meetingId))
        throw APIError(0, noConfirmedPlace());
    // Only an accepted participant's position belongs on the meeting's map; refusing here
    // leaves any other running share alone.
    if (!isAcceptedParticipant(*store_.meeting(meetingId)))
        throw APIError(0, notAccepted());
    stopLoop();
    meetingID_ = meetingId; // the status keeps its text until the first tick reports
    emit changed();
    beginLoop(meetingId, std::nullopt);
}

QCoro::Task<> LiveSharing::stop(QString meetingId) {
    const QPointer<LiveSharing> self(this);
    if (meetingID_ == meetingId) {
        stopLoop();
        set(std::nullopt, QString());
    }
    // A position post already on the way would put the share back after the delete: let it
    // settle first.
    while (self && self->postsInFlight_.value(meetingId) > 0) {
        Completion settled;
        self->postWaiters_.emplace_back(&settled);
        const bool cancelled = co_await settled.wait();
        if (cancelled)
            throw CancelledError();
    }
    if (!self)
        throw CancelledError();
    const QPointer<AppState> store(&self->store_);
    const QJsonObject empty;
    co_await store->authorized<OKResponse>(sharePath(meetingId), "DELETE", APIClient::json(empty));
    if (store)
        co_await store->refresh(false);
}

void LiveSharing::setForeground(bool active) {
    stopLoop(); // a background app neither asks for the position nor posts it
    if (!active || !meetingID_)
        return;
    // Resuming posts at once when the server holds no position of this user for the meeting,
    // or holds one from the way while the user may have arrived meanwhile.
    std::optional<bool> held;
    if (const std::optional<Meeting> shared = store_.meeting(*meetingID_)) {
        const std::string me = store_.userID().toStdString();
        for (const MeetingMember& member : shared->participants())
            if (member.userId == me) {
                if (member.locationShare)
                    held = member.locationShare->hasArrived();
                break;
            }
    }
    beginLoop(*meetingID_, held);
}

void LiveSharing::end() {
    stopLoop();
    set(std::nullopt, QString());
}

void LiveSharing::shutdown() {
    stopLoop();
    // A stop waiting for a position post to settle ends as cancelled rather than never.
    for (const QPointer<QObject>& waiter : std::exchange(postWaiters_, {}))
        if (waiter)
            static_cast<Completion*>(waiter.data())->cancel();
}

void LiveSharing::beginLoop(const QString& meetingId, std::optional<bool> held) {
    task_ = std::make_unique<Cancellation>();
    loop(meetingId, held, store_.generation(), task_.get()); // runs on its own
}

QCoro::Task<> LiveSharing::loop(QString meetingId, std::optional<bool> held, QUuid generation,
                                QPointer<Cancellation> task) {
    // Awaited by nobody: nothing may escape. The share is held weakly and re-read after every
    // wait, together with the loop's own handle and the session epoch; the store outlives it.
    try {
        const QPointer<LiveSharing> self(this);
        Clock& clock = store_.clock();
        const auto current = [&] {
            return self && !stopped(task) && self->store_.foreground() &&
                   self->meetingID_ == meetingId && self->store_.generation() == generation;
        };
        for (;;) {
            if (!current())
                co_return;
            const std::optional<Place> destination = self->destination(meetingId);
            if (!destination || !self->isAcceptedParticipant(*self->store_.meeting(meetingId))) {
                // The meeting ended, its place went, or the user left: the share ends here.
                self->set(std::nullopt, QString());
                self->task_.reset();
                co_return;
            }

            std::optional<Position> position;
            try {
                position = co_await self->location_->current();
            } catch (const std::exception& failure) {
                if (stopped(task) || !self)
                    co_return;
                self->set(self->meetingID_, messageOf(failure));
            }

            if (position) {
                if (!current())
                    co_return;
                const double distance = GeoPoint{destination->lat, destination->lng}.distance(
                    GeoPoint{position->latitude, position->longitude});
                const bool near = isWithinArrival(distance);
                // Within reach of the place nothing more is posted, but only once the server
                // holds a position marked as arrived: otherwise the others would keep seeing
                // the last one from outside, as if the user were still on the way.
                if (held == true && near) {
                    self->set(self->meetingID_, nearDestination());
                } else {
                    std::optional<QString> failed;
                    try {
                        co_await self->postPosition(meetingId, *position, near);
                    } catch (const std::exception& failure) {
                        failed = messageOf(failure);
                    }
                    if (stopped(task) || !self)
                        co_return;
                    if (failed) {
                        if (self->meetingID_ == meetingId)
                            self->set(self->meetingID_, *failed);
                    } else {
                        co_await self->store_.refresh(false);
                        if (!self || stopped(task))
                            co_return;
                        self->set(self->meetingID_, near ? nearDestination() : onTheWay());
                        held = near;
                    }
                }
            }

            try {
                co_await clock.sleep(AppState::liveSharingInterval, task);
            } catch (const CancelledError&) {
                co_return;
            }
        }
    } catch (...) {
        qCInfo(lcLocation).noquote()
            << "live sharing stopped posting:" << causeOf(std::current_exception());
    }
}

QCoro::Task<> LiveSharing::postPosition(QString meetingId, Position position, bool arrived) {
    const QPointer<LiveSharing> self(this);
    QJsonObject body{{QStringLiteral("lat"), position.latitude},
                     {QStringLiteral("lng"), position.longitude},
                     {QStringLiteral("label"), QStringLiteral("Live location")}};
    if (arrived)
        body.insert(QStringLiteral("arrived"), true);
    ++postsInFlight_[meetingId];
    // However the post ends, a stop waiting for it may go on.
    const auto settle = [self, meetingId] {
        if (!self)
            return;
        if (--self->postsInFlight_[meetingId] <= 0)
            self->postsInFlight_.remove(meetingId);
        for (const QPointer<QObject>& waiter : std::exchange(self->postWaiters_, {}))
            if (waiter)
                static_cast<Completion*>(waiter.data())->finish();
    };
    try {
        // The request is not cancelled with the loop: once sent, the server applies it, and a
        // stop must be able to wait for its answer.
        co_await store_.authorized<OKResponse>(sharePath(meetingId), "PATCH",
                                               APIClient::json(body));
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

} // namespace rondevo
