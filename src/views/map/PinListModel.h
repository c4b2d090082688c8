#pragma once

#include "records/Meeting.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

namespace rondevo {

// The place pins a map shows, keyed by place id. A camera movement changes the selection only
// at its edges, so setPlaces() keeps the rows (and their delegates) of places still shown,
// removes those gone and appends those new: most pins are neither rebuilt nor moved. Rows are
// not kept in selection order; pins draw by their own stacking rule. Each row carries its
// category's pin style, worked out once per category text.
class PinListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { Id = Qt::UserRole + 1, Name, Category, Latitude, Longitude, Symbol, Color, Teal };

    explicit PinListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    QStringList ids() const;
    Q_INVOKABLE int indexOf(const QString& id) const;

    // The places shown from now on, nearest first as the selection gives them.
    void setPlaces(std::vector<Place> places);
    const std::vector<Place>& places() const { return places_; }

signals:
    void countChanged();

private:
    struct Style {
        QString symbol;
        QColor color;
        bool teal = false;
    };
    // A row points into places_; texts stay in UTF-8 until a delegate reads them (most rows
    // of a movement are never read again, and a new row is read once).
    struct Row {
        const Place* place = nullptr;
        const Style* style = nullptr;
    };
    const Style* styleFor(const std::string& category);

    std::vector<Place> places_;
    std::vector<Row> rows_;
    std::unordered_map<std::string, Style> styles_; // by category text, never shrinks much
};

} // namespace rondevo
