/*
 * Offers places to QML as a flat list and updates it row by row, so views keep the delegates of
 * places that stay. A row owns nothing: it points to a Place in places_ and to a Style in the
 * styles_ cache. setPlaces therefore has to repoint the remaining rows before the old places are
 * released. Its removals, changes and insertions are each signalled separately.
 */
#include "PinListModel.h"

#include "map/PlaceStyle.h"

namespace rondevo {

PinListModel::PinListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int PinListModel::rowCount(const QModelIndex& parent) const {
    // A list has rows only under the invalid root index; an item has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PinListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    const Place& place = *row.place;
    switch (role) {
    case Id:
        return QString::fromStdString(place.id);
    case Name:
        return QString::fromStdString(place.name);
    case Category:
        return QString::fromStdString(place.category);
    case Latitude:
        return place.lat;
    case Longitude:
        return place.lng;
    case Symbol:
        return row.style->symbol;
    case Color:
        return row.style->color;
    case Teal:
        return row.style->teal;
    default:
        return {};
    }
}

QHash<int, QByteArray> PinListModel::roleNames() const {
    return {{Id, "id"},
            {Name, "name"},
            {Category, "category"},
            {Latitude, "latitude"},
            {Longitude, "longitude"},
            {Symbol, "symbol"},
            {Color, "color"},
            {Teal, "teal"}};
}

// In row order, which can differ from the order last given to setPlaces, as new places go to the
// end.
QStringList PinListModel::ids() const {
    QStringList out;
    for (const Row& row : rows_)
        out << QString::fromStdString(row.place->id);
    return out;
}

// A linear search that gives -1 for an unknown id. The result holds only until setPlaces next
// removes rows.
int PinListModel::indexOf(const QString& id) const {
    const std::string key = id.toStdString();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].place->id == key)
            return int(i);
    return -1;
}

// Works out each category's style once. Rows keep the returned address, so a cache entry must
// neither move nor be erased while a row uses it.
const PinListModel::Style* PinListModel::styleFor(const std::string& category) {
    auto found = styles_.find(category);
    if (found == styles_.end()) {
        const PlaceStyle style = PlaceStyle::forCategory(category);
        // The length is passed along, so the symbol need not end in a null character.
        Style entry{QString::fromLatin1(style.symbol.data(), qsizetype(style.symbol.size())),
                    QColor::fromRgbF(float(style.red), float(style.green), float(style.blue)),
                    style.platformTeal};
        found = styles_.emplace(category, std::move(entry)).first;
    }
    return &found->second;
}

// Old and new places exist side by side until the move into places_, which allows comparing them.
// With rows A, B, C and new places C, D, A, row B goes, A and C stay in their order and D is
// appended.
void PinListModel::setPlaces(std::vector<Place> places) {
    const std::size_t countBefore = rows_.size();
    // The places to show by id; what is left after matching the rows is new.
    std::unordered_map<std::string_view, const Place*> wanted;
    wanted.reserve(places.size() * 2);
    for (const Place& place : places)
        wanted.emplace(place.id, &place);

    // Runs parallel to rows_, so every erasure below is made in both.
    std::vector<const Place*> matched(rows_.size(), nullptr);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto found = wanted.find(rows_[i].place->id);
        if (found == wanted.end())
            continue;
        matched[i] = found->second;
        wanted.erase(found);
    }

    // Rows of places no longer shown go, in runs from the end so the indexes stay valid.
    for (std::size_t end = rows_.size(); end > 0;) {
        if (matched[end - 1]) {
            --end;
            continue;
        }
        std::size_t begin = end - 1;
        while (begin > 0 && !matched[begin - 1])
            --begin;
        // Qt takes the last row inclusively, erase takes an exclusive end. If only rows 0 and 3 of
        // five stay, row 4 goes first, then rows 1 to 2 together.
        beginRemoveRows({}, int(begin), int(end - 1));
        rows_.erase(rows_.begin() + std::ptrdiff_t(begin), rows_.begin() + std::ptrdiff_t(end));
        matched.erase(matched.begin() + std::ptrdiff_t(begin),
                      matched.begin() + std::ptrdiff_t(end));
        endRemoveRows();
        end = begin;
    }

    // Rows that stay point at the new copy of their place; only a real change is signalled.
    std::vector<int> changed;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        // Not null here, since the rows without a match have just been removed.
        const Place& now = *matched[i];
        const Place& before = *row.place;
        const bool same = before.lat == now.lat && before.lng == now.lng &&
                          before.name == now.name && before.category == now.category;
        if (!same && before.category != now.category)
            row.style = styleFor(now.category);
        row.place = &now;
        if (!same)
            changed.push_back(int(i));
    }
    places_ = std::move(places); // the rows' places move with the vector's buffer
    // Signalled only after all rows are repointed, so a slot that reads any row gets the new data.
    for (int i : changed)
        emit dataChanged(index(i), index(i));

    if (!wanted.empty()) {
        const std::size_t first = rows_.size();
        beginInsertRows({}, int(first), int(first + wanted.size() - 1));
        // Walks places_ and not wanted, because a hash map would lose the order in which the
        // places were given.
        for (const Place& place : places_)
            if (wanted.count(place.id))
                rows_.push_back({&place, styleFor(place.category)});
        endInsertRows();
    }
    // Swapping one place for another leaves the count alone and emits nothing here.
    if (rows_.size() != countBefore)
        emit countChanged();
}

} // namespace rondevo
