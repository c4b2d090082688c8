#pragma once

#include "geo/PlaceViewport.h"
#include "map/PinListModel.h"
#include "screen/RowListModel.h"
#include "screen/ScreenModel.h"
#include "screen/TypingPause.h"

#include <QVariantMap>

#include <chrono>
#include <memory>

namespace rondevo {

// Choosing catalogue places on a map and in a list, up to a limit the caller sets (1 for a
// meeting's venue, 20 for a poll). The caller's choice is only read when the screen appears
// and written on "Done": until then the picker edits a draft. The list and the pins are the
// places in the map's region that match the search (folded, so "pho" finds "Phở"), nearest to
// the centre first, at most 150; a search pauses 300 ms on the store's clock before it applies
// and then moves the map to the nearest match.
class MeetingPlacePickerViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QStringList draft READ draft NOTIFY draftChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString appliedSearch READ appliedSearch NOTIFY valuesChanged)
    Q_PROPERTY(QString focusedID READ focusedID NOTIFY valuesChanged)
    Q_PROPERTY(bool hasFocusedPlace READ hasFocusedPlace NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap focusedPlace READ focusedPlace NOTIFY valuesChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY valuesChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY valuesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY valuesChanged)
    Q_PROPERTY(QString selectedCountText READ selectedCountText NOTIFY draftChanged)
    Q_PROPERTY(bool doneEnabled READ doneEnabled NOTIFY draftChanged)
    Q_PROPERTY(QAbstractListModel* pins READ pins CONSTANT)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)

public:
    static constexpr double defaultLatitude = 10.7769;
    static constexpr double defaultLongitude = 106.7009;
    static constexpr double focusMetres = 3000;
    static constexpr int placeLimit = PlaceViewport::defaultLimit;
    static constexpr std::chrono::milliseconds searchDelay{300};

    explicit MeetingPlacePickerViewModel(QObject* parent = nullptr);
    ~MeetingPlacePickerViewModel() override;

    int limit() const { return limit_; }
    void setLimit(int limit);
    QStringList selected() const { return selected_; }
    void setSelected(const QStringList& ids);
    QStringList draft() const { return draft_; }
    QString search() const { return search_; }
    void setSearch(const QString& search);
    QString appliedSearch() const { return appliedSearch_; }
    QString focusedID() const { return focusedID_; }
    bool hasFocusedPlace() const { return !focusedPlace_.isEmpty(); }
    QVariantMap focusedPlace() const { return focusedPlace_; }
    QString headerText() const;
    bool showsEmpty() const { return shown_ == 0; }
    QString emptyText() const;
    QString selectedCountText() const;
    // With a limit of 1 there is nothing to confirm until a place is chosen.
    bool doneEnabled() const { return !(limit_ == 1 && draft_.isEmpty()); }
    // Rows and pins: id, name, address, chosen, enabled (rows); the pin roles (pins).
    PinListModel* pins() const { return pins_; }
    RowListModel* rows() const { return rows_; }
    // A place that is not chosen cannot be chosen once the limit is reached (above 1; with 1,
    // choosing swaps).
    bool rowEnabled(const QString& id) const;

    const PlaceViewport& region() const { return region_; }
    static PlaceViewport initialRegion();

    // The screen appeared: the draft starts from the caller's choice, and the camera goes to
    // the first chosen place, else the user's home, else stays.
    Q_INVOKABLE void appear();
    // A row was tapped: choose or unchoose it, by the limit's rules.
    Q_INVOKABLE void toggle(const QString& id);
    // A pin was tapped: its row shows above the list; nothing is chosen.
    Q_INVOKABLE void focus(const QString& id);
    // A camera movement of the map ended with this region visible.
    Q_INVOKABLE void cameraMoved(double latitude, double longitude, double latitudeDelta,
                                 double longitudeDelta);
    // "Done": the chosen places in catalogue order, through confirmed().
    Q_INVOKABLE void confirm();

signals:
    void limitChanged();
    void selectedChanged();
    void draftChanged();
    void searchChanged();
    void valuesChanged();
    void cameraRequested(double latitude, double longitude, double northSouthMetres,
                         double eastWestMetres);
    // The ids chosen and their places (maps of id, name, address), both in catalogue order.
    void confirmed(const QStringList& ids, const QVariantList& places);

protected:
    void rebuild() override;

private:
    void startSearch();
    void applySearch();
    void moveCamera(const GeoPoint& centre);
    void setDraft(QStringList draft);
    void setFocusedID(const QString& id);
    void updateSelection();
    void updateRows();
    void updateFocusedPlace();
    const PlaceCatalogue& catalogue() const;

    int limit_ = 1;
    QStringList selected_;
    QStringList draft_;
    QString search_;
    QString appliedSearch_;
    QString focusedID_;
    QVariantMap focusedPlace_;
    PlaceViewport region_ = initialRegion();
    int shown_ = 0;
    int total_ = 0;
    PinListModel* pins_;
    RowListModel* rows_;
    TypingPause searchPause_{searchDelay};
};

} // namespace rondevo
