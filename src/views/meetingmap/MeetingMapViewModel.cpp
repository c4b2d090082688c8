/*
 * Shows one meeting on a map: its participants' shared positions, the confirmed place, the group
 * midpoint and the other places as pins. rebuild() derives all of this from the store's data,
 * while a move of the region only runs rebuildPins() over the catalogue the last rebuild left
 * behind. Between appeared() and disappeared() a coroutine keeps the store's data fresh. Sharing
 * and stopping run as detached writes, and neither starts while busy() holds.
 */
#include "meetingmap/MeetingMapViewModel.h"

#include "location/LocationService.h"
#include "logging/Logging.h"
#include "rules/MeetingRules.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"
#include "time/DateTools.h"

#include <QJsonObject>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace rondevo {

namespace {

using RecordValues::text;

// Serves both the destination's card and the rows of nearby_, so the coordinates appear under two
// pairs of keys.
QVariantMap placeValues(const Place& place) {
    return {{"id", text(place.id)},
            {"name", text(place.name)},
            {"address", text(place.address)},
            {"category", text(place.category)},
            {"lat", place.lat},
            {"lng", place.lng},
            {"image", text(place.image)},
            {"rating", place.rating},
            {"avgDistance", text(place.avgDistance)},
            // What the shared place card reads.
            {"latitude", place.lat},
            {"longitude", place.lng},
            {"ratingText", place.ratingLabel ? text(*place.ratingLabel)
                                             : QString::asprintf("%.1f", place.rating)}};
}

// disappeared() cancels the task and then frees it, so the loop may find a null pointer instead of
// a cancelled task. Both mean stop.
bool stopped(const QPointer<Cancellation>& task) {
    return !task || task->isCancelled();
}

QString sharePath(const QString& meetingId) {
    return APIClient::path(api::Route::shareLocation, {meetingId});
}

// A free function with its arguments by value, so its frame holds what it needs and does not reach
// into the screen. The store may go away during the wait for the position; then nothing is sent.
QCoro::Task<> shareHere(QPointer<AppState> store, LocationService* location, QString id) {
    const Position here = co_await location->current();
    if (!store)
        co_return;
    const QJsonObject body{{QStringLiteral("lat"), here.latitude},
                           {QStringLiteral("lng"), here.longitude},
                           {QStringLiteral("label"), QStringLiteral("Current location")}};
    co_await store->mutate(sharePath(id), "PATCH", body);
}

} // namespace

MeetingMapViewModel::MeetingMapViewModel(QObject* parent)
    : ScreenModel(parent)
    , region_(regionAround(defaultCenter, focusMetres))
    , pins_(new PinListModel(this))
    , markers_(new RowListModel({"id", "name", "lat", "lng"}, this))
    , members_(new RowListModel({"id", "name", "status", "updatedAt"}, this))
    , nearby_(new RowListModel({"id", "name", "address", "category", "lat", "lng", "image",
                                "rating", "avgDistance", "latitude", "longitude", "ratingText"},
                               this)) {
    // Live sharing changes outside the snapshot: the buttons follow it too.
    connect(this, &ScreenModel::storeChanged, this, [this] {
        // One signal passed on as another, with no rebuild: liveRunning() and liveStatus() ask the
        // store each time they are read.
        if (store())
            connect(store(), &AppState::sharingChanged, this, &MeetingMapViewModel::contentChanged);
    });
}

// location_ goes last because freeing it can resume a waiting share on the spot. By then the
// screen is closed and the reload loop cancelled.
MeetingMapViewModel::~MeetingMapViewModel() {
    close(); // a share that ends in here touches nothing of this screen
    disappeared();
    location_.reset(); // a share waiting for the position ends as cancelled, here
}

void MeetingMapViewModel::setMeetingID(const QString& id) {
    if (id == meetingID_)
        return;
    meetingID_ = id;
    // Tracks are keyed by user alone, so someone who is in both meetings would otherwise carry old
    // movements into the new one.
    tracks_.clear();
    // reload_ is set only while the screen is showing. Otherwise appeared() will register the new
    // id.
    if (reload_)
        watch(true);
    emit meetingIDChanged();
    rebuild();
}

// Remembers which store and meeting were told true, so that the same pair is told false later,
// even after meetingID_ has changed. Going from meeting A to B while shown sends A false, then B
// true.
void MeetingMapViewModel::watch(bool shown) {
    if (watchedStore_)
        watchedStore_->showingMeetingMap(watchedMeeting_, false);
    watchedStore_ = shown ? store() : nullptr;
    watchedMeeting_ = shown ? meetingID_ : QString();
    if (watchedStore_)
        watchedStore_->showingMeetingMap(watchedMeeting_, true);
}

