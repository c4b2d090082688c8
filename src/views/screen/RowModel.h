#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace rondevo {

// A list of rows for QML delegates, each identified by its id. Screens recompute their rows
// whenever the store publishes, so a new list changes only what differs: rows keep their
// delegates (an open swipe, the scroll position) while their values change, and rows that
// come, go or move are inserted, removed or moved rather than the whole list being reset.
class RowModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : count();
    }
    virtual int count() const = 0;
    // The row's values by role name, as a delegate sees them; empty outside the list.
    Q_INVOKABLE virtual QVariantMap get(int row) const = 0;
    // The row holding the id, or -1.
    Q_INVOKABLE int indexOf(const QString& id) const { return int(ids().indexOf(id)); }
    virtual QStringList ids() const = 0;

signals:
    void countChanged();

protected:
    // Turns `held` into `wanted` by removals, moves, insertions and changes; `idOf` names a
    // row's id. Rows that several share an id cannot be followed: the list starts afresh then.
    template <class Row, class IdOf>
    void follow(QList<Row>& held, QList<Row> wanted, IdOf idOf);
};

template <class Row, class IdOf>
void RowModel::follow(QList<Row>& held, QList<Row> wanted, IdOf idOf) {
    const int before = int(held.size());
    const auto unique = [&](const QList<Row>& rows) {
        QSet<QString> seen;
        for (const Row& row : rows) {
            const QString id = idOf(row);
            if (seen.contains(id))
                return false;
            seen.insert(id);
        }
        return true;
    };
    if (!unique(wanted) || !unique(held)) {
        beginResetModel();
        held = std::move(wanted);
        endResetModel();
        if (before != held.size())
            emit countChanged();
        return;
    }

    // 1. Rows whose id is gone, from the end so that the indexes ahead stay valid.
    QSet<QString> kept;
    for (const Row& row : wanted)
        kept.insert(idOf(row));
    for (int i = int(held.size()) - 1; i >= 0; --i) {
        if (kept.contains(idOf(held.at(i))))
            continue;
        int first = i;
        while (first > 0 && !kept.contains(idOf(held.at(first - 1))))
            --first;
        beginRemoveRows({}, first, i);
        held.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }

    // 2. Position by position: the row already there, one moved up from further down, or a
    // new one. Every id still held is wanted, so the tail left over at the end is empty.
    for (int target = 0; target < wanted.size(); ++target) {
        const QString id = idOf(wanted.at(target));
        int current = -1;
        for (int i = target; i < held.size(); ++i)
            if (idOf(held.at(i)) == id) {
                current = i;
                break;
            }
        if (current < 0) {
            beginInsertRows({}, target, target);
            held.insert(target, wanted.at(target));
            endInsertRows();
            continue;
        }
        if (current != target) {
            beginMoveRows({}, current, current, {}, target);
            held.move(current, target);
            endMoveRows();
        }
        if (!(held.at(target) == wanted.at(target))) {
            held[target] = wanted.at(target);
            const QModelIndex changed = index(target);
            emit dataChanged(changed, changed);
        }
    }
    Q_ASSERT(held.size() == wanted.size());

    if (before != held.size())
        emit countChanged();
}

} // namespace rondevo
