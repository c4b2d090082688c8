/*
 * Keeps the draft of chosen places, the map region and the search, and derives the pins, the list
 * rows and the focused place from them. User actions change one of these and then run the matching
 * update step, which refreshes the derived values before the change signal goes out. Region and
 * search changes end in updateSelection(), which takes places from the catalogue, fills the pins
 * and builds the rows from them. Draft changes leave the pins alone and only redo the rows and the
 * focused place. Without a store the catalogue is empty and no search is scheduled.
 */
#include "MeetingPlacePickerViewModel.h"

#include "geo/PlaceCatalogueData.h"
#include "map/WebMercator.h"
#include "store/DetachedTask.h"

#include <QLocale>
#include <QSet>

namespace rondevo {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

MeetingPlacePickerViewModel::MeetingPlacePickerViewModel(QObject* parent)
    : ScreenModel(parent)
    , pins_(new PinListModel(this))
    , rows_(new RowListModel({"id", "name", "address", "chosen", "enabled"}, this)) {}

MeetingPlacePickerViewModel::~MeetingPlacePickerViewModel() = default;

// Worked out once and then copied, since each new picker starts region_ from it.
PlaceViewport MeetingPlacePickerViewModel::initialRegion() {
    static const PlaceViewport region =
        mercator::regionAround({defaultLatitude, defaultLongitude}, focusMetres, focusMetres);
    return region;
}

const PlaceCatalogue& MeetingPlacePickerViewModel::catalogue() const {
    // Static, so that the reference returned without a store stays valid after the call.
    static const PlaceCatalogue noPlaces;
    return store() ? store()->catalogue() : noPlaces;
}

// --- inputs and state -----------------------------------------------------------------------

void MeetingPlacePickerViewModel::setLimit(int limit) {
    // Zero and negative limits become 1, so rowEnabled() and toggle() can rely on at least one
    // choice.
    limit = std::max(limit, 1);
    if (limit == limit_)
        return;
    limit_ = limit;
    emit limitChanged();
    // The draft itself is unchanged, but selectedCountText and doneEnabled depend on the limit and
    // are notified through this signal.
    emit draftChanged();
    updateRows();
}

void MeetingPlacePickerViewModel::setSelected(const QStringList& ids) {
    if (ids == selected_)
        return;
    selected_ = ids;
    emit selectedChanged();
}

void MeetingPlacePickerViewModel::setDraft(QStringList draft) {
    if (draft == draft_)
        return;
    draft_ = std::move(draft);
    emit draftChanged();
    updateRows();
    // The focused place carries its own chosen and enabled flags, so it is rebuilt before
    // valuesChanged makes the view read it.
    updateFocusedPlace();
    emit valuesChanged();
}

void MeetingPlacePickerViewModel::setFocusedID(const QString& id) {
    if (id == focusedID_)
        return;
    focusedID_ = id;
    updateFocusedPlace();
    emit valuesChanged();
}

void MeetingPlacePickerViewModel::setSearch(const QString& search) {
    if (search == search_)
        return;
    search_ = search;
    emit searchChanged();
    startSearch();
}

QString MeetingPlacePickerViewModel::headerText() const {
    return tr("Showing %1 of %2 places in this area")
        .arg(QLocale().toString(shown_), QLocale().toString(total_));
}

QString MeetingPlacePickerViewModel::emptyText() const {
    // An empty catalogue is told apart from an empty result, because moving the map cannot help
    // with the first.
    if (catalogue().empty())
        return tr("No places available yet.");
    return tr("No places in this area. Move the map or change your search.");
}

QString MeetingPlacePickerViewModel::selectedCountText() const {
    return tr("%1 / %2 selected").arg(QString::number(draft_.size()), QString::number(limit_));
}

bool MeetingPlacePickerViewModel::rowEnabled(const QString& id) const {
    // With a limit of 3 and three places drafted, those three stay enabled so they can be unchosen
    // and the rest are disabled. With a limit of 1 every row stays enabled, because a tap swaps
    // the choice.
    return draft_.contains(id) || draft_.size() < limit_ || limit_ == 1;
}

// --- actions --------------------------------------------------------------------------------

void MeetingPlacePickerViewModel::appear() {
    setDraft(selected_);
    const QSet<QString> chosen(selected_.begin(), selected_.end());
    bool moved = false;
    // The loop follows the catalogue, so the first chosen place is the first in catalogue order,
    // not the first one selected. A chosen place without usable coordinates is passed over and the
    // next one is tried.
    for (const Place& place : catalogue().places()) {
        const GeoPoint at{place.lat, place.lng};
        if (!at.isUsable() || !chosen.contains(text(place.id)))
            continue;
        setFocusedID(text(place.id));
        moveCamera(at);
        moved = true;
        break;
    }
    if (!moved && store() && store()->data().currentUser) {
        const UserLocation& home = store()->data().currentUser->location;
        const GeoPoint at{home.lat, home.lng};
        if (at.isUsable())
            moveCamera(at);
    }
    // Otherwise the camera shows the region it has. The search applies once on appearing too.
    startSearch();
}

void MeetingPlacePickerViewModel::toggle(const QString& id) {
    // Focus moves before the limit is checked, so a tap refused by a full draft still shows that
    // place above the list.
    setFocusedID(id);
    QStringList draft = draft_;
    if (draft.contains(id))
        draft.removeAll(id);
    else if (limit_ == 1)
        draft = QStringList{id}; // choosing another place swaps the choice
    else if (draft.size() >= limit_)
        return;
    else
        draft.append(id);
    setDraft(std::move(draft));
}

void MeetingPlacePickerViewModel::focus(const QString& id) {
    setFocusedID(id);
}

void MeetingPlacePickerViewModel::cameraMoved(double latitude, double longitude,
                                              double latitudeDelta, double longitudeDelta) {
    const PlaceViewport region{{latitude, longitude}, latitudeDelta, longitudeDelta};
    // A report of the region already held would give the same places, so the selection is not
    // taken again.
    if (region == region_)
        return;
    region_ = region;
    updateSelection();
}

void MeetingPlacePickerViewModel::confirm() {
    // The caller's selection keeps the order of the draft, while the signal below follows the
    // catalogue. A draft of C, A, X with X absent from the catalogue sets selected to C, A, X and
    // confirms A, C.
    setSelected(draft_);
    const QSet<QString> chosen(draft_.begin(), draft_.end());
    QStringList ids;
    QVariantList places;
    for (const Place& place : catalogue().places()) {
        const QString id = text(place.id);
        // The second test keeps an id that occurs twice in the catalogue from being reported
        // twice.
        if (!chosen.contains(id) || ids.contains(id))
            continue;
        ids.append(id);
        places.append(
            QVariantMap{{"id", id}, {"name", text(place.name)}, {"address", text(place.address)}});
    }
    emit confirmed(ids, places);
}

void MeetingPlacePickerViewModel::moveCamera(const GeoPoint& centre) {
    // The region is set here without waiting for the map, so pins and rows match the new centre at
    // once. When the movement ends, cameraMoved() replaces it with what is really visible.
    region_ = mercator::regionAround(centre, focusMetres, focusMetres);
    emit cameraRequested(centre.lat, centre.lng, focusMetres, focusMetres);
    updateSelection();
}

// --- search ---------------------------------------------------------------------------------

void MeetingPlacePickerViewModel::startSearch() {
    // The pause runs on the store's clock, so without a store there is nothing to schedule on.
    if (AppState* store = this->store())
        searchPause_.restart(store->clock(), [this] { applySearch(); });
}

void MeetingPlacePickerViewModel::applySearch() {
    appliedSearch_ = search_.trimmed();
    // A new search drops the focus. No signal is needed here, because both ways out of this method
    // reach updateSelection(), which emits valuesChanged.
    focusedID_.clear();
    updateFocusedPlace();
    if (!appliedSearch_.isEmpty()) {
        // The nearest match to the middle of the map, anywhere in the catalogue; on equal
        // distances the first in catalogue order.
        const std::optional<Place> best = PlaceViewport::nearestMatch(
            catalogue(), PlaceQuery(appliedSearch_.toStdString()), region_.center, std::nullopt);
        if (best) {
            moveCamera({best->lat, best->lng});
            // moveCamera() has already updated the selection for the new region, so falling
            // through would only do it twice.
            return;
        }
    }
    updateSelection();
}

// --- derived values -------------------------------------------------------------------------

void MeetingPlacePickerViewModel::rebuild() {
    // The catalogue may have changed, so the places are taken again with the same region and
    // applied search.
    updateSelection();
}

void MeetingPlacePickerViewModel::updateSelection() {
    PlaceViewport::Selection selection =
        region_.selection(catalogue(), appliedSearch_.toStdString(), std::nullopt, placeLimit);
    // Both counts are read before the places are moved into the pins. With 400 matches in the
    // region and the limit of 150, the header shows 150 of 400.
    shown_ = int(selection.places.size());
    total_ = selection.total;
    pins_->setPlaces(std::move(selection.places));
    // The rows are built from the places the pins hold, so this has to follow setPlaces().
    updateRows();
    updateFocusedPlace();
    emit valuesChanged();
}

void MeetingPlacePickerViewModel::updateRows() {
    QList<QVariantMap> rows;
    rows.reserve(int(pins_->places().size()));
    for (const Place& place : pins_->places()) {
        const QString id = text(place.id);
        rows.append({{"id", id},
                     {"name", text(place.name)},
                     {"address", text(place.address)},
                     {"chosen", draft_.contains(id)},
                     {"enabled", rowEnabled(id)}});
    }
    rows_->setRows(std::move(rows));
}

// Looks the place up in the whole catalogue, so a focused place outside the region or the search
// still shows. An empty or unknown id leaves the map empty, which makes hasFocusedPlace false.
// Emitting valuesChanged is left to the callers.
void MeetingPlacePickerViewModel::updateFocusedPlace() {
    focusedPlace_.clear();
    if (focusedID_.isEmpty())
        return;
    const std::string id = focusedID_.toStdString();
    for (const Place& place : catalogue().places()) {
        if (place.id != id)
            continue;
        focusedPlace_ = {{"id", focusedID_},
                         {"name", text(place.name)},
                         {"address", text(place.address)},
                         {"chosen", draft_.contains(focusedID_)},
                         {"enabled", rowEnabled(focusedID_)}};
        return;
    }
}

} // namespace rondevo
