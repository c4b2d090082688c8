#include "PinListModel.h"

#include "map/PlaceStyle.h"

#include <unordered_set>

namespace rondevo {

PinListModel::PinListModel(QObject* parent) : QAbstractListModel(parent) {}

int PinListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PinListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Id: return row.id;
    case Name: return row.name;
    case Category: return row.category;
    case Latitude: return row.latitude;
    case Longitude: return row.longitude;
    case Symbol: return row.style->symbol;
    case Color: return row.style->color;
    case Teal: return row.style->teal;
    default: return {};
    }
}

QHash<int, QByteArray> PinListModel::roleNames() const {
    return {{Id, "id"},           {Name, "name"},     {Category, "category"},
            {Latitude, "latitude"}, {Longitude, "longitude"}, {Symbol, "symbol"},
            {Color, "color"},     {Teal, "teal"}};
}

QStringList PinListModel::ids() const {
    QStringList out;
    for (const Row& row : rows_)
        out << row.id;
    return out;
}

int PinListModel::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return int(i);
    return -1;
}

const PinListModel::Style* PinListModel::styleFor(const std::string& category) {
    auto found = styles_.find(category);
    if (found == styles_.end()) {
        const PlaceStyle style = PlaceStyle::forCategory(category);
        Style entry{QString::fromLatin1(style.symbol.data(), qsizetype(style.symbol.size())),
                    QColor::fromRgbF(float(style.red), float(style.green), float(style.blue)),
                    style.platformTeal};
        found = styles_.emplace(category, std::move(entry)).first;
    }
    return &found->second;
}

PinListModel::Row PinListModel::rowFor(const Place& place) {
    return {place.id,
            place.name,
            place.category,
            QString::fromStdString(place.id),
            QString::fromStdString(place.name),
            QString::fromStdString(place.category),
            place.lat,
            place.lng,
            styleFor(place.category)};
}

void PinListModel::setPlaces(const std::vector<Place>& places) {
    const std::size_t countBefore = rows_.size();
    std::unordered_map<std::string_view, const Place*> wanted;
    wanted.reserve(places.size());
    for (const Place& place : places)
        wanted.emplace(place.id, &place);

    // Rows of places no longer shown go, in runs from the end so the indexes stay valid.
    for (std::size_t end = rows_.size(); end > 0;) {
        if (wanted.count(rows_[end - 1].key)) {
            --end;
            continue;
        }
        std::size_t begin = end - 1;
        while (begin > 0 && !wanted.count(rows_[begin - 1].key))
            --begin;
        beginRemoveRows({}, int(begin), int(end - 1));
        rows_.erase(rows_.begin() + std::ptrdiff_t(begin), rows_.begin() + std::ptrdiff_t(end));
        endRemoveRows();
        end = begin;
    }

    // Rows that stay take the place's current values; only a real change is signalled.
    std::unordered_set<std::string_view> present;
    present.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        present.insert(row.key);
        const Place& place = *wanted.at(row.key);
        if (row.latitude == place.lat && row.longitude == place.lng &&
            row.rawName == place.name && row.rawCategory == place.category)
            continue;
        row = rowFor(place);
        emit dataChanged(index(int(i)), index(int(i)));
    }

    std::vector<Row> added;
    for (const Place& place : places)
        if (!present.count(place.id))
            added.push_back(rowFor(place));
    if (!added.empty()) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + added.size() - 1));
        rows_.insert(rows_.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        endInsertRows();
    }
    if (rows_.size() != countBefore)
        emit countChanged();
}

} // namespace rondevo
