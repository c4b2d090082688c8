#pragma once

#include "geocoding/Geocoder.h"
#include "profile/AddressMatchRow.h"
#include "records/Account.h"
#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace rondevo {

class LocationService;
namespace api {
enum class Route;
}

// The profile tab: who the signed-in user is, and the forms that change the name, the home
// location (typed, found by address search or taken from the device position), the privacy
// and notification switches, the avatar picture and the desktop meeting reminders.
//
// The fields are copies the user edits. They are filled from the snapshot's current user once,
// when the screen is shown (syncProfileState), and stay the user's until a pull to refresh, a
// retry, another user signing in or the user going away; a snapshot that only brings the same
// user again leaves the typing alone. Nothing is sent before a save button is pressed.
//
// Actions overlap freely (a photo upload starts even while a save runs), so `busy` counts the
// running ones and stays set until the last has ended.
class ProfileViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(QVariantMap person READ person NOTIFY userChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY formChanged)
    Q_PROPERTY(QString latitude READ latitude WRITE setLatitude NOTIFY formChanged)
    Q_PROPERTY(QString longitude READ longitude WRITE setLongitude NOTIFY formChanged)
    Q_PROPERTY(
        bool shareMyLocation READ shareMyLocation WRITE setShareMyLocation NOTIFY formChanged)
    Q_PROPERTY(bool meetingInvites READ meetingInvites WRITE setMeetingInvites NOTIFY formChanged)
    Q_PROPERTY(bool pollReminders READ pollReminders WRITE setPollReminders NOTIFY formChanged)
    Q_PROPERTY(bool privateAccount READ privateAccount WRITE setPrivateAccount NOTIFY formChanged)
    Q_PROPERTY(QAbstractListModel* addressMatches READ addressMatches CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY formChanged)
    Q_PROPERTY(bool canFindAddress READ canFindAddress NOTIFY formChanged)
    Q_PROPERTY(bool canSaveLocation READ canSaveLocation NOTIFY formChanged)
    // Why the typed coordinates cannot be saved, in words; empty when they can or are blank.
    Q_PROPERTY(QString locationProblem READ locationProblem NOTIFY formChanged)
    Q_PROPERTY(bool nativeReminders READ nativeReminders NOTIFY nativeRemindersChanged)

public:
    static constexpr int maxAddressMatches = 5;
    static constexpr int longestPhotoSide = 1600;

    explicit ProfileViewModel(QObject* parent = nullptr);
    ~ProfileViewModel() override;

    // The geocoder address search and the current location ask; by default the one this build
    // is configured with (NominatimGeocoder). Tests give a scripted one.
    void setGeocoder(Geocoder* geocoder);

    bool hasUser() const { return user_.has_value(); }
    QString profileName() const;
    QString email() const;
    // The current user as the avatar shows it (RecordValues::profile); empty without a user.
    QVariantMap person() const;

    QString name() const { return name_; }
    void setName(const QString& name);
    QString address() const { return address_; }
    void setAddress(const QString& address);
    QString latitude() const { return latitude_; }
    void setLatitude(const QString& latitude);
    QString longitude() const { return longitude_; }
    void setLongitude(const QString& longitude);
    const ProfileSettings& settings() const { return settings_; }
    bool shareMyLocation() const { return settings_.shareMyLocation; }
    void setShareMyLocation(bool on);
    bool meetingInvites() const { return settings_.meetingInvites; }
    void setMeetingInvites(bool on);
    bool pollReminders() const { return settings_.pollReminders; }
    void setPollReminders(bool on);
    bool privateAccount() const { return settings_.privateAccount; }
    void setPrivateAccount(bool on);

    // Rows {id, name, title}: the address search's matches, at most five.
    GadgetRowModel<AddressMatchRow>* addressMatches() const { return addressMatches_; }
    // The loading section's spinner: this screen's work or the store's refresh.
    bool loading() const;
    bool canSaveName() const { return !busy() && hasUser() && !name_.isEmpty(); }
    bool canFindAddress() const { return !busy() && hasUser() && !address_.isEmpty(); }
    bool canSaveLocation() const;
    QString locationProblem() const;
    bool nativeReminders() const;

    // Fills the fields from the current user unless they already hold that user's values.
    Q_INVOKABLE void syncProfileState();
    // Pull to refresh: reloads everything, then the fields take the server's values.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retryLoadProfile();
    Q_INVOKABLE void saveName();
    Q_INVOKABLE void findAddress();
    Q_INVOKABLE void selectMatch(int index);
    Q_INVOKABLE void currentLocation();
    Q_INVOKABLE void saveLocation();
    Q_INVOKABLE void saveSettings();
    Q_INVOKABLE void enableReminders();
    Q_INVOKABLE void disableReminders();
    // A picture chosen in the file dialog: made into the avatar and uploaded.
    Q_INVOKABLE void updateAvatar(const QUrl& file);
    Q_INVOKABLE void signOut();

    // The same actions for tests, which await them. Failures go to the store's error.
    QCoro::Task<> runRefresh();
    QCoro::Task<> runRetryLoadProfile();
    QCoro::Task<> runSaveName();
    QCoro::Task<> runFindAddress();
    QCoro::Task<> runCurrentLocation();
    QCoro::Task<> runSaveLocation();
    QCoro::Task<> runSaveSettings();
    QCoro::Task<> runEnableReminders();
    QCoro::Task<> runUpdateAvatar(QString path);

signals:
    void userChanged();
    void formChanged();
    void nativeRemindersChanged();

protected:
    void rebuild() override;

private:
    // Runs an action's body as a write beside the others: keyboard away first, failure to the
    // store's alert.
    QCoro::Task<> run(std::function<QCoro::Task<>()> body);
    QCoro::Task<> afterKeyboard(std::function<QCoro::Task<>()> body);
    QCoro::Task<> saveNameBody();
    QCoro::Task<> findAddressBody();
    QCoro::Task<> currentLocationBody();
    QCoro::Task<> saveLocationBody(double latitude, double longitude);
    QCoro::Task<> saveSettingsBody();
    QCoro::Task<> enableRemindersBody();
    QCoro::Task<> updateAvatarBody(QString path);

    void populate();
    void clearProfileFields();
    void setMatches(const std::vector<GeocodedPlace>& places);
    std::shared_ptr<Geocoder> geocoder();
    LocationService* location();
    QString profilePath(api::Route route) const;

    std::optional<Profile> user_;
    std::optional<QString> populatedIdentity_;
    QString name_;
    QString address_;
    QString latitude_;
    QString longitude_;
    ProfileSettings settings_ = ProfileSettings::defaults;
    std::vector<GeocodedPlace> matches_;
    GadgetRowModel<AddressMatchRow>* addressMatches_;
    bool nativeReminders_ = false;

    // Shared with the searches it runs, which may outlive the screen.
    std::shared_ptr<Geocoder> geocoder_;
    bool geocoderGiven_ = false;
    std::optional<QString> lastSeenId_;
    std::unique_ptr<LocationService> location_;
    QPointer<AppState> locationStore_;
};

} // namespace rondevo
