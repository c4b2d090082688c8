/*
 * Holds the editable copies behind the profile form and carries out its actions through the store,
 * the device position and the geocoder. rebuild() takes over the snapshot's user and, when the id
 * changes, has syncProfileState() fill or clear the fields; populatedIdentity_ records whose
 * values they hold, which protects unsaved typing. An action usually goes from its QML slot
 * through a coroutine to run(), which starts the matching body inside write(), so that an
 * exception thrown there ends as an alert. The screen or the store may go away during a co_await,
 * hence the QPointer checks after it.
 */
#include "profile/ProfileViewModel.h"

#include "api/OffThread.h"
#include "components/Keyboard.h"
#include "geocoding/NominatimGeocoder.h"
#include "location/LocationService.h"
#include "logging/Logging.h"
#include "profile/AvatarPhoto.h"
#include "profile/CoordinateText.h"
#include "store/DetachedTask.h"
#include "store/RecordValues.h"

#include <QJsonObject>

namespace rondevo {

using RecordValues::text;

namespace {

// The failures this screen words itself; the root view's alert shows their translations.
[[maybe_unused]] constexpr const char* ownMessages[] = {
    QT_TRANSLATE_NOOP("Messages", "No address found. Try a more specific address."),
    QT_TRANSLATE_NOOP("Messages", "Unable to read this image."),
    QT_TRANSLATE_NOOP("Messages", "Unable to encode this image."),
    // Raised by the store when the desktop refuses notifications as reminders are turned on.
    QT_TRANSLATE_NOOP("Messages",
                      "Allow notifications in your system settings to receive reminders."),
};

} // namespace

ProfileViewModel::ProfileViewModel(QObject* parent)
    : ScreenModel(parent)
    , addressMatches_(new GadgetRowModel<AddressMatchRow>(this)) {
    connect(this, &ScreenModel::storeChanged, this, [this] {
        // A screen's position source and geocoder belong to the store they were made for.
        location_.reset();
        if (!geocoderGiven_)
            geocoder_.reset();
        // loading() also depends on the store's refresh but notifies through busyChanged, so the
        // store's signal is passed on as this one. Without it the spinner would miss a refresh
        // started elsewhere.
        if (store())
            connect(store(), &AppState::refreshingChanged, this, &ProfileViewModel::busyChanged);
    });
    // The buttons are offered only while no write runs.
    connect(this, &ScreenModel::busyChanged, this, &ProfileViewModel::formChanged);
}

// Defined here because deleting location_ needs the complete LocationService, which the header
// only declares.
ProfileViewModel::~ProfileViewModel() = default;

void ProfileViewModel::setGeocoder(Geocoder* geocoder) {
    // Not owned: the test that gives it keeps it alive.
    geocoder_ = std::shared_ptr<Geocoder>(geocoder, [](Geocoder*) {});
    // Null gives the choice back: geocoder() then builds the default one, and a change of store
    // drops it again.
    geocoderGiven_ = geocoder != nullptr;
}

// Built on first use and kept until the store changes. The result is null when there is neither a
// given geocoder nor a store.
std::shared_ptr<Geocoder> ProfileViewModel::geocoder() {
    if (!geocoder_ && store())
        geocoder_ = std::make_shared<NominatimGeocoder>(
            *store(), NominatimGeocoder::configuredRoot(store()->api().baseURL()));
    return geocoder_;
}

// The service belongs to this object; callers get a plain pointer, null without a store.
LocationService* ProfileViewModel::location() {
    if (!location_ && store())
        location_ = store()->makeLocationService();
    return location_.get();
}

// The saved name, as opposed to name_, which follows the typing.
QString ProfileViewModel::profileName() const {
    return user_ ? text(user_->name) : QString();
}

// Read from the session, not from user_, so it can be shown before a profile has loaded.
QString ProfileViewModel::email() const {
    return store() && store()->session() ? text(store()->session()->user.email) : QString();
}

QVariantMap ProfileViewModel::person() const {
    return user_ ? RecordValues::profile(*user_) : QVariantMap();
}

// Like the other setters, it signals only a real change, so a QML field that writes back the value
// it was just given starts no further round of updates.
void ProfileViewModel::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit formChanged();
}

void ProfileViewModel::setAddress(const QString& address) {
    if (address == address_)
        return;
    address_ = address;
    emit formChanged();
}