void MeetingMapViewModel::setShowMidpoint(bool show) {
    if (show == showMidpoint_)
        return;
    showMidpoint_ = show;
    emit showMidpointChanged();
    // Without a midpoint, switching on falls back to the default focus, just as switching off
    // does.
    if (show && midpoint_)
        focus(midpoint_->point, midpoint_->radius * 4);
    else
        focus(defaultFocusCoordinate(), focusMetres);
    // nearby_ has rows only while the midpoint is shown, so the switch needs a full rebuild and
    // not just new pins.
    rebuild();
}

bool MeetingMapViewModel::destinationOnMap() const {
    return destination_ && GeoPoint{destination_->lat, destination_->lng}.isUsable();
}

QVariantMap MeetingMapViewModel::destinationValues() const {
    return destination_ ? placeValues(*destination_) : QVariantMap();
}

bool MeetingMapViewModel::sharing() const {
    if (!meeting_ || !store())
        return false;
    const MeetingMember* mine = memberRow(*meeting_, store()->userID().toStdString());
    return mine && mine->locationShare.has_value();
}

// permits() is given the current time, so the answer can change while the data stays the same.
// share() therefore asks again before it starts.
bool MeetingMapViewModel::shareEnabled() const {
    return !busy() && meeting_ && store() &&
           permits(*meeting_, store()->userID().toStdString(), MeetingAction::ShareLive,
                   store()->clock().now());
}

// Not the same as sharing(), which looks for a position stored in the user's member row. This asks
// whether the store is sharing live for this very meeting.
bool MeetingMapViewModel::liveRunning() const {
    return store() && !meetingID_.isEmpty() && store()->sharingMeetingID() == meetingID_;
}

QString MeetingMapViewModel::liveStatus() const {
    return liveRunning() ? store()->sharingStatus() : QString();
}

GeoPoint MeetingMapViewModel::defaultFocusCoordinate() const {
    // The first usable point wins: the confirmed place, then the user's home, then the fixed
    // default.
    if (destinationOnMap())
        return {destination_->lat, destination_->lng};
    if (store() && store()->data().currentUser) {
        const UserLocation& home = store()->data().currentUser->location;
        if (GeoPoint{home.lat, home.lng}.isUsable())
            return {home.lat, home.lng};
    }
    return defaultCenter;
}

PlaceViewport MeetingMapViewModel::regionAround(GeoPoint center, double metres) {
    // As high and as wide on the ground: a degree of longitude shrinks with the latitude.
    const double latitudeDelta = metres / geo::metresPerDegree;
    // At latitude 60 the cosine is 0.5, so the longitude delta is twice the latitude delta.
    // Towards a pole it grows without bound.
    const double longitudeDelta =
        metres / (geo::metresPerDegree * std::cos(center.lat * geo::pi / 180));
    return {center, latitudeDelta, longitudeDelta};
}

// Measures along the WGS84 ellipsoid. Inverse() takes degrees and writes the length in metres to
// its last argument.
double MeetingMapViewModel::geodesicMetres(GeoPoint from, GeoPoint to) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.lat, from.lng, to.lat, to.lng, metres);
    return metres;
}

QString MeetingMapViewModel::positionStatus(const std::optional<LocationShare>& share,
                                            const std::optional<Place>& destination) {
    if (!share)
        return QStringLiteral("Not sharing");
    // The sharer's own device saw the arrival: the position may be its last from just outside
    // the arrival radius of this screen.
    if (share->hasArrived())
        return QStringLiteral("Arrived");
    if (!destination)
        return QStringLiteral("Location shared");
    const double metres =
        geodesicMetres({share->lat, share->lng}, {destination->lat, destination->lng});
    // Tested from the inner limit outwards, each limit included. This needs arrivedMetres to be
    // below nearbyMetres, or "Nearby" could never be reached.
    if (metres <= arrivedMetres)
        return QStringLiteral("Arrived");
    if (metres <= nearbyMetres)
        return QStringLiteral("Nearby");
    return QStringLiteral("On the way");
}

void MeetingMapViewModel::moveTo(const PlaceViewport& region) {
    // When the map reports back the same region that focus() has set, the work ends here.
    if (region == region_)
        return;
    region_ = region;
    emit regionChanged();
    rebuildPins();
}

void MeetingMapViewModel::focus(GeoPoint center, double metres) {
    moveTo(regionAround(center, metres));
    // Sent even if moveTo() found nothing to change. On a first appearance with no destination or
    // home, region_ already equals the default, yet the map still has to be told.
    emit cameraRequested(center.lat, center.lng, metres, metres);
}

