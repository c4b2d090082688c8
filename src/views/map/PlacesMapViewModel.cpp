/*
 * Keeps the place pins, the friends and the selected place's card in step with one viewport,
 * region_. A change of the region, the applied search, the midpoint switch or the store's data
 * ends in updateSelection(), which works out the pins and everything derived from them. The camera
 * is moved by moveCamera(), which sets region_ itself and asks the map to follow, while
 * cameraMoved() takes in what the map reports. The position request is a coroutine that can end
 * after the screen has gone, so it checks alive_ before it uses the result.
 */
#include "PlacesMapViewModel.h"

#include "MapLinks.h"
#include "api/APIError.h"
#include "location/LocationService.h"
#include "logging/Logging.h"
#include "map/WebMercator.h"
#include "store/DetachedTask.h"

#include <QLocale>

#include <cmath>

namespace rondevo {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

GeoPoint homeOf(const Profile& profile) {
    return {profile.location.lat, profile.location.lng};
}

} // namespace

// Both row models are children of this object, so Qt frees them with it.
PlacesMapViewModel::PlacesMapViewModel(QObject* parent)
    : ScreenModel(parent)
    , pins_(new PinListModel(this))
    , friends_(new RowListModel({"id", "name", "latitude", "longitude"}, this)) {}

// The flag must be cleared before the service is freed: that can resume runLocate() from inside
// this destructor, and it must then leave without touching members.
PlacesMapViewModel::~PlacesMapViewModel() {
    *alive_ = false;
    location_.reset(); // a request still waiting ends as cancelled, and finds the screen gone
}

PlaceViewport PlacesMapViewModel::initialRegion() {
    static const PlaceViewport region =
        mercator::regionAround({defaultLatitude, defaultLongitude}, focusMetres, focusMetres);
    return region;
}

QString PlacesMapViewModel::countText() const {
    // With 80 pins out of 240 matches the text names both numbers; with 240 out of 240 it gives
    // only the total.
    if (shown_ < total_)
        return tr("Showing %1 of %2 places in this area. Zoom in to see more.")
            .arg(QLocale().toString(shown_), QLocale().toString(total_));
    return tr("%1 places in this area").arg(QLocale().toString(total_));
}

// --- state ----------------------------------------------------------------------------------

void PlacesMapViewModel::setSearch(const QString& search) {
    if (search == search_)
        return;
    search_ = search;
    emit searchChanged();

    // Each change of the text restarts the pause, so applySearch() runs once for a burst of
    // typing. Without a store there is no clock to time it, and only the text is kept.
    if (AppState* store = this->store())
        searchPause_.restart(store->clock(), [this] { applySearch(); });
}

void PlacesMapViewModel::setLanguage(const QString& language) {
    if (language == language_)
        return;
    language_ = language;
    emit languageChanged();
    emit valuesChanged(); // countText, in the new language's table
}

void PlacesMapViewModel::setSelected(const QString& id) {
    if (id == selected_)
        return;
    selected_ = id;
    emit selectedChanged();
    // selectedPlace notifies through valuesChanged, so its new values must be in place before that
    // signal.
    updateSelectedPlace();
    emit valuesChanged();
}

void PlacesMapViewModel::setMidpointOnly(bool on) {
    if (on == midpointOnly_)
        return;
    midpointOnly_ = on;
    emit midpointOnlyChanged();
    setSelected(QString());
    // Four radii show the whole circle with room around it: a radius of 1500 m gives a view 6000 m
    // across for a circle 3000 m wide.
    if (midpointOnly_ && center_)
        moveCamera(center_->point, center_->radius * 4, center_->radius * 4);
    else if (currentPosition_)
        moveCamera(*currentPosition_, focusMetres, focusMetres);
    // Needed when neither branch moved the camera, as with no midpoint and no known position: the
    // switch still changes which places count.
    updateSelection();
}

void PlacesMapViewModel::setLocating(bool locating) {
    if (locating == locating_)
        return;
    locating_ = locating;
    emit locatingChanged();
}

void PlacesMapViewModel::moveCamera(const GeoPoint& centre, double northSouthMetres,
                                    double eastWestMetres) {
    // Set here without waiting for the map's report, so the pins for the new area are chosen at
    // once.
    region_ = mercator::regionAround(centre, northSouthMetres, eastWestMetres);
    emit cameraRequested(centre.lat, centre.lng, northSouthMetres, eastWestMetres);
    updateSelection();
}

void PlacesMapViewModel::cameraMoved(double latitude, double longitude, double latitudeDelta,
                                     double longitudeDelta) {
    const PlaceViewport region{{latitude, longitude}, latitudeDelta, longitudeDelta};
    if (region == region_)
        return;
    region_ = region;
    updateSelection();
}

void PlacesMapViewModel::userMoved() {
    if (userMovedMap_)
        return;
    // Stays true for the life of this model. runLocate() reads it to leave the camera where the
    // user put it.
    userMovedMap_ = true;
    emit userMovedMapChanged();
}

// --- appearing and locating -----------------------------------------------------------------

void PlacesMapViewModel::appear() {
    if (store() && store()->data().currentUser) {
        const GeoPoint home = homeOf(*store()->data().currentUser);
        // Without a usable home the camera stays where it is until a position arrives.
        if (home.isUsable())
            moveCamera(home, focusMetres, focusMetres);
    }
    locate(false);
}

void PlacesMapViewModel::locate(bool recenter) {
    // One request at a time: a call made while one is running is dropped, together with its
    // recenter.
    if (locating_)
        return;
    // Set before the task starts, because runLocate() may finish without ever waiting, and its
    // setLocating(false) has to come last.
    setLocating(true);
    runDetached(nullptr, runLocate(recenter));
}

