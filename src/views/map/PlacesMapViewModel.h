#pragma once

#include "PinListModel.h"
#include "api/Cancellation.h"
#include "geo/MeetingCenter.h"
#include "geo/PlaceViewport.h"
#include "screen/RowListModel.h"
#include "screen/ScreenModel.h"
#include "screen/TypingPause.h"

#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace rondevo {

class LocationService;

// The places map: the catalogue browser with a search that jumps the camera to the nearest
// match, the user's friends and own position, and the group midpoint with only the places near
// it. The map reports where it came to rest (cameraMoved) and whether the user moved it; the
// model decides which pins show (PlaceViewport::selection over the store's prepared catalogue)
// and asks the map to move (cameraRequested). The selection is worked out when the region, the
// search (once typing pauses), the midpoint switch or the catalogue change — once per camera
// movement, never per frame. The position comes from the app's LocationService.
class PlacesMapViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // The interface language ("vi", "en"); the screen binds it, so the count's text follows a
    // change of language at once, not only the next movement of the map.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool midpointOnly READ midpointOnly WRITE setMidpointOnly NOTIFY midpointOnlyChanged)
    Q_PROPERTY(bool locating READ locating NOTIFY locatingChanged)
    Q_PROPERTY(QString locationMessage READ locationMessage NOTIFY positionChanged)
    Q_PROPERTY(bool hasCurrentPosition READ hasCurrentPosition NOTIFY positionChanged)
    Q_PROPERTY(double currentLatitude READ currentLatitude NOTIFY positionChanged)
    Q_PROPERTY(double currentLongitude READ currentLongitude NOTIFY positionChanged)
    Q_PROPERTY(bool userMovedMap READ userMovedMap NOTIFY userMovedMapChanged)
    Q_PROPERTY(bool midpointAvailable READ midpointAvailable NOTIFY valuesChanged)
    Q_PROPERTY(bool showsMidpoint READ showsMidpoint NOTIFY valuesChanged)
    Q_PROPERTY(double midpointLatitude READ midpointLatitude NOTIFY valuesChanged)
    Q_PROPERTY(double midpointLongitude READ midpointLongitude NOTIFY valuesChanged)
    Q_PROPERTY(double midpointRadius READ midpointRadius NOTIFY valuesChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY valuesChanged)
    Q_PROPERTY(int total READ total NOTIFY valuesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY valuesChanged)
    Q_PROPERTY(bool showsEmptyHint READ showsEmptyHint NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap selectedPlace READ selectedPlace NOTIFY valuesChanged)
    Q_PROPERTY(bool hasSelectedPlace READ hasSelectedPlace NOTIFY valuesChanged)
    Q_PROPERTY(QAbstractListModel* pins READ pins CONSTANT)
    Q_PROPERTY(QAbstractListModel* friends READ friends CONSTANT)

public:
    static constexpr double defaultLatitude = 10.7769;
    static constexpr double defaultLongitude = 106.7009;
    static constexpr double focusMetres = 3000;
    static constexpr int friendLimit = 50;
    static constexpr std::chrono::milliseconds searchDelay{350};

    explicit PlacesMapViewModel(QObject* parent = nullptr);
    ~PlacesMapViewModel() override;

    QString search() const { return search_; }
    // The field's text. The pins and the camera follow it once typing pauses for searchDelay:
    // then the pins are the matches in view, and the camera jumps to the match nearest the
    // centre, anywhere in the catalogue.
    void setSearch(const QString& search);
    QString language() const { return language_; }
    void setLanguage(const QString& language);
    QString selected() const { return selected_; }
    void setSelected(const QString& id);
    bool midpointOnly() const { return midpointOnly_; }
    void setMidpointOnly(bool on);
    bool locating() const { return locating_; }
    QString locationMessage() const { return locationMessage_; }
    bool hasCurrentPosition() const { return currentPosition_.has_value(); }
    double currentLatitude() const { return currentPosition_ ? currentPosition_->lat : 0; }
    double currentLongitude() const { return currentPosition_ ? currentPosition_->lng : 0; }
    bool userMovedMap() const { return userMovedMap_; }
    bool midpointAvailable() const { return center_.has_value(); }
    bool showsMidpoint() const { return midpointOnly_ && center_; }
    double midpointLatitude() const { return center_ ? center_->point.lat : 0; }
    double midpointLongitude() const { return center_ ? center_->point.lng : 0; }
    double midpointRadius() const { return center_ ? center_->radius : 0; }
    int shownCount() const { return shown_; }
    int total() const { return total_; }
    QString countText() const;
    bool showsEmptyHint() const { return total_ == 0; }
    QVariantMap selectedPlace() const { return selectedPlace_; }
    bool hasSelectedPlace() const { return !selectedPlace_.isEmpty(); }
    PinListModel* pins() const { return pins_; }
    RowListModel* friends() const { return friends_; }

    // The viewport of the selection: the last region the map reported, or one the model set.
    const PlaceViewport& region() const { return region_; }
    static PlaceViewport initialRegion();

    // The screen appeared: the camera goes to the user's home, then the position is asked for.
    Q_INVOKABLE void appear();
    // Asks for the position once; recenter moves the camera there even after the user moved it.
    Q_INVOKABLE void locate(bool recenter);
    // A camera movement of the map ended with this region visible.
    Q_INVOKABLE void cameraMoved(double latitude, double longitude, double latitudeDelta,
                                 double longitudeDelta);
    // The user moved the camera by hand.
    Q_INVOKABLE void userMoved();
    // The place's directions, handed to the desktop.
    Q_INVOKABLE void openDirections() const;

signals:
    void searchChanged();
    void languageChanged();
    void selectedChanged();
    void midpointOnlyChanged();
    void locatingChanged();
    void positionChanged();
    void userMovedMapChanged();
    void valuesChanged();
    // The model moved the camera: the map should show this much ground around the point.
    void cameraRequested(double latitude, double longitude, double northSouthMetres,
                         double eastWestMetres);

protected:
    void rebuild() override;

private:
    QCoro::Task<> runLocate(bool recenter);
    void applySearch();
    void moveCamera(const GeoPoint& centre, double northSouthMetres, double eastWestMetres);
    void setLocating(bool locating);
    void updateSelection();
    void updateFriends();
    void updateSelectedPlace();

    QString search_;
    PlaceQuery appliedQuery_; // what the pins show: the search as it stood at the last pause
    QString language_;
    QString selected_;
    bool midpointOnly_ = false;
    bool locating_ = false;
    QString locationMessage_;
    std::optional<GeoPoint> currentPosition_;
    bool userMovedMap_ = false;
    PlaceViewport region_ = initialRegion();
    std::optional<MeetingCenter> center_;
    int shown_ = 0;
    int total_ = 0;
    QVariantMap selectedPlace_;
    PinListModel* pins_;
    RowListModel* friends_;
    // The app's location service, as the store makes one per screen: its platform (GeoClue or
    // the NMEA replay) and the store's clock, which times the request out.
    std::unique_ptr<LocationService> location_;
    TypingPause searchPause_{searchDelay};
    // Ends with the screen: the appear task and a location result that arrives afterwards.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace rondevo
