/*
 * Serves rows held as maps to QML, with the role names taken from the list of keys. setRows()
 * hands the new rows to follow(), which matches them to the held ones by idOf() and signals the
 * differences.
 */
#include "screen/RowListModel.h"

namespace rondevo {

namespace {

// A row without an "id" entry yields an empty string; two such rows count as duplicates, so
// follow() resets the list.
QString idOf(const QVariantMap& row) {
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

RowListModel::RowListModel(QByteArrayList keys, QObject* parent)
    : RowModel(parent)
    , keys_(std::move(keys)) {}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Roles start at Qt::UserRole itself: with three keys, Qt::UserRole + 2 reads the third, while
    // Qt::UserRole + 3 and Qt::DisplayRole give an empty value.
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

QStringList RowListModel::ids() const {
    QStringList result;
    result.reserve(rows_.size());
    for (const QVariantMap& row : rows_)
        result.append(idOf(row));
    return result;
}

void RowListModel::setRows(QList<QVariantMap> rows) {
    follow(rows_, std::move(rows), idOf);
}

} // namespace rondevo
