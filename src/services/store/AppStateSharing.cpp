// Live location sharing: one meeting at a time, the device position posted to it every 10
// seconds while the app is in the foreground, and the status line the screens show.

#include "api/Completion.h"
#include "geo/GeoPoint.h"
#include "logging/Logging.h"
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

std::unique_ptr<LocationService> AppState::makeLocationService() const {
    return std::make_unique<LocationService>(locationPlatform_.makeManager(), clock_);
}

std::optional<Place> AppState::sharedDestination(const QString& meetingId) const {
    const std::optional<Meeting> found = meeting(meetingId);
    if (!found || hasTakenPlace(*found) || !found->confirmedLocationId)
        return std::nullopt;
    for (const Place& place : data_.locations)
        if (place.id == *found->confirmedLocationId)
            return place;
    return std::nullopt;
}

bool AppState::isAcceptedParticipant(const Meeting& meeting) const {
    return hasAccepted(meeting, userID().toStdString());
}

void AppState::setSharing(std::optional<QString> meetingId, QString status) {
    if (sharingMeetingID_ == meetingId && sharingStatus_ == status)
        return;
    sharingMeetingID_ = std::move(meetingId);
    sharingStatus_ = std::move(status);
    emit sharingChanged();
}

void AppState::stopLocationLoop() {
    // The loop first, so that the location request it may be waiting for ends as cancelled.
    if (auto task = std::exchange(locationTask_, nullptr))
        task->cancel();
    if (liveLocation_)
        liveLocation_->cancel();
}

void AppState::startLiveSharing(const QString& meetingId) {
    const std::optional<Place> destination = sharedDestination(meetingId);
    if (!destination)
        throw APIError(0, noConfirmedPlace());
    // Only an accepted participant's position belongs on the meeting's map; refusing here
    // leaves any other running share alone.
    if (!isAcceptedParticipant(*meeting(meetingId)))
        throw APIError(0, notAccepted());
    stopLocationLoop();
    sharingMeetingID_ = meetingId; // the status keeps its text until the first tick reports
    emit sharingChanged();
    beginLocationLoop(meetingId, true);
}

QCoro::Task<> AppState::stopLiveSharing(QString meetingId) {
    const QPointer<AppState> self(this);
    if (sharingMeetingID_ == meetingId) {
        stopLocationLoop();
        setSharing(std::nullopt, QString());
    }
    // A position post already on the way would put the share back after the delete: let it
    // settle first.
    while (self && self->livePostsInFlight_.value(meetingId) > 0) {
        Completion settled;
        self->livePostWaiters_.emplace_back(&settled);
        const bool cancelled = co_await settled.wait();
        if (cancelled)
            throw CancelledError();
    }
    if (!self)
        throw CancelledError();
    const QJsonObject empty;
    co_await self->authorized<OKResponse>(sharePath(meetingId), "DELETE", APIClient::json(empty));
    if (self)
        co_await self->refresh(false);
}

void AppState::setForeground(bool active) {
    foreground_ = active;
    stopLocationLoop(); // a background app neither asks for the position nor posts it
    if (!active || !sharingMeetingID_)
        return;
    // Resuming posts at once when the server holds no position of this user for the meeting.
    bool initial = true;
    if (const std::optional<Meeting> shared = meeting(*sharingMeetingID_)) {
        const std::string me = userID().toStdString();
        for (const MeetingMember& member : shared->participants())
            if (member.userId == me) {
                initial = !member.locationShare.has_value();
                break;
            }
    }
    beginLocationLoop(*sharingMeetingID_, initial);
}

void AppState::beginLocationLoop(const QString& meetingId, bool initial) {
    locationTask_ = std::make_unique<Cancellation>();
    locationLoop(meetingId, initial, generation_, locationTask_.get()); // runs on its own
}

QCoro::Task<> AppState::locationLoop(QString meetingId, bool initial, QUuid generation,
                                     QPointer<Cancellation> task) {
    // Awaited by nobody: nothing may escape. The store is held weakly and re-read after every
    // wait, together with the loop's own handle and the session epoch.
    try {
        const QPointer<AppState> self(this);
        Clock& clock = clock_;
        const auto current = [&] {
            return self && !stopped(task) && self->foreground_ &&
                   self->sharingMeetingID_ == meetingId && self->generation_ == generation;
        };
        for (;;) {
            if (!current())
                co_return;
            const std::optional<Place> destination = self->sharedDestination(meetingId);
            if (!destination || !self->isAcceptedParticipant(*self->meeting(meetingId))) {
                // The meeting ended, its place went, or the user left: the share ends here.
                self->setSharing(std::nullopt, QString());
                self->locationTask_.reset();
                co_return;
            }

            std::optional<Position> position;
            try {
                position = co_await self->liveLocation_->current();
            } catch (const std::exception& failure) {
                if (stopped(task) || !self)
                    co_return;
                self->setSharing(self->sharingMeetingID_, messageOf(failure));
            }

            if (position) {
                if (!current())
                    co_return;
                const double distance = GeoPoint{destination->lat, destination->lng}.distance(
                    GeoPoint{position->latitude, position->longitude});
                const bool near = distance <= nearDestinationMetres;
                if (!initial && near) {
                    self->setSharing(self->sharingMeetingID_, nearDestination());
                } else {
                    std::optional<QString> failed;
                    try {
                        co_await self->postLivePosition(meetingId, *position);
                    } catch (const std::exception& failure) {
                        failed = messageOf(failure);
                    }
                    if (stopped(task) || !self)
                        co_return;
                    if (failed) {
                        if (self->sharingMeetingID_ == meetingId)
                            self->setSharing(self->sharingMeetingID_, *failed);
                    } else {
                        co_await self->refresh(false);
                        if (!self || stopped(task))
                            co_return;
                        self->setSharing(self->sharingMeetingID_,
                                         near ? nearDestination() : onTheWay());
                        initial = false;
                    }
                }
            }

            try {
                co_await clock.sleep(liveSharingInterval, task);
            } catch (const CancelledError&) {
                co_return;
            }
        }
    } catch (...) {
        qCInfo(lcLocation).noquote()
            << "live sharing stopped posting:" << causeOf(std::current_exception());
    }
}

QCoro::Task<> AppState::postLivePosition(QString meetingId, Position position) {
    const QPointer<AppState> self(this);
    const QJsonObject body{{QStringLiteral("lat"), position.latitude},
                           {QStringLiteral("lng"), position.longitude},
                           {QStringLiteral("label"), QStringLiteral("Live location")}};
    ++livePostsInFlight_[meetingId];
    // However the post ends, a stop waiting for it may go on.
    const auto settle = [self, meetingId] {
        if (!self)
            return;
        if (--self->livePostsInFlight_[meetingId] <= 0)
            self->livePostsInFlight_.remove(meetingId);
        for (const QPointer<QObject>& waiter : std::exchange(self->livePostWaiters_, {}))
            if (waiter)
                static_cast<Completion*>(waiter.data())->finish();
    };
    try {
        // The request is not cancelled with the loop: once sent, the server applies it, and a
        // stop must be able to wait for its answer.
        co_await authorized<OKResponse>(sharePath(meetingId), "PATCH", APIClient::json(body));
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

} // namespace rondevo
