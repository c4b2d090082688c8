#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>

namespace rondevo {

// A list of rows for QML delegates, each row a map whose keys are the role names and whose
// "id" entry identifies it. Screens recompute their rows whenever the store publishes, so
// setRows() changes only what differs: rows keep their delegates (an open swipe, the scroll
// position) while their values change, and rows that come, go or move are inserted, removed
// or moved rather than the whole list being reset.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RowListModel(QByteArrayList keys, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<QVariantMap>& rows() const { return rows_; }
    // The row's values by key, as a delegate sees them; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    // The row holding the id, or -1.
    Q_INVOKABLE int indexOf(const QString& id) const;
    QStringList ids() const;

    void setRows(QList<QVariantMap> rows);

signals:
    void countChanged();

private:
    void reset(QList<QVariantMap> rows);

    QByteArrayList keys_;
    QList<QVariantMap> rows_;
};

} // namespace rondevo