QCoro::Task<> PlacesMapViewModel::runLocate(bool recenter) {
    // The coroutine holds its own share of the flag, so it can still read it when this object is
    // gone. After the co_await, members may be used only once the flag has been checked.
    const std::shared_ptr<bool> alive = alive_;
    std::optional<GeoPoint> position;
    try {
        // Made on first use: opening the platform's position service is not free.
        if (!location_ && store())
            location_ = store()->makeLocationService();
        if (!location_)
            throw CancelledError(); // no store, so no position service
        const Position found = co_await location_->current();
        position = GeoPoint{found.latitude, found.longitude};
    } catch (const std::exception& failure) {
        // Whatever went wrong, the user gets one notice and a map that still works.
        qCInfo(lcMap).noquote() << "no position for the places map:" << causeOf(failure);
    }
    if (!*alive)
        co_return; // the screen has gone: the result is dropped
    // A failed request and an unusable position end alike. A currentPosition_ from an earlier
    // request is kept.
    if (!position || !position->isUsable()) {
        locationMessage_ = tr("Current location unavailable. You can move the map or search.");
        emit positionChanged();
        setLocating(false);
        co_return;
    }
    currentPosition_ = *position;
    locationMessage_.clear();
    emit positionChanged();
    // A position that arrives late must not pull the map away from a user who has moved it, typed
    // a search or switched to the midpoint. recenter overrides all three.
    const bool keepCamera =
        !recenter && (userMovedMap_ || !search_.trimmed().isEmpty() || midpointOnly_);
    if (!keepCamera)
        moveCamera(*position, focusMetres, focusMetres);
    setLocating(false);
}

// --- search ---------------------------------------------------------------------------------

void PlacesMapViewModel::applySearch() {
    appliedQuery_ = PlaceQuery(search_.toStdString());
    if (store()) {
        // Looks for the match nearest the current centre, which may lie outside the visible
        // region; hence the jump of the camera.
        const std::optional<Place> nearest =
            PlaceViewport::nearestMatch(store()->catalogue(), appliedQuery_, region_.center,
                                        midpointOnly_ ? center_ : std::nullopt);
        if (nearest) {
            setSelected(QString());
            moveCamera({nearest->lat, nearest->lng}, focusMetres, focusMetres);
            return; // which selected the pins around it
        }
    }
    // With no match the camera stays, but appliedQuery_ has changed, so the pins must be chosen
    // again.
    updateSelection();
}

// --- derived values -------------------------------------------------------------------------

void PlacesMapViewModel::rebuild() {
    std::optional<MeetingCenter> center;
    if (store()) {
        const AppData& data = store()->data();
        std::vector<GeoPoint> homes;
        if (data.currentUser)
            homes.push_back(homeOf(*data.currentUser));
        for (const Profile& friendProfile : data.friends)
            homes.push_back(homeOf(friendProfile));
        center = MeetingCenter::from(homes);
    }
    // Replaced even when empty, so that a midpoint does not outlive the homes it came from.
    center_ = center;
    updateSelection();
}

void PlacesMapViewModel::updateSelection() {
    // Gives the reference below something to bind to when there is no store, so old pins are
    // cleared along the usual path.
    static const PlaceCatalogue noPlaces;
    const PlaceCatalogue& catalogue = store() ? store()->catalogue() : noPlaces;
    PlaceViewport::Selection selection =
        region_.selection(catalogue, appliedQuery_, midpointOnly_ ? center_ : std::nullopt,
                          PlaceViewport::defaultLimit);
    // Counted before the places are moved into pins_, after which the vector's size can't be
    // relied on.
    shown_ = int(selection.places.size());
    total_ = selection.total;
    pins_->setPlaces(std::move(selection.places));
    updateFriends();
    // Has to follow setPlaces(), because it looks the selected id up among the pins now shown.
    updateSelectedPlace();
    emit valuesChanged();
}

void PlacesMapViewModel::updateFriends() {
    QList<QVariantMap> rows;
    if (store()) {
        for (const Profile& friendProfile : store()->data().friends) {
            // The limit counts rows, not friends looked at: those outside the region use up none
            // of it.
            if (rows.size() >= friendLimit)
                break;
            const GeoPoint home = homeOf(friendProfile);
            if (!region_.contains(home))
                continue;
            rows.append({{"id", text(friendProfile.id)},
                         {"name", text(friendProfile.name)},
                         {"latitude", home.lat},
                         {"longitude", home.lng}});
        }
    }
    friends_->setRows(std::move(rows));
}

void PlacesMapViewModel::updateSelectedPlace() {
    // Emptied first, so a place that is no longer among the pins loses its card. selected_ is
    // kept, and the card comes back when the place is shown again.
    selectedPlace_.clear();
    if (selected_.isEmpty())
        return;
    const std::string id = selected_.toStdString();
    for (const Place& place : pins_->places()) {
        if (place.id != id)
            continue;
        // A label given with the place wins over the number; without one, a rating of 4 reads
        // "4.0".
        selectedPlace_ = {
            {"id", text(place.id)},
            {"name", text(place.name)},
            {"address", text(place.address)},
            {"category", text(place.category)},
            {"ratingText", place.ratingLabel ? text(*place.ratingLabel)
                                             : QString::asprintf("%.1f", place.rating)},
            {"latitude", place.lat},
            {"longitude", place.lng},
        };
        return;
    }
}

void PlacesMapViewModel::openDirections() const {
    if (selectedPlace_.isEmpty())
        return;
    MapLinks::openDirections(selectedPlace_.value("latitude").toDouble(),
                             selectedPlace_.value("longitude").toDouble(),
                             selectedPlace_.value("name").toString());
}

} // namespace rondevo