void ProfileViewModel::setLatitude(const QString& latitude) {
    if (latitude == latitude_)
        return;
    latitude_ = latitude;
    emit formChanged();
}

void ProfileViewModel::setLongitude(const QString& longitude) {
    if (longitude == longitude_)
        return;
    longitude_ = longitude;
    emit formChanged();
}

// The switches change only the local settings_; saveSettings() later sends them together.
void ProfileViewModel::setShareMyLocation(bool on) {
    if (on == settings_.shareMyLocation)
        return;
    settings_.shareMyLocation = on;
    emit formChanged();
}

void ProfileViewModel::setMeetingInvites(bool on) {
    if (on == settings_.meetingInvites)
        return;
    settings_.meetingInvites = on;
    emit formChanged();
}

void ProfileViewModel::setPollReminders(bool on) {
    if (on == settings_.pollReminders)
        return;
    settings_.pollReminders = on;
    emit formChanged();
}

void ProfileViewModel::setPrivateAccount(bool on) {
    if (on == settings_.privateAccount)
        return;
    settings_.privateAccount = on;
    emit formChanged();
}

bool ProfileViewModel::loading() const {
    return busy() || (store() && store()->refreshing());
}

namespace {

// A coordinate as typed, when it is one within its range (±90 latitude, ±180 longitude).
std::optional<double> degrees(const QString& text, double limit) {
    // An unreadable text and a number out of range both come back as none; locationProblem()
    // parses again to tell them apart.
    const std::optional<double> value = CoordinateText::parse(text);
    // The limits themselves count as valid: with a limit of 90, -90 passes and 90.5 does not.
    if (value && std::abs(*value) <= limit)
        return value;
    return std::nullopt;
}

} // namespace

// The optionals are tested for holding a value, not for being nonzero, so latitude 0 on the
// equator can be saved.
bool ProfileViewModel::canSaveLocation() const {
    return !busy() && hasUser() && !address_.isEmpty() && degrees(latitude_, 90) &&
           degrees(longitude_, 180);
}

QString ProfileViewModel::locationProblem() const {
    // Only two blank fields count as nothing typed. With "10.7" and a blank longitude the first
    // message below appears; with "91" and "106.7" the second does.
    if (latitude_.trimmed().isEmpty() && longitude_.trimmed().isEmpty())
        return {};
    const std::optional<double> latitude = CoordinateText::parse(latitude_);
    const std::optional<double> longitude = CoordinateText::parse(longitude_);
    if (!latitude || !longitude)
        return tr("Type the latitude and the longitude in degrees, such as 10.7769 and 106.7009.");
    if (!degrees(latitude_, 90) || !degrees(longitude_, 180))
        return tr("The latitude goes from -90 to 90 degrees, the longitude from -180 to 180.");
    return {};
}

bool ProfileViewModel::nativeReminders() const {
    return nativeReminders_;
}

// user_ has to be updated before the id check at the end, because syncProfileState() fills the
// fields from it.
void ProfileViewModel::rebuild() {
    const AppState* store = this->store();
    std::optional<Profile> user = store ? store->data().currentUser : std::nullopt;
    if (user != user_) {
        user_ = std::move(user);
        emit userChanged();
    } else {
        emit userChanged(); // the e-mail line follows the session
    }
    // Without a store the reminders count as off.
    const bool reminders = store && store->nativeReminders();
    if (reminders != nativeReminders_) {
        nativeReminders_ = reminders;
        emit nativeRemindersChanged();
    }
    const std::optional<QString> id =
        user_ ? std::optional<QString>(text(user_->id)) : std::nullopt;
    // Both ids start as none, so the first snapshot with a user fills the form. Later snapshots of
    // the same user stop here.
    if (id != lastSeenId_) {
        lastSeenId_ = id;
        syncProfileState();
    }
}

