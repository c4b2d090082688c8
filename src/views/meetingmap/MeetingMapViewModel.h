#pragma once

#include "geo/MeetingCenter.h"
#include "geo/PlaceCatalogue.h"
#include "geo/PlaceViewport.h"
#include "map/PinListModel.h"
#include "rules/Arrival.h"
#include "screen/RowListModel.h"
#include "screen/ScreenModel.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rondevo {

class LocationService;

// The map of one meeting: its place (the destination), where each member last shared their
// position, the group's midpoint with the places near it, the catalogue pins in view, and the
// user's own sharing — a one-off share of the current position, and the store's live sharing.
// Everything is derived from the store on every change; while the screen is shown (appeared()
// until disappeared()) and the app is in the foreground it reloads the snapshot every 10
// seconds, so that the others move on the map (with the store's push channel open, only as a
// safety net: the channel's position events refresh it at once).
class MeetingMapViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool showMidpoint READ showMidpoint WRITE setShowMidpoint NOTIFY showMidpointChanged)
    Q_PROPERTY(bool available READ available NOTIFY contentChanged)
    Q_PROPERTY(bool hasDestination READ hasDestination NOTIFY contentChanged)
    Q_PROPERTY(bool destinationOnMap READ destinationOnMap NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap destination READ destinationValues NOTIFY contentChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY contentChanged)
    Q_PROPERTY(bool hasMidpoint READ hasMidpoint NOTIFY contentChanged)
    Q_PROPERTY(double midpointLat READ midpointLat NOTIFY contentChanged)
    Q_PROPERTY(double midpointLng READ midpointLng NOTIFY contentChanged)
    Q_PROPERTY(double midpointRadius READ midpointRadius NOTIFY contentChanged)
    Q_PROPERTY(bool shareEnabled READ shareEnabled NOTIFY contentChanged)
    Q_PROPERTY(bool liveRunning READ liveRunning NOTIFY contentChanged)
    Q_PROPERTY(QString liveStatus READ liveStatus NOTIFY contentChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY contentChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY contentChanged)
    Q_PROPERTY(double centerLat READ centerLat NOTIFY regionChanged)
    Q_PROPERTY(double centerLng READ centerLng NOTIFY regionChanged)
    Q_PROPERTY(double latitudeDelta READ latitudeDelta NOTIFY regionChanged)
    Q_PROPERTY(double longitudeDelta READ longitudeDelta NOTIFY regionChanged)
    Q_PROPERTY(QAbstractListModel* pins READ pins CONSTANT)
    Q_PROPERTY(QAbstractListModel* markers READ markers CONSTANT)
    Q_PROPERTY(QAbstractListModel* members READ members CONSTANT)
    Q_PROPERTY(QAbstractListModel* nearby READ nearby CONSTANT)

