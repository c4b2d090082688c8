/*
 * Turns one list of rows into another with the smallest kinds of change a view understands,
 * matching rows by id. setRows() removes, moves, inserts and updates rows one step at a time, with
 * rows_ altered between each begin and end call as Qt's models require. This needs unique ids on
 * both sides; otherwise reset() replaces everything. Reading goes through roles numbered by the
 * position of their key.
 */
#include "screen/RowListModel.h"

#include <QSet>

namespace rondevo {

namespace {

const QString idKey = QStringLiteral("id");

// A row without an id yields an empty string, so two such rows count as duplicates and lead to a
// reset.
QString idOf(const QVariantMap& row) {
    return row.value(idKey).toString();
}

bool uniqueIds(const QList<QVariantMap>& rows) {
    QSet<QString> seen;
    for (const QVariantMap& row : rows) {
        const QString id = idOf(row);
        if (seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

} // namespace

// A key's position fixes its role: the first is Qt::UserRole, the next one more. data() and
// roleNames() both rely on this order.
RowListModel::RowListModel(QByteArrayList keys, QObject* parent)
    : QAbstractListModel(parent)
    , keys_(std::move(keys)) {}

// The list is flat, so a valid parent, which is one of its rows, has no children.
int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Built-in roles such as Qt::DisplayRole lie below Qt::UserRole, give a negative key and
    // return nothing.
    const int key = role - Qt::UserRole;
    if (key < 0 || key >= keys_.size())
        return {};
    return rows_.at(index.row()).value(QString::fromLatin1(keys_.at(key)));
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < keys_.size(); ++i)
        names.insert(Qt::UserRole + i, keys_.at(i));
    return names;
}

QVariantMap RowListModel::get(int row) const {
    return row >= 0 && row < rows_.size() ? rows_.at(row) : QVariantMap();
}

// After a reset with shared ids, the first row holding the id is returned.
int RowListModel::indexOf(const QString& id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (idOf(rows_.at(i)) == id)
            return i;
    return -1;
}

QStringList RowListModel::ids() const {
    QStringList result;
    result.reserve(rows_.size());
    for (const QVariantMap& row : rows_)
        result.append(idOf(row));
    return result;
}

// For example, from a, b, c, d to d, a, x: b and c are removed together, d is moved ahead of a,
// and x is inserted at the end.
void RowListModel::setRows(QList<QVariantMap> rows) {
    // Rows cannot be followed by an id that several of them share: start afresh then.
    if (!uniqueIds(rows) || !uniqueIds(rows_)) {
        reset(std::move(rows));
        return;
    }
    const int before = int(rows_.size());

    // 1. Rows whose id is gone, from the end so that the indexes ahead stay valid.
    QSet<QString> wanted;
    for (const QVariantMap& row : rows)
        wanted.insert(idOf(row));
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (wanted.contains(idOf(rows_.at(i))))
            continue;
        // Neighbouring unwanted rows are gathered into one removal.
        int first = i;
        while (first > 0 && !wanted.contains(idOf(rows_.at(first - 1))))
            --first;
        beginRemoveRows({}, first, i);
        rows_.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }

    // 2. Position by position: the row already there, one moved up from further down, or a
    // new one. Every id still held is wanted, so the tail left over at the end is empty.
    for (int target = 0; target < rows.size(); ++target) {
        const QString id = idOf(rows.at(target));
        int current = -1;
        // Rows before target are already settled, so the search starts there.
        for (int i = target; i < rows_.size(); ++i)
            if (idOf(rows_.at(i)) == id) {
                current = i;
                break;
            }
        if (current < 0) {
            beginInsertRows({}, target, target);
            rows_.insert(target, rows.at(target));
            endInsertRows();
            continue;
        }
        // A row found elsewhere is always further down, so this move goes upwards and target is
        // the row it lands before.
        if (current != target) {
            beginMoveRows({}, current, current, {}, target);
            rows_.move(current, target);
            endMoveRows();
        }
        // Also applies to a row just moved, whose values may differ. No roles are named in the
        // signal, so all count as changed.
        if (rows_.at(target) != rows.at(target)) {
            rows_[target] = rows.at(target);
            const QModelIndex changed = index(target);
            emit dataChanged(changed, changed);
        }
    }
    Q_ASSERT(rows_.size() == rows.size());

    // Sent once for the whole change, and not at all if as many rows came as went.
    if (before != rows_.size())
        emit countChanged();
}

void RowListModel::reset(QList<QVariantMap> rows) {
    const int before = int(rows_.size());
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (before != rows_.size())
        emit countChanged();
}

} // namespace rondevo