// Overwrites the fields without asking whose they are and leaves populatedIdentity_ alone; the
// caller decides when that is right and records the identity afterwards.
void ProfileViewModel::populate() {
    if (!user_)
        return;
    name_ = text(user_->name);
    address_ = text(user_->location.area);
    // An account that never set a position has 0/0 and no area: blank fields to fill, not a
    // place in the Gulf of Guinea.
    const UserLocation& location = user_->location;
    // All three must be missing: a position of 0/0 with a named area is kept and shown as "0.0"
    // and "0.0".
    const bool unset = location.lat == 0 && location.lng == 0 && location.area.empty();
    latitude_ = unset ? QString() : CoordinateText::format(location.lat);
    longitude_ = unset ? QString() : CoordinateText::format(location.lng);
    // A user record without settings gets the defaults, so the switches do not keep an earlier
    // user's choices.
    settings_ = user_->settings.value_or(ProfileSettings::defaults);
    emit formChanged();
}

// The search matches go too, or the next user could pick an address from the previous one's
// search.
void ProfileViewModel::clearProfileFields() {
    name_.clear();
    address_.clear();
    latitude_.clear();
    longitude_.clear();
    settings_ = ProfileSettings::defaults;
    setMatches({});
    emit formChanged();
}

// Going from user A to A changes nothing, from A to B refills the fields, from A to nobody clears
// them, and from nobody to nobody does nothing.
void ProfileViewModel::syncProfileState() {
    const std::optional<QString> id =
        user_ ? std::optional<QString>(text(user_->id)) : std::nullopt;
    if (id) {
        if (populatedIdentity_ == id)
            return; // the user's unsaved edits stay
        populate();
    } else {
        if (!populatedIdentity_)
            return;
        clearProfileFields();
    }
    populatedIdentity_ = id;
}

// matches_ and the rows are replaced together and in the same order, since selectMatch() uses a
// row's position to find its coordinates. A row's id is that position as text, starting at "0".
void ProfileViewModel::setMatches(const std::vector<GeocodedPlace>& places) {
    matches_ = places;
    QList<AddressMatchRow> rows;
    for (std::size_t i = 0; i < matches_.size(); ++i)
        rows.append({QString::number(i), matches_[i].name, matches_[i].title});
    addressMatches_->setRows(std::move(rows));
}

void ProfileViewModel::selectMatch(int index) {
    // The index comes from QML, so one that no longer fits the current matches is ignored.
    if (index < 0 || std::size_t(index) >= matches_.size())
        return;
    const GeocodedPlace match = matches_[std::size_t(index)];
    latitude_ = CoordinateText::format(match.latitude);
    longitude_ = CoordinateText::format(match.longitude);
    // The title is preferred, then the name; when both are empty the typed address stays.
    if (!match.title.isEmpty())
        address_ = match.title;
    else if (!match.name.isEmpty())
        address_ = match.name;
    // The choice is made, so the list of answers is emptied.
    setMatches({});
    emit formChanged();
}

// Needs a store, whose user id fills the route.
QString ProfileViewModel::profilePath(api::Route route) const {
    return APIClient::path(route, {store()->userID()});
}

// Overlap::Allowed lets this action start while another is still running.
QCoro::Task<> ProfileViewModel::run(std::function<QCoro::Task<>()> body) {
    Operation operation = [this, body] { return afterKeyboard(body); };
    co_await write(std::move(operation), Failure::Alert, Overlap::Allowed);
}

// body is held by value in the coroutine's frame, so it and what it captured last through the
// wait. If the screen goes away meanwhile, the body is not started, because it would use a dead
// object.
QCoro::Task<> ProfileViewModel::afterKeyboard(std::function<QCoro::Task<>()> body) {
    const QPointer<ProfileViewModel> alive(this);
    co_await Keyboard::dismiss();
    if (alive)
        co_await body();
}

// --- the actions QML starts -------------------------------------------------------------------

void ProfileViewModel::refresh() {
    // The slot returns at once; the coroutine goes on by itself.
    runDetached(store(), runRefresh());
}

void ProfileViewModel::retryLoadProfile() {
    runDetached(store(), runRetryLoadProfile());
}

void ProfileViewModel::saveName() {
    runDetached(store(), runSaveName());
}

void ProfileViewModel::findAddress() {
    runDetached(store(), runFindAddress());
}

void ProfileViewModel::currentLocation() {
    runDetached(store(), runCurrentLocation());
}

void ProfileViewModel::saveLocation() {
    runDetached(store(), runSaveLocation());
}

void ProfileViewModel::saveSettings() {
    runDetached(store(), runSaveSettings());
}

void ProfileViewModel::enableReminders() {
    runDetached(store(), runEnableReminders());
}

