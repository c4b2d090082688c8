#pragma once

#include "screen/RowModel.h"

#include <QByteArrayList>

namespace rondevo {

// Rows as maps whose keys are the role names and whose "id" entry identifies them, for the
// small lists whose rows have no type of their own (GadgetRowModel gives rows a type).
class RowListModel : public RowModel {
    Q_OBJECT

public:
    explicit RowListModel(QByteArrayList keys, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return int(rows_.size()); }
    const QList<QVariantMap>& rows() const { return rows_; }
    QVariantMap get(int row) const override;
    QStringList ids() const override;

    void setRows(QList<QVariantMap> rows);

private:
    QByteArrayList keys_;
    QList<QVariantMap> rows_;
};

} // namespace rondevo