void MeetingMapViewModel::setRegion(double centerLat, double centerLng, double latitudeDelta,
                                    double longitudeDelta) {
    moveTo({{centerLat, centerLng}, latitudeDelta, longitudeDelta});
}

void MeetingMapViewModel::rebuild() {
    AppState* const store = this->store();
    meeting_ = store && !meetingID_.isEmpty() ? store->meeting(meetingID_) : std::nullopt;
    // Cleared first, so that an earlier destination does not stay when nothing is confirmed or the
    // confirmed id is not among the locations.
    destination_.reset();
    if (store && meeting_ && meeting_->confirmedLocationId)
        for (const Place& place : store->data().locations)
            if (place.id == *meeting_->confirmedLocationId) {
                destination_ = place;
                break;
            }

    // One position per participant: the shared one, else the home. A shared position that
    // cannot be used is dropped, not replaced by the home.
    std::vector<GeoPoint> positions;
    QList<QVariantMap> markers;
    QList<QVariantMap> members;
    if (store && meeting_)
        for (const MeetingMember& member : meeting_->participants()) {
            const QString id = text(member.userId);
            const QString name = store->name(id);
            QDateTime updatedAt;
            // -1 means there is no estimate; a real one is at least 1.
            int etaMinutes = -1;
            if (member.locationShare) {
                const LocationShare& share = *member.locationShare;
                positions.push_back({share.lat, share.lng});
                if (GeoPoint{share.lat, share.lng}.isUsable())
                    markers.append(
                        {{"id", id}, {"name", name}, {"lat", share.lat}, {"lng", share.lng}});
                // A share whose time can't be read keeps its marker but has no update time, adds
                // nothing to the track and gets no estimate.
                if (const std::optional<Instant> at = DateTools::isoDate(share.sharedAt)) {
                    updatedAt = QDateTime::fromMSecsSinceEpoch(
                        std::chrono::duration_cast<std::chrono::milliseconds>(
                            at->time_since_epoch())
                            .count());
                    // Tracks last from one rebuild to the next, so each gathers a person's
                    // positions over time. The first share starts an empty one.
                    ArrivalEstimator& track = tracks_[member.userId];
                    track.add(*at, {share.lat, share.lng});
                    // The estimate is rounded up to whole minutes: a count of 60 gives 1, 61 gives
                    // 2, and 0 is raised to 1.
                    if (destination_ && !share.hasArrived())
                        if (const auto eta = track.estimate({destination_->lat, destination_->lng},
                                                            store->clock().now()))
                            etaMinutes = int(std::max<std::int64_t>(1, (eta->count() + 59) / 60));
                }
            } else {
                // Once sharing ends the history is dropped, so a later share does not continue
                // from old positions.
                tracks_.erase(member.userId);
                // A home counts towards the midpoint but gets no marker. A participant who is not
                // among the users adds no position.
                for (const Profile& user : store->data().users)
                    if (user.id == member.userId) {
                        positions.push_back({user.location.lat, user.location.lng});
                        break;
                    }
            }
            members.append({{"id", id},
                            {"name", name},
                            {"status", positionStatus(member.locationShare, destination_)},
                            {"updatedAt", updatedAt},
                            {"etaMinutes", etaMinutes}});
        }
    midpoint_ = MeetingCenter::from(positions);
    markers_->setRows(std::move(markers));
    members_->setRows(std::move(members));

    // Stays empty while the midpoint is off, and setRows() still runs, so rows from before the
    // switch go away.
    QList<QVariantMap> nearby;
    if (showMidpoint_ && midpoint_ && store)
        for (const Place& place : midpoint_->nearby(store->data().locations))
            nearby.append(placeValues(place));
    nearby_->setRows(std::move(nearby));

    std::vector<Place> catalogue;
    if (store) {
        catalogue.reserve(store->data().locations.size());
        // The confirmed place is carried by destination_, so it is left out here and does not turn
        // up among the pins as well.
        const std::optional<std::string> confirmed =
            meeting_ ? meeting_->confirmedLocationId : std::nullopt;
        for (const Place& place : store->data().locations)
            if (!confirmed || place.id != *confirmed)
                catalogue.push_back(place);
    }
    // Prepared once per rebuild and then reused by every camera movement until the next one.
    pinCatalogue_.emplace(std::move(catalogue));
    rebuildPins();
    // rebuildPins() signals only when its counts change, so the members, midpoint and destination
    // need this signal of their own.
    emit contentChanged();
}