void ProfileViewModel::updateAvatar(const QUrl& file) {
    if (file.isEmpty())
        return;
    runDetached(store(),
                runUpdateAvatar(file.isLocalFile() ? file.toLocalFile() : file.toString()));
}

void ProfileViewModel::disableReminders() {
    if (!store())
        return;
    store()->disableReminders();
    // Reads the preference back from the store so that the switch on screen follows.
    rebuild();
}

void ProfileViewModel::signOut() {
    // Only raises the store's confirmation flag; nobody is signed out here.
    if (store())
        store()->setConfirmLogout(true);
}

// --- their bodies ----------------------------------------------------------------------------

QCoro::Task<> ProfileViewModel::runRefresh() {
    const QPointer<ProfileViewModel> alive(this);
    co_await ScreenModel::runRefresh();
    if (!alive)
        co_return;
    // The server's values replace whatever was being typed.
    populate();
    // syncProfileState() would have kept the same user's typing, so populate() is called directly
    // and the identity is recorded here by hand. Later syncs then see the fields as already
    // filled.
    populatedIdentity_ = user_ ? std::optional<QString>(text(user_->id)) : std::nullopt;
}

QCoro::Task<> ProfileViewModel::runRetryLoadProfile() {
    const QPointer<AppState> store = this->store();
    if (!store)
        co_return;
    // Captures the store and not the screen, because the reload needs nothing from this object.
    Operation operation = [store] { return store->refresh(true); };
    const bool loaded = co_await write(std::move(operation), Failure::Alert, Overlap::Allowed);
    // After a failed reload the typed values stay.
    if (loaded && user_) {
        populate();
        populatedIdentity_ = text(user_->id);
    }
}