public:
    static constexpr std::chrono::seconds reloadInterval{10};
    static constexpr double focusMetres = 3000;
    static constexpr double arrivedMetres = 150;
    static constexpr double nearbyMetres = 800;
    static constexpr int pinLimit = 150;
    // The city's centre: where the map looks when nothing better is known.
    static constexpr GeoPoint defaultCenter{10.7769, 106.7009};

    explicit MeetingMapViewModel(QObject* parent = nullptr);
    ~MeetingMapViewModel() override;

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& id);
    bool showMidpoint() const { return showMidpoint_; }
    void setShowMidpoint(bool show);

    bool available() const { return meeting_.has_value(); }
    // The meeting's confirmed place when the catalogue holds it.
    bool hasDestination() const { return destination_.has_value(); }
    bool destinationOnMap() const;
    QVariantMap destinationValues() const;
    // The user has a shared position in this meeting.
    bool sharing() const;
    bool hasMidpoint() const { return midpoint_.has_value(); }
    double midpointLat() const { return midpoint_ ? midpoint_->point.lat : 0; }
    double midpointLng() const { return midpoint_ ? midpoint_->point.lng : 0; }
    double midpointRadius() const { return midpoint_ ? midpoint_->radius : 0; }
    // Sharing is for accepted participants of a meeting that is not completed.
    bool shareEnabled() const;
    // The store shares this meeting live.
    bool liveRunning() const;
    // The store's status line while it shares this meeting live (as its English key).
    QString liveStatus() const;
    int shownCount() const { return shown_; }
    int totalCount() const { return total_; }

    // The region the map shows (the viewport of the pins), and where the camera goes when the
    // screen moves it.
    const PlaceViewport& region() const { return region_; }
    double centerLat() const { return region_.center.lat; }
    double centerLng() const { return region_.center.lng; }
    double latitudeDelta() const { return region_.latitudeDelta; }
    double longitudeDelta() const { return region_.longitudeDelta; }

    // Catalogue places in view, without the destination: the pins every map shows.
    PinListModel* pins() const { return pins_; }
    // Members' shared positions that can be drawn. Roles: id (user id), name, lat, lng.
    RowListModel* markers() const { return markers_; }
    // Every participant. Roles: id, name, status ("Not sharing", "Location shared",
    // "Arrived", "Nearby", "On the way" as English keys), updatedAt (QDateTime; invalid when
    // unknown), etaMinutes (the estimated minutes to the place, whole and at least 1, from the
    // positions this screen has seen the member share; -1 when there is no estimate).
    RowListModel* members() const { return members_; }
    // The whole catalogue within the midpoint's radius, nearest first, while the midpoint is
    // shown. Roles as the destination's values.
    RowListModel* nearby() const { return nearby_; }

    // Where the map looks first: the destination, else the user's home, else the city.
    GeoPoint defaultFocusCoordinate() const;
    // A region `metres` high and wide around a point.
    static PlaceViewport regionAround(GeoPoint center, double metres);
    // The status word of a member's position; distances along the WGS 84 ellipsoid.
    static QString positionStatus(const std::optional<LocationShare>& share,
                                  const std::optional<Place>& destination);
    static double geodesicMetres(GeoPoint from, GeoPoint to);

    // The screen came into view: the camera's first placement and the reload loop.
    Q_INVOKABLE void appeared();
    // The screen went away: the reload loop stops (actions under way finish on their own).
    Q_INVOKABLE void disappeared();
    // The map's camera came to rest on this region.
    Q_INVOKABLE void setRegion(double centerLat, double centerLng, double latitudeDelta,
                               double longitudeDelta);
    // Shares the current position once ("Share my current location" / "Update ...").
    Q_INVOKABLE void share();
    // Takes the shared position down, ending live sharing of this meeting too.
    Q_INVOKABLE void stop();
    // "Start live sharing" / "Stop live sharing".
    Q_INVOKABLE void toggleLive();

    QCoro::Task<> runShare();
    QCoro::Task<> runStop();
    bool reloading() const { return reload_ != nullptr; }

signals:
    void meetingIDChanged();
    void showMidpointChanged();
    void contentChanged();
    void regionChanged();
    // The screen moves the map's camera to show this much ground around the point.
    void cameraRequested(double latitude, double longitude, double northSouthMetres,
                         double eastWestMetres);

protected:
    void rebuild() override;

private:
    void moveTo(const PlaceViewport& region);
    void focus(GeoPoint center, double metres);
    void rebuildPins();
    QCoro::Task<> reloadLoop(QPointer<Cancellation> task);

    QString meetingID_;
    bool showMidpoint_ = false;
    bool initializedCamera_ = false;
    std::optional<Meeting> meeting_;
    std::optional<Place> destination_;
    std::optional<MeetingCenter> midpoint_;
    PlaceViewport region_;
    int shown_ = 0;
    int total_ = 0;
    // The catalogue without the destination, prepared once per snapshot.
    std::optional<PlaceCatalogue> pinCatalogue_;
    std::unique_ptr<LocationService> location_;
    std::unique_ptr<Cancellation> reload_;
    // The positions each member shared while this meeting was on screen, by user id.
    std::map<std::string, ArrivalEstimator> tracks_;
    // The meeting this screen told the store it shows, and that store.
    void watch(bool shown);
    QPointer<AppState> watchedStore_;
    QString watchedMeeting_;
    PinListModel* pins_;
    RowListModel* markers_;
    RowListModel* members_;
    RowListModel* nearby_;
};

} // namespace rondevo