void MeetingMapViewModel::rebuildPins() {
    // The region can change before the first rebuild, when there is no catalogue to choose from
    // yet.
    if (!pinCatalogue_)
        return;
    PlaceViewport::Selection selection =
        region_.selection(*pinCatalogue_, PlaceQuery(), std::nullopt, pinLimit);
    // Compared before the old counts are overwritten. The signal is for the counts; the pins
    // themselves are updated through their own model.
    const bool changed = shown_ != int(selection.places.size()) || total_ != selection.total;
    shown_ = int(selection.places.size());
    total_ = selection.total;
    pins_->setPlaces(std::move(selection.places));
    if (changed)
        emit contentChanged();
}

void MeetingMapViewModel::appeared() {
    // Only the first appearance sets the camera; coming back to the screen keeps the region it was
    // left with.
    if (!initializedCamera_) {
        // What is known now decides: a destination that arrives later does not move the map.
        focus(defaultFocusCoordinate(), focusMetres);
        initializedCamera_ = true;
    }
    // A second appeared() without a disappeared() in between must not leave two loops reloading
    // side by side.
    if (reload_)
        reload_->cancel();
    // Has to exist before reloadLoop() is called, because the coroutine checks it at once.
    reload_ = std::make_unique<Cancellation>();
    watch(true);
    reloadLoop(reload_.get()); // runs on its own until disappeared()
}

void MeetingMapViewModel::disappeared() {
    watch(false);
    // reload_ is emptied before the cancel, so code that the cancel resumes already finds the
    // screen marked as not showing.
    if (auto task = std::exchange(reload_, nullptr))
        task->cancel();
}

QCoro::Task<> MeetingMapViewModel::reloadLoop(QPointer<Cancellation> task) {
    // Awaited by nobody: nothing may escape. The first reload runs at once, each later one
    // 10 seconds after the last ended; in the background it only keeps waking. While the
    // server pushes its changes, it reloads only as often as the store's safety poll.
    try {
        const QPointer<MeetingMapViewModel> self(this);
        std::optional<Instant> last;
        for (;;) {
            // Checked at the top and again after the refresh, because the screen can go or be
            // cancelled during either wait.
            if (!self || stopped(task))
                co_return;
            const QPointer<AppState> store = self->store();
            if (!store)
                co_return;
            Clock& clock = store->clock();
            if (store->foreground() && store->pollDue(last)) {
                // Noted before the refresh, so pollDue() counts from the start of a reload, not
                // from its end.
                last = clock.now();
                co_await store->refresh(false);
            }
            if (!self || stopped(task))
                co_return;
            try {
                // The sleep is given the task, so a cancel ends it early. That is the ordinary way
                // out and is not logged, unlike the failures caught below.
                co_await clock.sleep(reloadInterval, task);
            } catch (const CancelledError&) {
                co_return;
            }
        }
    } catch (...) {
        qCInfo(lcMap).noquote() << "the meeting map stopped reloading:"
                                << causeOf(std::current_exception());
    }
}

void MeetingMapViewModel::share() {
    if (!shareEnabled())
        return;
    runDetached(store(), runShare());
}

QCoro::Task<> MeetingMapViewModel::runShare() {
    const QPointer<AppState> store = this->store();
    if (!store)
        co_return;
    // Made on the first share and kept for later ones.
    if (!location_)
        location_ = store->makeLocationService();
    // Copied before the wait, so that a change of meetingID_ meanwhile can't send the position to
    // another meeting.
    const QString id = meetingID_;
    // Owned by the screen, whose destructor cancels the wait for the position.
    LocationService* const location = location_.get();
    // Everything is passed on as arguments, so the coroutine's frame does not rely on the lambda's
    // captures once it is suspended.
    Operation operation = [store, location, id] { return shareHere(store, location, id); };
    co_await write(std::move(operation));
}

void MeetingMapViewModel::stop() {
    // Does not ask permits(), unlike share(), so a share can still be ended when starting one is
    // no longer permitted.
    if (busy() || !store())
        return;
    runDetached(store(), runStop());
}

QCoro::Task<> MeetingMapViewModel::runStop() {
    const QPointer<AppState> store = this->store();
    const QString id = meetingID_;
    Operation operation = [store, id] { return store->stopLiveSharing(id); };
    co_await write(std::move(operation));
}

void MeetingMapViewModel::toggleLive() {
    AppState* const store = this->store();
    if (!store || busy())
        return;
    // Live sharing for some other meeting counts as not running here, so in that case a start is
    // requested.
    if (liveRunning()) {
        stop();
        return;
    }
    // Starting does not go through write(), so a failure it throws is turned into the store's
    // error message here.
    try {
        store->startLiveSharing(meetingID_);
    } catch (const std::exception& error) {
        store->setError(messageOf(error));
    }
}

} // namespace rondevo