// The lambda merely starts the member coroutine. run() calls it after the keyboard is gone, so the
// body reads name_ as it is then.
QCoro::Task<> ProfileViewModel::runSaveName() {
    std::function<QCoro::Task<>()> body = [this] { return saveNameBody(); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::saveNameBody() {
    const QJsonObject fields{{QStringLiteral("fullName"), name_}};
    co_await store()->mutate(profilePath(api::Route::renameProfile), "PATCH", fields);
}

QCoro::Task<> ProfileViewModel::runFindAddress() {
    std::function<QCoro::Task<>()> body = [this] { return findAddressBody(); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::findAddressBody() {
    const QPointer<ProfileViewModel> alive(this);
    // This shared copy keeps the geocoder alive through the search, even if a change of store
    // resets geocoder_ meanwhile.
    const std::shared_ptr<Geocoder> geocoder = this->geocoder();
    // A copy, so typing during the search does not alter what is being asked.
    const QString query = address_;
    std::vector<GeocodedPlace> found = co_await geocoder->search(query, maxAddressMatches);
    if (!alive)
        co_return;
    // The limit was only a request to the geocoder; the cut makes sure the list never exceeds it.
    if (found.size() > std::size_t(maxAddressMatches))
        found.resize(std::size_t(maxAddressMatches));
    // Done before the throw below, so an empty answer also removes the rows of an earlier search.
    setMatches(found);
    if (found.empty())
        throw APIError(0, QStringLiteral("No address found. Try a more specific address."));
}

QCoro::Task<> ProfileViewModel::runCurrentLocation() {
    std::function<QCoro::Task<>()> body = [this] { return currentLocationBody(); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::currentLocationBody() {
    const QPointer<ProfileViewModel> alive(this);
    LocationService* service = location();
    const std::shared_ptr<Geocoder> geocoder = this->geocoder();
    if (!service || !geocoder)
        co_return;
    // If no position can be had, the exception leaves here before any field has changed.
    const Position here = co_await service->current();
    if (!alive)
        co_return;
    // The coordinates are shown before the place is named, so they appear without waiting for the
    // second request and remain if it fails.
    latitude_ = CoordinateText::format(here.latitude);
    longitude_ = CoordinateText::format(here.longitude);
    emit formChanged();

    QString named;
    try {
        const std::vector<GeocodedPlace> places =
            co_await geocoder->reverse(here.latitude, here.longitude);
        if (!places.empty()) {
            const GeocodedPlace& place = places.front();
            QStringList parts;
            // Empty parts are skipped to avoid stray commas: a name "Market", no locality and the
            // area "Hanoi" give "Market, Hanoi".
            for (const QString& part : {place.name, place.locality, place.administrativeArea}) {
                if (!part.isEmpty())
                    parts.append(part);
            }
            named = parts.join(QStringLiteral(", "));
        }
    } catch (const std::exception& failure) {
        // Without a name the coordinates say where it is; the position itself was found.
        qCInfo(lcLocation).noquote() << "the position was not named:" << causeOf(failure);
    }
    // Checked again because the naming request was another wait; both its success and its failure
    // arrive here.
    if (!alive)
        co_return;
    // Covers a failed request, an empty answer and a place with no usable parts. 10.7769 and
    // 106.7009 give "Current location (10.77690, 106.70090)".
    if (named.isEmpty())
        named = tr("Current location (%1, %2)")
                    .arg(QString::number(here.latitude, 'f', 5),
                         QString::number(here.longitude, 'f', 5));
    address_ = named;
    emit formChanged();
}

QCoro::Task<> ProfileViewModel::runSaveLocation() {
    const std::optional<double> latitude = degrees(latitude_, 90);
    const std::optional<double> longitude = degrees(longitude_, 180);
    // An unparsable coordinate never reaches the server, and is no action either.
    if (!latitude || !longitude)
        co_return;
    // The checked numbers travel by value, so an edit made while the keyboard goes away cannot
    // replace them with unchecked text.
    const double lat = *latitude;
    const double lng = *longitude;
    std::function<QCoro::Task<>()> body = [this, lat, lng] { return saveLocationBody(lat, lng); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::saveLocationBody(double latitude, double longitude) {
    // The coordinates go out as JSON numbers, not as the text of the fields.
    const QJsonObject fields{{QStringLiteral("address"), address_},
                             {QStringLiteral("lat"), latitude},
                             {QStringLiteral("lng"), longitude}};
    co_await store()->mutate(profilePath(api::Route::setProfileLocation), "PATCH", fields);
}

QCoro::Task<> ProfileViewModel::runSaveSettings() {
    std::function<QCoro::Task<>()> body = [this] { return saveSettingsBody(); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::saveSettingsBody() {
    const QPointer<AppState> store = this->store();
    // Serialized before the request starts, so a switch flipped while it runs is not part of this
    // save.
    const QByteArray body = APIClient::body(settings_);
    co_await store->authorized<OKResponse>(profilePath(api::Route::setProfileSettings), "PATCH",
                                           body, QStringLiteral("application/json"));
    // The store may have gone during the request. The refresh lets the snapshot catch up with the
    // saved settings; as the user is the same, the form is not refilled.
    if (store)
        co_await store->refresh(false);
}

QCoro::Task<> ProfileViewModel::runEnableReminders() {
    std::function<QCoro::Task<>()> body = [this] { return enableRemindersBody(); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::enableRemindersBody() {
    const QPointer<ProfileViewModel> alive(this);
    std::exception_ptr failure;
    try {
        co_await store()->scheduleReminders(true);
    } catch (...) {
        // Held back so that rebuild() runs first; rethrown at the end, it still reaches the alert.
        failure = std::current_exception();
    }
    if (alive)
        rebuild(); // the preference is on once permission was given, even if planning failed
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ProfileViewModel::runUpdateAvatar(QString path) {
    std::function<QCoro::Task<>()> body = [this, path] { return updateAvatarBody(path); };
    co_await run(std::move(body));
}

QCoro::Task<> ProfileViewModel::updateAvatarBody(QString path) {
    // After the wait only the store is used, not this object, so the upload can go ahead when the
    // screen has been closed.
    const QPointer<AppState> store = this->store();
    // Decoding a camera's photo takes a moment: never on the thread that draws the window.
    auto jpeg = std::make_shared<QByteArray>();
    // The result and the error are shared with the worker, so their storage lasts as long as
    // either side needs it.
    auto failure = std::make_shared<std::exception_ptr>();
    // The exception is caught on the worker and rethrown after the wait, which brings a decoding
    // failure back into this coroutine and on to the alert.
    std::function<void()> work = [path, jpeg, failure] {
        try {
            *jpeg = AvatarPhoto::jpegFromFile(path);
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    co_await runOffThread(std::move(work), nullptr, nullptr);
    if (*failure)
        std::rethrow_exception(*failure);
    if (!store)
        co_return;
    co_await store->uploadAvatar(*jpeg);
}

} // namespace rondevo
